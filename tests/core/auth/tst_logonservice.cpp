/*
 * Tests LogonService::attempt, the password hash helpers and UserStore::setPassword on each
 * backend. Every case starts from fresh system tables and a cleared CurrentUser, and addUsers adds
 * an administrator and a clerk with entry and statistics rights. The cases check the outcome
 * codes, that an admitted attempt fills CurrentUser, and that letter case is ignored for both name
 * and password. They also check that failures are counted per service, with the fourth ending the
 * run, and that clear-text passwords left in the users table still admit their owners and are then
 * replaced by hashes.
 */
#include "core/auth/LogonService.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/UserStore.h"
#include "core/setup/SystemSchema.h"
#include "support/TestDatabases.h"

using namespace kesto;
using Outcome = LogonService::Outcome;

namespace {

class LogonCases : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        createSystemTables(db());
        CurrentUser::instance() = CurrentUser{};
    }
    // Kept apart from SetUp so the empty-table case can run with no users at all.
    void addUsers()
    {
        UserRights clerk;
        clerk.input = true;
        clerk.stat = true;
        UserStore::addUser(db(), QStringLiteral("admin"), QStringLiteral("secret"), UserRights::all());
        UserStore::addUser(db(), QStringLiteral("张三"), QStringLiteral("pw"), clerk);
    }
};

} // namespace

TEST_P(LogonCases, EmptyUsersTableAdmitsNobody)
{
    LogonService s(db());
    // With no rows, even an empty name yields NoUsers, so that check comes before EmptyUser.
    EXPECT_EQ(s.attempt(QString(), QString()), Outcome::NoUsers);
    EXPECT_EQ(s.attempt(QStringLiteral("anyone"), QStringLiteral("x")), Outcome::NoUsers);
    EXPECT_FALSE(CurrentUser::instance().loggedOn);
}

TEST_P(LogonCases, LetterCaseIsIgnoredForNameAndPasswordAndRightsAreRead)
{
    addUsers();
    LogonService s(db());
    EXPECT_EQ(s.attempt(QStringLiteral("ADMIN"), QStringLiteral("SECRET")), Outcome::Admitted);
    // Here CurrentUser keeps the name as typed, in capitals.
    EXPECT_EQ(CurrentUser::instance().name, QStringLiteral("ADMIN"));
    // UserRights::all() sets type; the clerk below has it cleared.
    EXPECT_TRUE(CurrentUser::instance().rights.type);

    LogonService s2(db());
    EXPECT_EQ(s2.attempt(QStringLiteral("张三"), QStringLiteral("PW")), Outcome::Admitted);
    const UserRights r = CurrentUser::instance().rights;
    EXPECT_TRUE(r.input);
    EXPECT_TRUE(r.stat);
    EXPECT_FALSE(r.query);
    EXPECT_FALSE(r.type);
}

TEST_P(LogonCases, FailuresAreReportedAndTheFourthEndsTheRun)
{
    addUsers();
    LogonService s(db());
    struct Step {
        const char* user;
        const char* pass;
        Outcome expected;
    } steps[] = {
        {"", "x", Outcome::EmptyUser},
        {"admin", "", Outcome::EmptyPassword},
        {"张三", "wrong", Outcome::WrongPassword},
        {"nobody", "x", Outcome::WrongUser},
        // Same name in other letters with a wrong password: no exact-case user of that name.
        {"Admin", "wrong", Outcome::WrongUser},
        {"admin", "wrong", Outcome::Terminate},
    };
    // One service serves every step, because the failure count lives in the LogonService object.
    for (const Step& st : steps)
        EXPECT_EQ(s.attempt(QString::fromUtf8(st.user), QString::fromUtf8(st.pass)), st.expected) << st.user;
    // The empty-name and empty-password outcomes leave the count alone. The wrong password, the
    // wrong user and the case-mismatched user make three failures, so the next bad attempt returns
    // Terminate, and the count still reads 3 afterwards.
    EXPECT_EQ(s.failures(), 3);
}

// A users table carried over from the older system keeps clear text: its owners still
// log on (letter case ignored as for hashes), and the first logon stores the hash.
TEST_P(LogonCases, ClearTextPasswordAdmitsItsOwnerAndIsReplacedByItsHash)
{
    addUsers();
    const Dialect& d = dialect();
    // The UPDATE is built through the backend's Dialect so identifiers and the literal are quoted
    // for each database; it bypasses UserStore to plant clear text.
    const QString setClear = QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=%5")
                                 .arg(d.ident(UserStore::Table), d.ident(QStringLiteral("FPass")),
                                      d.stringLiteral(QStringLiteral("Old Secret")), d.ident(QStringLiteral("FUser")),
                                      d.stringLiteral(QStringLiteral("张三")));
    db().exec(setClear);
    auto storedOf = [&](const QString& user) {
        for (const UserRow& row : UserStore::users(db()))
            if (row.user == user)
                return row.passHash;
        return QString();
    };

    LogonService s(db());
    // "old" is only part of the stored "Old Secret", so it is refused.
    EXPECT_EQ(s.attempt(QStringLiteral("张三"), QStringLiteral("old")), Outcome::WrongPassword);
    EXPECT_EQ(storedOf(QStringLiteral("张三")), QStringLiteral("Old Secret")); // a failure changes nothing

    // The clear-text compare ignores case: "OLD SECRET" matches "Old Secret".
    EXPECT_EQ(s.attempt(QStringLiteral("张三"), QStringLiteral("OLD SECRET")), Outcome::Admitted);
    const QString stored = storedOf(QStringLiteral("张三"));
    EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("old secret")));
    // admin was never set to clear text, so its row still holds the value addUser stored.
    EXPECT_TRUE(isPasswordHash(storedOf(QStringLiteral("admin"))));

    LogonService again(db());
    // After the swap the hash path still ignores case and still refuses a wrong password.
    EXPECT_EQ(again.attempt(QStringLiteral("张三"), QStringLiteral("Old Secret")), Outcome::Admitted);
    EXPECT_EQ(again.attempt(QStringLiteral("张三"), QStringLiteral("other")), Outcome::WrongPassword);
}

