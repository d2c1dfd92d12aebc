#include "core/auth/LogonService.h"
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
    EXPECT_EQ(s.attempt(QString(), QString()), Outcome::NoUsers);
    EXPECT_EQ(s.attempt(QStringLiteral("anyone"), QStringLiteral("x")), Outcome::NoUsers);
    EXPECT_FALSE(CurrentUser::instance().loggedOn);
}

TEST_P(LogonCases, LetterCaseIsIgnoredForNameAndPasswordAndRightsAreRead)
{
    addUsers();
    LogonService s(db());
    EXPECT_EQ(s.attempt(QStringLiteral("ADMIN"), QStringLiteral("SECRET")), Outcome::Admitted);
    EXPECT_EQ(CurrentUser::instance().name, QStringLiteral("ADMIN"));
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
    for (const Step& st : steps)
        EXPECT_EQ(s.attempt(QString::fromUtf8(st.user), QString::fromUtf8(st.pass)), st.expected) << st.user;
    EXPECT_EQ(s.failures(), 3);
}

KESTO_ON_EVERY_BACKEND(LogonCases);
