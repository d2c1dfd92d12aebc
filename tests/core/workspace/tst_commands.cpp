/*
 * Checks how CommandStates turns a user's rights and the database kind into which menu commands
 * are visible and enabled, and how startMode picks the first work mode. Each test builds a fresh
 * CommandStates and calls applyLogon before any enterEntrySystem or enterQuerySystem switch, and
 * the cases vary the four mode flags those switches take. Visibility depends on both the rights
 * and the mode, so a command enabled at logon can still stay hidden until the matching mode shows
 * it.
 */
#include "core/auth/UserRights.h"
#include "core/workspace/Commands.h"

#include <gtest/gtest.h>

using namespace kesto;

namespace {

// Sets only the query flag on a default UserRights, which the "no rights" case shows has query and
// input off.
UserRights onlyQuery()
{
    UserRights r;
    r.query = true;
    return r;
}

} // namespace

TEST(CommandStates, RightsDecideWhatTheMenusShowAfterLogon)
{
    // Each case lists the commands that must be visible and those that must be hidden after logon
    // with true, the kind the server test replaces with false; commands in neither list are not
    // checked.
    struct Case {
        const char* who;
        UserRights rights;
        std::vector<Cmd> shown;
        std::vector<Cmd> hidden;
    } cases[] = {
        {"administrator", UserRights::all(),
         {Cmd::EntrySystem, Cmd::QuerySystem, Cmd::SettingsMenu, Cmd::UserRightsDialog, Cmd::SaveTableAs,
          Cmd::Backup, Cmd::Restore, Cmd::BackupSeparator, Cmd::AppearanceMenu, Cmd::GeneralStatistics},
         {}},
        {"query only", onlyQuery(),
         {Cmd::QuerySystem, Cmd::TablesMenu, Cmd::SystemsMenu},
         {Cmd::EntrySystem, Cmd::SettingsMenu, Cmd::SaveTableAs, Cmd::Backup, Cmd::Restore, Cmd::Print,
          Cmd::GeneralStatistics, Cmd::AppearanceMenu, Cmd::UserRightsDialog, Cmd::BackupSeparator,
          Cmd::NewTableFromOld}},
        {"no rights", UserRights{},
         {Cmd::TablesMenu},
         {Cmd::EntrySystem, Cmd::QuerySystem, Cmd::SettingsMenu}},
    };
    for (const Case& c : cases) {
        CommandStates s;
        s.applyLogon(c.rights, true);
        for (Cmd cmd : c.shown)
            EXPECT_TRUE(s.visible(cmd)) << c.who << " cmd " << int(cmd);
        for (Cmd cmd : c.hidden)
            EXPECT_FALSE(s.visible(cmd)) << c.who << " cmd " << int(cmd);
    }
}

TEST(CommandStates, ImportExportAndThePlatformAreOnlyEnabledByTheirRights)
{
    CommandStates s;
    UserRights r;
    r.load = true;
    s.applyLogon(r, true);
    // With only the load right, import is enabled yet hidden at logon; it shows after
    // enterEntrySystem and hides again after enterQuerySystem.
    EXPECT_TRUE(s.enabled(Cmd::ImportMenu));
    EXPECT_FALSE(s.visible(Cmd::ImportMenu)); // shown by the entry system
    EXPECT_FALSE(s.enabled(Cmd::ExportMenu));
    // DevPlatform shows the opposite split from import: visible at logon but disabled without its
    // right.
    EXPECT_FALSE(s.enabled(Cmd::DevPlatform));
    EXPECT_TRUE(s.visible(Cmd::DevPlatform));
    // An empty mode argument is enough to show import, so its visibility here comes from the load
    // right and the mode, not from those flags.
    s.enterEntrySystem({});
    EXPECT_TRUE(s.visible(Cmd::ImportMenu));
    s.enterQuerySystem({});
    EXPECT_FALSE(s.visible(Cmd::ImportMenu));
    EXPECT_FALSE(s.visible(Cmd::ExportMenu)); // not enabled, so never shown
}

TEST(CommandStates, ServerKindHidesTheFileOnlyCommands)
{
    CommandStates s;
    // false selects the server kind, under which every listed file-only command stays hidden even
    // with all rights.
    s.applyLogon(UserRights::all(), false);
    for (Cmd c : {Cmd::Backup, Cmd::Restore, Cmd::CompactDatabase, Cmd::ConnectNetworkDatabase, Cmd::SaveSystemConfig,
                  Cmd::DevPlatform})
        EXPECT_FALSE(s.visible(c)) << int(c);
    // Turning on the last two mode flags in both modes must not bring back DevPlatform, Backup or
    // its separator.
    s.enterEntrySystem({false, false, true, true});
    s.enterQuerySystem({false, false, true, true});
    EXPECT_FALSE(s.visible(Cmd::DevPlatform));
    EXPECT_FALSE(s.visible(Cmd::Backup));
    EXPECT_FALSE(s.visible(Cmd::BackupSeparator));
}

