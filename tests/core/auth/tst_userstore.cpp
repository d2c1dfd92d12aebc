/*
 * Checks the user rights presets and the stored users against a database. The first three tests
 * work on RightTicks values alone, built by ticks() from tick positions, and compare what
 * presetTicks, presetOf, withDependencies, withTicks and ticksOf return. UserStoreCases is a
 * parameterized fixture: before each test it creates the system tables and two users, admin with
 * all rights and Clerk with none. Its tests then drive UserStore, SystemGrants, checkUserEntry and
 * LogonService, and read the results back through UserStore::users(). Grants, order keys and
 * password hashes are checked as they persist across renames, updates and deletes within one test.
 */
#include "core/Error.h"
#include "core/auth/LogonService.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/SystemGrants.h"
#include "core/auth/UserEntry.h"
#include "core/auth/UserPresets.h"
#include "core/auth/UserStore.h"
#include "core/setup/SystemSchema.h"
#include "support/TestDatabases.h"

using namespace kesto;
using Grant = SystemGrants::Grant;

namespace {

// Builds a RightTicks with only the given positions set, e.g. ticks({0, 2}) sets t[0] and t[2];
// each position is used directly as an index, so it has to lie inside RightTicks.
RightTicks ticks(std::initializer_list<int> positions)
{
    // Value-initialized, so every position not named stays false.
    RightTicks t{};
    for (int p : positions)
        t[size_t(p)] = true;
    return t;
}

} // namespace

