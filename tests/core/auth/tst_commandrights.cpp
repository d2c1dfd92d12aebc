/*
 * Tests refuseCommand and queryableTables against a database on each backend the test support
 * offers. SetUp builds the system tables, clears CurrentUser, and writes two systems with one
 * table each to an ini file. It then adds an administrator, three users granted 人事 through
 * SystemGrants, and printer, who gets no grant row. refuseCommand is expected to return an empty
 * string when it admits a command and a message when it does not; the table-driven test matches
 * those messages by substring only.
 */
#include "core/auth/CommandRights.h"
#include "core/auth/SystemGrants.h"
#include "core/auth/UserStore.h"
#include "core/config/ConfigFile.h"
#include "core/setup/SystemSchema.h"
#include "core/workspace/CatalogueMenu.h"
#include "support/TestDatabases.h"

using namespace kesto;

namespace {

// Two systems: 客户 in 销售, 员工 in 人事. Users with one right each, limited to 人事
// unless said otherwise.
class CommandRightsCases : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // When the backend is unavailable the base class skips the case, and nothing may touch
        // db().
        if (IsSkipped())
            return;
        createSystemTables(db());
        // CurrentUser is one process-wide instance; clearing it keeps a user from an earlier case
        // out of this one.
        CurrentUser::instance() = CurrentUser{};
        ini_.update([](IniDocument& d) {
            d.setValue(QStringLiteral("SysName"), QStringLiteral("销售"), QStringLiteral("1"));
            d.setValue(QStringLiteral("SysName"), QStringLiteral("人事"), QStringLiteral("1"));
            d.setValue(QStringLiteral("销售Table"), QStringLiteral("客户"), QStringLiteral("system"));
            d.setValue(QStringLiteral("人事Table"), QStringLiteral("员工"), QStringLiteral("system"));
        });
        UserStore::addUser(db(), QStringLiteral("admin"), QStringLiteral("secret"), UserRights::all());
        UserRights clerk, exporter, loader, printer;
        clerk.query = true;
        exporter.query = exporter.derive = true;
        loader.input = loader.load = true;
        printer.query = printer.print = true;
        const auto limitedToStaff = [&](const char* name, const UserRights& r) {
            UserStore::addUser(db(), QString::fromUtf8(name), QStringLiteral("pw"), r);
            // One grant pair per limited user: 人事 set true, with no entry for 销售.
            SystemGrants::write(db(), QString::fromUtf8(name), {{QStringLiteral("人事"), true}});
        };
        limitedToStaff("clerk", clerk);
        limitedToStaff("exporter", exporter);
        limitedToStaff("loader", loader);
        UserStore::addUser(db(), QStringLiteral("printer"), QStringLiteral("pw"), printer); // every system
    }
    // The ini file sits in the fixture's folder(), so every case reads the systems written in
    // SetUp.
    ConfigFile ini_{folder() + QStringLiteral("sys.ini")};
};

TEST_P(CommandRightsCases, EachActionAsksForTheWindowsRightsOnPermittedTables)
{
    using Need = CommandNeed;
    struct Case {
        const char* user;
        const char* password;
        Need need;
        QStringList tables;
        const char* refusal; // empty: admitted
    } cases[] = {
        {"admin", "secret", Need::Export, {"客户"}, ""},
        {"ADMIN", "SECRET", Need::Administrator, {}, ""}, // letter case as at the logon window
        {"admin", "secret", Need::Export, {"UserPopedom"}, ""}, // an administrator reaches every table
        {"admin", "wrong", Need::Export, {"客户"}, "wrong user name or password"},
        {"nobody", "secret", Need::Export, {"客户"}, "wrong user name or password"},
        {"clerk", "pw", Need::Export, {"员工"}, "user clerk may not export"},
        {"clerk", "pw", Need::Report, {"员工"}, "user clerk may not print reports"},
        {"clerk", "pw", Need::Import, {"员工"}, "user clerk may not import"},
        {"clerk", "pw", Need::Administrator, {}, "user clerk is not an administrator"},
        {"exporter", "pw", Need::Export, {"员工"}, ""},
        {"exporter", "pw", Need::Export, {"客户"}, "may not use the table 客户"},
        {"exporter", "pw", Need::Export, {"UserPopedom"}, "may not use the table UserPopedom"},
        {"loader", "pw", Need::Import, {"员工"}, ""},
        {"loader", "pw", Need::Import, {"客户"}, "may not use the table 客户"},
        {"loader", "pw", Need::Export, {"员工"}, "may not export"},
        {"printer", "pw", Need::Report, {"客户", "员工"}, ""},
        {"printer", "pw", Need::Report, {"员工", "UserPopedom"}, "may not use the table UserPopedom"},
    };
    for (const Case& c : cases) {
        // Reset before each row so that no row starts with the user left by the row before.
        CurrentUser::instance() = CurrentUser{};
        const QString refusal = refuseCommand(db(), ini_, QString::fromUtf8(c.user), QString::fromUtf8(c.password),
                                              c.need, c.tables);
        const QString expected = QString::fromUtf8(c.refusal);
        // Refusals are checked with contains, so a row names only the part that marks the reason,
        // e.g. "may not use the table 客户" without the user's name.
        if (expected.isEmpty())
            EXPECT_TRUE(refusal.isEmpty()) << c.user << " " << c.tables.join(',').toStdString() << ": "
                                           << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(expected)) << c.user << " " << c.tables.join(',').toStdString() << ": "
                                                    << refusal.toStdString();
    }
}

TEST_P(CommandRightsCases, QueryableTablesFollowTheGrantsAndTheQueryRight)
{
    CurrentUser clerk{QStringLiteral("clerk"), {}, true};
    // A user with no rights gets an empty list, not an absent value.
    EXPECT_EQ(queryableTables(ini_, db(), clerk), QStringList()); // neither query nor entry right
    clerk.rights.query = true;
    // With sys set the result follows the grant row, so only 人事's table 员工 remains; clearing sys
    // brings back both systems' tables.
    clerk.rights.sys = true;
    EXPECT_EQ(queryableTables(ini_, db(), clerk), QStringList{QStringLiteral("员工")});
    clerk.rights.sys = false; // not limited: every system's tables
    EXPECT_EQ(queryableTables(ini_, db(), clerk), (QStringList{QStringLiteral("客户"), QStringLiteral("员工")}));
    // An administrator gets an empty optional, which differs from the empty list the rightless
    // clerk got.
    EXPECT_FALSE(queryableTables(ini_, db(), CurrentUser{QStringLiteral("admin"), UserRights::all(), true}).has_value());
}

// Instantiates both parameterized tests once for each backend.
KESTO_ON_EVERY_BACKEND(CommandRightsCases);

} // namespace