// Users who never log on would keep clear text in the database and every backup: an
// administrator's logon hashes them all; a clerk's logon only their own.
TEST_P(LogonCases, AnAdministratorsLogonHashesEveryClearPassword)
{
    addUsers();
    UserRights reader;
    reader.query = true;
    UserStore::addUser(db(), QStringLiteral("李四"), QStringLiteral("x"), reader);
    const Dialect& d = dialect();
    const auto setClear = [&](const char* user, const char* clear) {
        db().exec(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=%5")
                      .arg(d.ident(UserStore::Table), d.ident(QStringLiteral("FPass")),
                           d.stringLiteral(QString::fromUtf8(clear)), d.ident(QStringLiteral("FUser")),
                           d.stringLiteral(QString::fromUtf8(user))));
    };
    setClear("admin", "Secret");
    setClear("张三", "Pw");
    setClear("李四", "Never");
    const auto clearOnes = [&] {
        QStringList out;
        for (const UserRow& row : UserStore::users(db()))
            if (!isPasswordHash(row.passHash))
                out.append(row.user);
        return out;
    };

    // A clerk's logon hashes only their own row; admin and 李四 stay in clear text.
    EXPECT_EQ(LogonService(db()).attempt(QStringLiteral("张三"), QStringLiteral("pw")), Outcome::Admitted);
    EXPECT_EQ(clearOnes(), (QStringList{QStringLiteral("admin"), QStringLiteral("李四")}));

    // The administrator's logon hashes every remaining clear row, including that of 李四, who never
    // logged on.
    EXPECT_EQ(LogonService(db()).attempt(QStringLiteral("admin"), QStringLiteral("secret")), Outcome::Admitted);
    EXPECT_EQ(clearOnes(), QStringList());
    // Each keeps their password, letter case ignored as before.
    EXPECT_EQ(LogonService(db()).attempt(QStringLiteral("李四"), QStringLiteral("NEVER")), Outcome::Admitted);
    // 李四's first password "x" was overwritten with "Never", so it no longer admits.
    EXPECT_EQ(LogonService(db()).attempt(QStringLiteral("李四"), QStringLiteral("x")), Outcome::WrongPassword);
}

TEST(PasswordHash, StoredPasswordForms)
{
    const QString hash = hashPassword(QStringLiteral("Pw"));
    struct Case {
        QString stored;
        const char* typed;
        bool admitted;
    } cases[] = {
        {hash, "pw", true},
        {hash, "PW", true},
        {hash, "p", false},
        {hash.left(hash.size() - 2), "pw", false}, // a damaged hash admits nobody
        {QStringLiteral("Pw"), "pW", true},
        {QStringLiteral("Pw"), "Pw ", false},
        {QString(), "x", false},
    };
    // Calls verifyPassword directly with no database; an empty stored value admits nothing.
    for (const Case& c : cases)
        EXPECT_EQ(verifyPassword(c.stored, QString::fromUtf8(c.typed)), c.admitted)
            << c.stored.toStdString() << " / " << c.typed;
}

TEST_P(LogonCases, SetPasswordReplacesTheHashOfTheNamedUserOnly)
{
    addUsers();
    // Returns the number of users changed: one for an existing name, none for an unknown one.
    EXPECT_EQ(UserStore::setPassword(db(), QStringLiteral("admin"), QStringLiteral("new")), 1);
    EXPECT_EQ(UserStore::setPassword(db(), QStringLiteral("nobody"), QStringLiteral("new")), 0);
    LogonService s(db());
    EXPECT_EQ(s.attempt(QStringLiteral("admin"), QStringLiteral("secret")), Outcome::WrongPassword);
    EXPECT_EQ(s.attempt(QStringLiteral("admin"), QStringLiteral("NEW")), Outcome::Admitted);
    // The clerk's password is untouched by the administrator's change.
    EXPECT_EQ(s.attempt(QStringLiteral("张三"), QStringLiteral("pw")), Outcome::Admitted);
}

KESTO_ON_EVERY_BACKEND(LogonCases);