TEST(UserPresets, EachPresetTicksExactlyItsRightsAndIsFoundAgain)
{
    // Each preset is paired with exactly the ticks it must give, and presetOf must map those ticks
    // back to the same preset, so the table checks both directions. Super ticks positions 0 to 9
    // and First the same without 9.
    const struct {
        UserPreset preset;
        RightTicks ticks;
    } cases[] = {
        {UserPreset::Super, ticks({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {UserPreset::First, ticks({0, 1, 2, 3, 4, 5, 6, 7, 8})},
        {UserPreset::Second, ticks({RQuery, RDerive, RStat, RPrint, RForm})},
        {UserPreset::Third, ticks({RQuery, RForm})},
    };
    for (const auto& c : cases) {
        // The streamed int of the preset tells which row failed.
        EXPECT_EQ(presetTicks(c.preset), c.ticks) << int(c.preset);
        EXPECT_EQ(presetOf(c.ticks), c.preset) << int(c.preset);
    }
    // Custom has no ticks of its own: asking for them gives the all-false array.
    EXPECT_EQ(presetTicks(UserPreset::Custom), RightTicks{});
    // One right more than a preset is no longer that preset.
    EXPECT_EQ(presetOf(ticks({RQuery, RDerive, RStat, RPrint, RForm, RReturn})), UserPreset::Custom);
    // No ticks at all match no preset and fall to Custom.
    EXPECT_EQ(presetOf(RightTicks{}), UserPreset::Custom);
    // One caption per tick position, which is why Super ticks 0 to 9.
    EXPECT_EQ(rightCaptions().size(), 10);
    // The Custom caption is expected last in the preset caption list.
    EXPECT_EQ(presetCaptions().last(), QStringLiteral("自定义用户"));
}

TEST(UserPresets, DependenciesUntickWhatNeedsEntryOrQuery)
{
    // From the rows: RLoad is dropped when RInput is absent (first row), and RDerive, RStat and
    // RPrint are dropped when RQuery is absent, even with RInput ticked (second row). With their
    // needs met, or for RType and RForm, the ticks pass through unchanged.
    const struct {
        RightTicks in;
        RightTicks out;
    } cases[] = {
        {ticks({RLoad, RQuery}), ticks({RQuery})},
        {ticks({RInput, RLoad, RDerive, RStat, RPrint, RCopy}), ticks({RInput, RLoad, RCopy})},
        {ticks({RQuery, RDerive, RStat, RPrint}), ticks({RQuery, RDerive, RStat, RPrint})},
        {ticks({RType, RForm}), ticks({RType, RForm})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withDependencies(c.in), c.out);
}

TEST(UserPresets, TicksMapOntoTheRightsByListPosition)
{
    UserRights r;
    // sys is set first to show that withTicks touches only the ten ticked rights.
    r.sys = true;
    // RLoad, RReturn and RType land on the load, ret and type fields; every right not ticked, such
    // as derive, comes out false.
    const UserRights got = withTicks(r, ticks({RLoad, RReturn, RType}));
    EXPECT_TRUE(got.load);
    EXPECT_TRUE(got.ret);
    EXPECT_TRUE(got.type);
    EXPECT_FALSE(got.derive);
    EXPECT_TRUE(got.sys); // not one of the ten
    // ticksOf reverses withTicks; sys has no tick position, so the round trip gives back exactly
    // the three positions.
    EXPECT_EQ(ticksOf(got), ticks({RLoad, RReturn, RType}));
}

namespace {

class UserStoreCases : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        // When the base setup skips the test, no tables or users are created.
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // The system tables must exist before addUser can write the two users.
        createSystemTables(db());
        // admin_ and clerk_ keep the numbers addUser returns; tests pass them to updateUser and
        // deleteUser and row() matches them against UserRow::order. Clerk is spelled with a
        // capital letter so that the case-insensitive checks can use other spellings.
        admin_ = UserStore::addUser(db(), QStringLiteral("admin"), QStringLiteral("secret"), UserRights::all());
        clerk_ = UserStore::addUser(db(), QStringLiteral("Clerk"), QStringLiteral("pw"), UserRights{});
    }
    // Names in the order users() returns them; the ordering tests depend on that order.
    QStringList names()
    {
        QStringList out;
        for (const UserRow& row : UserStore::users(db()))
            out.append(row.user);
        return out;
    }
    // Returns a default UserRow when no row has that order, so a missing user reads as an empty
    // row rather than failing here.
    UserRow row(int order)
    {
        for (const UserRow& r : UserStore::users(db()))
            if (r.order == order)
                return r;
        return {};
    }
    LogonService::Outcome logon(const char* user, const char* pass)
    {
        // A new LogonService for each attempt, so one attempt shares nothing with the next except
        // what it writes, such as CurrentUser checked below.
        LogonService s(db());
        return s.attempt(QString::fromUtf8(user), QString::fromUtf8(pass));
    }
    // Stay 0 when the test is skipped.
    int admin_ = 0;
    int clerk_ = 0;
};

} // namespace

TEST_P(UserStoreCases, WriteIsCheckedNameThenPasswordThenTypeThenUniqueName)
{
    // Each entry goes through checkUserEntry alone, which writes nothing. text and caption are the
    // expected refusal message and its field caption. The rows follow the checked order: a missing
    // name is reported before a missing password, and so on.
    const struct {
        UserEntry entry;
        const char* text; // empty: accepted
        const char* caption;
    } cases[] = {
        {{"", "", true, false, 0}, "请输入用户名称！  ", "用户名称   "},
        {{"new", "", true, false, 0}, "请输入用户密码！  ", "用户密码   "},
        {{"new", "x", true, false, 0}, "请选择用户类型！  ", "用户类型   "},
        {{"CLERK", "x", true, true, 0}, "用户名称已存在！  ", "用户名称   "},
        {{"new", "x", true, true, 0}, "", ""},
        // Changing a user: the empty password box keeps the stored one; its own name in
        // other letters is no conflict, another user's is.
        {{"clerk", "", false, true, clerk_}, "", ""},
        {{"Admin", "", false, true, clerk_}, "用户名称已存在！  ", "用户名称   "},
        {{"", "", false, true, clerk_}, "请输入用户名称！  ", "用户名称   "},
    };
    for (const auto& c : cases) {
        // refusal is empty when the entry is accepted.
        const auto refusal = checkUserEntry(db(), c.entry);
        // A first character of zero means the expected text is empty, i.e. the entry is accepted.
        if (*c.text == 0) {
            EXPECT_FALSE(refusal) << c.entry.name.toStdString();
            continue;
        }
        // ASSERT stops the test here, so the two dereferences below never run on an empty refusal.
        ASSERT_TRUE(refusal) << c.entry.name.toStdString();
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->caption, QString::fromUtf8(c.caption));
    }
    // UserStore itself throws on a duplicate that differs only in case, apart from checkUserEntry:
    // adding "ADMIN" collides with "admin", and renaming Clerk to "Admin" does too.
    EXPECT_THROW(UserStore::addUser(db(), QStringLiteral("ADMIN"), QStringLiteral("x"), UserRights{}), Error);
    EXPECT_THROW(UserStore::updateUser(db(), clerk_, QStringLiteral("Admin"), QString(), UserRights{}), Error);
    // Neither refused write changed the table.
    EXPECT_EQ(names(), (QStringList{"admin", "Clerk"}));
}

TEST_P(UserStoreCases, AKeptAndAChangedPasswordAtTheNextLogon)
{
    UserRights r;
    r.query = true;
    // An empty QString as password keeps the stored one, so "pw" must still be accepted.
    UserStore::updateUser(db(), clerk_, QStringLiteral("Clerk"), QString(), r);
    EXPECT_EQ(logon("Clerk", "pw"), LogonService::Outcome::Admitted);
    // A successful attempt loads the user's rights into CurrentUser.
    EXPECT_TRUE(CurrentUser::instance().rights.query);
    // What is stored is a hash, not the text "pw".
    EXPECT_TRUE(isPasswordHash(row(clerk_).passHash));

    UserStore::updateUser(db(), clerk_, QStringLiteral("Clerk"), QStringLiteral("new"), r);
    // After a new password is set, the old one is refused.
    EXPECT_EQ(logon("Clerk", "pw"), LogonService::Outcome::WrongPassword);
    EXPECT_EQ(logon("Clerk", "new"), LogonService::Outcome::Admitted);
    EXPECT_TRUE(isPasswordHash(row(clerk_).passHash));
}

TEST_P(UserStoreCases, RightsChangeKeepsTheSystemLimitation)
{
    // Writing a grant for Clerk sets sys on its row, as the ASSERT confirms.
    SystemGrants::write(db(), QStringLiteral("Clerk"), {{QStringLiteral("销售"), true}});
    ASSERT_TRUE(row(clerk_).rights.sys);
    UserRights r;
    r.input = true;
    // r.sys is false here; sys stays true afterwards, so updateUser does not take sys from the
    // rights it is given.
    UserStore::updateUser(db(), clerk_, QStringLiteral("Clerk"), QString(), r);
    EXPECT_TRUE(row(clerk_).rights.input);
    EXPECT_TRUE(row(clerk_).rights.sys);
}

TEST_P(UserStoreCases, GrantsFollowARenameAndGoWithADelete)
{
    SystemGrants::write(db(), QStringLiteral("Clerk"),
                        {{QStringLiteral("销售"), true}, {QStringLiteral("库存"), false}});
    SystemGrants::write(db(), QStringLiteral("admin"), {{QStringLiteral("销售"), true}});

    // Grants are stored by user name: after the rename the old name has none, and the new one has
    // both, in written order and with the false grant kept.
    UserStore::updateUser(db(), clerk_, QStringLiteral("张三"), QString(), UserRights{});
    EXPECT_TRUE(SystemGrants::of(db(), QStringLiteral("Clerk")).isEmpty());
    EXPECT_EQ(SystemGrants::of(db(), QStringLiteral("张三")),
              (QList<Grant>{{QStringLiteral("销售"), true}, {QStringLiteral("库存"), false}}));

    // Deleting the user removes its grants, while admin keeps its one grant.
    UserStore::deleteUser(db(), clerk_);
    EXPECT_TRUE(SystemGrants::of(db(), QStringLiteral("张三")).isEmpty());
    EXPECT_EQ(SystemGrants::of(db(), QStringLiteral("admin")).size(), 1);
    EXPECT_EQ(names(), QStringList{"admin"});

    // A new user of the old name starts without grants.
    UserStore::addUser(db(), QStringLiteral("张三"), QStringLiteral("x"), UserRights{});
    EXPECT_TRUE(SystemGrants::of(db(), QStringLiteral("张三")).isEmpty());
}

TEST_P(UserStoreCases, GrantsAreUpdatedOrAddedAndMatchedIgnoringCase)
{
    // The second write, for "Clerk", matches the first one's "clerk", and its "SALES" matches
    // "Sales". The value is replaced while the first spelling stays, and 库存 is appended after it.
    SystemGrants::write(db(), QStringLiteral("clerk"), {{QStringLiteral("Sales"), true}});
    SystemGrants::write(db(), QStringLiteral("Clerk"),
                        {{QStringLiteral("SALES"), false}, {QStringLiteral("库存"), true}});
    // A lookup under a third spelling finds the same grants.
    EXPECT_EQ(SystemGrants::of(db(), QStringLiteral("CLERK")),
              (QList<Grant>{{QStringLiteral("Sales"), false}, {QStringLiteral("库存"), true}}));
    EXPECT_TRUE(row(clerk_).rights.sys);
    // admin was created with UserRights::all() but has no grants here, and reads sys false.
    EXPECT_FALSE(row(admin_).rights.sys);
}

TEST_P(UserStoreCases, TheFirstUserStaysFirstThroughUpdatesAndDeletes)
{
    // third is the order number given to a third user, added after admin and Clerk.
    const int third = UserStore::addUser(db(), QStringLiteral("third"), QStringLiteral("x"), UserRights{});
    // Updates move rows on the server (a new row version); the order key keeps them.
    for (int i = 0; i < 3; ++i) {
        // Each update, with or without a new password, must leave the order of the three users as
        // it was.
        UserStore::updateUser(db(), admin_, QStringLiteral("admin"), QStringLiteral("s%1").arg(i), UserRights::all());
        UserStore::updateUser(db(), clerk_, QStringLiteral("Clerk"), QString(), UserRights{});
    }
    EXPECT_EQ(names(), (QStringList{"admin", "Clerk", "third"}));
    UserStore::deleteUser(db(), clerk_);
    const int fourth = UserStore::addUser(db(), QStringLiteral("fourth"), QStringLiteral("x"), UserRights{});
    // fourth is numbered after third and lists after it, even though clerk_ was deleted just
    // before.
    EXPECT_GT(fourth, third);
    EXPECT_EQ(names(), (QStringList{"admin", "third", "fourth"}));
    // Deleting a user that is already gone throws rather than doing nothing.
    EXPECT_THROW(UserStore::deleteUser(db(), clerk_), Error);
}

TEST_P(UserStoreCases, AnOlderUsersTableGetsItsOrderKeyInStoredOrder)
{
    const Dialect& d = dialect();
    // The users table is replaced with an older layout: FUser, FPass and FType, without an order
    // column.
    db().exec(QStringLiteral("DROP TABLE ") + d.ident(UserStore::Table));
    db().exec(QStringLiteral("CREATE TABLE %1(%2 Varchar(255),%3 Varchar(255),%4 %5)")
                  .arg(d.ident(UserStore::Table), d.ident(QStringLiteral("FUser")), d.ident(QStringLiteral("FPass")),
                       d.ident(QStringLiteral("FType")), d.booleanType()));
    // Inserted in the order zeta, alpha, mid, which is not alphabetical, so the order read back
    // below can only come from how the rows were stored.
    for (const char* name : {"zeta", "alpha", "mid"})
        db().insertRow(UserStore::Table, {QStringLiteral("FUser"), QStringLiteral("FPass"), QStringLiteral("FType")},
                       {QString::fromUtf8(name), QStringLiteral("pw"), true});
    // The other right columns of an old table: added so the rows can be read.
    for (const char* c : {"FInput", "FQuery", "FLoad", "FDerive", "FStat", "FPrint", "FCopy", "FReturn", "FForm", "Sys"})
        db().exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                      .arg(d.ident(UserStore::Table), d.ident(QLatin1String(c)), d.booleanType()));

    // createSystemTables adds the order key and numbers the existing rows 1, 2, 3 in stored order.
    createSystemTables(db()); // what opening the system does
    EXPECT_EQ(names(), (QStringList{"zeta", "alpha", "mid"}));
    const QList<UserRow> rows = UserStore::users(db());
    EXPECT_EQ(rows[0].order, 1);
    EXPECT_EQ(rows[2].order, 3);
    // FType was written true for every row, and the type right is what hasAdministrator looks for
    // (see the next test).
    EXPECT_TRUE(UserStore::hasAdministrator(db()));
    // A second call keeps the numbers already given: the first row is still 1.
    UserStore::ensureOrderKey(db()); // once only
    EXPECT_EQ(UserStore::users(db())[0].order, 1);
}

TEST_P(UserStoreCases, AdministratorIsAnyUserWithTheSystemSettingsRight)
{
    EXPECT_TRUE(UserStore::hasAdministrator(db()));
    // With admin stripped of its rights, no user has the type right left.
    UserStore::updateUser(db(), admin_, QStringLiteral("admin"), QString(), UserRights{});
    EXPECT_FALSE(UserStore::hasAdministrator(db()));
    UserRights r;
    r.type = true;
    // Clerk, given only the type right, is enough to count as an administrator.
    UserStore::updateUser(db(), clerk_, QStringLiteral("Clerk"), QString(), r);
    EXPECT_TRUE(UserStore::hasAdministrator(db()));
}

KESTO_ON_EVERY_BACKEND(UserStoreCases);