TEST(CommandStates, ModesSwitchMenusToolButtonsAndTheQueryCaption)
{
    CommandStates s;
    s.applyLogon(UserRights::all(), true);
    s.enterEntrySystem({true, true, true, true});
    for (Cmd c : {Cmd::EditMenu, Cmd::Locate, Cmd::QueryMenu, Cmd::ToolAppend, Cmd::ToolInsert, Cmd::ToolEdit,
                  Cmd::ToolPost, Cmd::ToolDelete, Cmd::ToolPicture, Cmd::InsertPicture, Cmd::MultiTableMenu})
        EXPECT_TRUE(s.visible(c)) << int(c);
    for (Cmd c : {Cmd::ExportMenu, Cmd::ReportsMenu, Cmd::SpecialReportsMenu, Cmd::Print, Cmd::GeneralQuery})
        EXPECT_FALSE(s.visible(c)) << int(c);
    // The query command's caption follows the mode: one text in entry mode, another after
    // enterQuerySystem.
    EXPECT_EQ(s.queryCaption(), QStringLiteral("查找"));

    s.enterQuerySystem({true, true, true, true});
    for (Cmd c : {Cmd::ExportMenu, Cmd::Print, Cmd::ReportsMenu, Cmd::GeneralQuery, Cmd::AdvancedQuery,
                  Cmd::SpecialReportsMenu, Cmd::ToolQuery})
        EXPECT_TRUE(s.visible(c)) << int(c);
    for (Cmd c : {Cmd::EditMenu, Cmd::Locate, Cmd::ImportMenu, Cmd::ToolAppend, Cmd::ToolPicture, Cmd::MultiTableMenu})
        EXPECT_FALSE(s.visible(c)) << int(c);
    EXPECT_EQ(s.queryCaption(), QStringLiteral("查询"));

    // Without a picture field the picture commands stay hidden.
    s.enterEntrySystem({true, false, true, true});
    // Only the second mode flag was turned off, so that flag alone decides whether the two picture
    // commands show.
    EXPECT_FALSE(s.visible(Cmd::ToolPicture));
    EXPECT_FALSE(s.visible(Cmd::InsertPicture));
}

// "利用SQL编辑" runs any statement, so a clerk could grant themselves any right with it.
TEST(CommandStates, SqlEditIsOfferedToAdministratorsOnly)
{
    UserRights clerk;
    clerk.input = true;
    for (const UserRights& r : {clerk, UserRights::all()}) {
        CommandStates s;
        s.applyLogon(r, true);
        // The third flag is passed as r.type, so SqlEdit visibility and enablement must equal the
        // type right: false for the clerk, true for UserRights::all().
        s.enterEntrySystem({true, false, r.type, r.print});
        EXPECT_TRUE(s.visible(Cmd::EditMenu));
        EXPECT_EQ(s.visible(Cmd::SqlEdit), r.type);
        EXPECT_EQ(s.enabled(Cmd::SqlEdit), r.type);
        s.enterQuerySystem({true, false, r.type, r.print});
        // Leaving for the query system hides EditMenu whatever the rights.
        EXPECT_FALSE(s.visible(Cmd::EditMenu));
    }
}

TEST(CommandStates, StartModeFollowsTheSubsystemRights)
{
    UserRights none, entry, query, both;
    entry.input = true;
    query.query = true;
    both.input = both.query = true;
    struct Case {
        const char* who;
        UserRights rights;
        int star;
        WorkMode mode;
    } cases[] = {
        {"neither, Star 1", none, 1, WorkMode::None},
        {"neither, Star 2", none, 2, WorkMode::None},
        {"entry only, Star 2", entry, 2, WorkMode::Entry},
        {"query only, Star 1", query, 1, WorkMode::Query},
        {"both, Star 1", both, 1, WorkMode::Entry},
        {"both, Star 2", both, 2, WorkMode::Query},
        {"both, Star 0", both, 0, WorkMode::None},
        {"both, Star 7", both, 7, WorkMode::None},
    };
    // With both rights, star 1 gives Entry and 2 gives Query; with one right that subsystem wins
    // for any star; 0 and 7 give None even with both rights.
    for (const Case& c : cases)
        EXPECT_EQ(startMode(c.rights, c.star), c.mode) << c.who;
}
