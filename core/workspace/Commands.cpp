/*
 * Keeps the rules for which main-window commands are shown and enabled, with no window involved.
 * Each stateful command has a visible and an enabled flag in states_. The constructor sets the
 * view before logon, applyLogon sets enabled from the rights and then visibility, and
 * enterEntrySystem or enterQuerySystem adjust visibility for a mode. Most mode changes go through
 * show(), which never reveals a command that its right left disabled, so applyLogon has to run
 * before the mode calls for rights to take effect.
 */
#include "core/workspace/Commands.h"

#include "core/auth/UserRights.h"

namespace kesto {

// With exactly one of the two rights, that mode is chosen whatever star says; for example, input
// only with star 2 gives Entry.
WorkMode startMode(const UserRights& r, int star)
{
    if (r.input != r.query)
        return r.input ? WorkMode::Entry : WorkMode::Query;
    // The two flags are equal here, so false means neither right.
    if (!r.input)
        return WorkMode::None;
    // With both rights, star decides; for example, star 0 or 3 gives None.
    return star == 1 ? WorkMode::Entry : star == 2 ? WorkMode::Query : WorkMode::None;
}

// Every State starts enabled, so until applyLogon only visibility differs between commands.
CommandStates::CommandStates()
{
    // Shown from the start; everything else waits for a logon or a mode.
    for (Cmd c : {Cmd::SaveTableAs, Cmd::TablesMenu, Cmd::AppearanceMenu, Cmd::SettingsMenu,
                  Cmd::EntrySystem, Cmd::QuerySystem, Cmd::NewTableFromOld, Cmd::ImportFromOtherTable,
                  Cmd::MoveRecordsToOtherTable, Cmd::GeneralQuery, Cmd::AdvancedQuery,
                  Cmd::GeneralStatistics, Cmd::PlainReport, Cmd::MasterDetailReport, Cmd::SummaryReport,
                  Cmd::Chart, Cmd::Reminders, Cmd::UserRightsDialog, Cmd::CompactDatabase,
                  Cmd::ConnectNetworkDatabase, Cmd::DevPlatform})
        states_[size_t(c)].visible = true;
}

void CommandStates::show(Cmd c, bool on)
{
    State& s = states_[size_t(c)];
    // A disabled command stays hidden whatever `on` says. For example, PlainReport without the
    // print right stays hidden after show(PlainReport, true).
    s.visible = on && s.enabled;
}

void CommandStates::applyLogon(const UserRights& r, bool embeddedDatabase)
{
    struct Grant {
        Cmd cmd;
        bool right;
        bool alsoShown; // "导入", "导出" and the development platform are only enabled
    };
    const Grant grants[] = {
        {Cmd::EntrySystem, r.input, true},
        {Cmd::QuerySystem, r.query, true},
        {Cmd::ImportMenu, r.load, false},
        {Cmd::ExportMenu, r.derive, false},
        {Cmd::PlainReport, r.print, true},
        {Cmd::MasterDetailReport, r.print, true},
        {Cmd::Print, r.print, true},
        {Cmd::GeneralStatistics, r.stat, true},
        {Cmd::Chart, r.stat, true},
        {Cmd::SummaryReport, r.stat, true},
        {Cmd::Backup, r.copy, true},
        {Cmd::Restore, r.ret, true},
        {Cmd::SaveTableAs, r.type, true},
        {Cmd::SettingsMenu, r.type, true},
        {Cmd::DevPlatform, r.type, false},
        {Cmd::UserRightsDialog, r.type, true},
        {Cmd::NewTableFromOld, r.type, true},
        {Cmd::ImportFromOtherTable, r.type, true},
        // Arbitrary SQL could grant any right: administrators only; shown by the entry system.
        {Cmd::SqlEdit, r.type, false},
        {Cmd::AppearanceMenu, r.form, true},
    };
    for (const Grant& g : grants) {
        State& s = states_[size_t(g.cmd)];
        // Only the listed commands lose their enabled default of true; every other command stays
        // enabled.
        s.enabled = g.right;
        // Where alsoShown is false, visibility is left to the constructor or a later mode call, so
        // ImportMenu stays hidden until the entry system shows it.
        if (g.alsoShown)
            s.visible = g.right;
    }
    states_[size_t(Cmd::BackupSeparator)].visible = r.type;
    // Enabled here but not shown; enterEntrySystem shows it for administrators.
    states_[size_t(Cmd::MultiTableMenu)].enabled = r.type;

    // Set directly rather than through show(), so these appear whatever the rights are.
    for (Cmd c : {Cmd::Reminders, Cmd::TablesMenu, Cmd::SystemsMenu, Cmd::CompactDatabase})
        states_[size_t(c)].visible = true;
    show(Cmd::SaveTableAs, true);
    // The development platform works on the embedded database only: on a server it is
    // hidden, not offered to do nothing.
    if (!embeddedDatabase)
        for (Cmd c : {Cmd::Backup, Cmd::Restore, Cmd::CompactDatabase, Cmd::ConnectNetworkDatabase,
                      Cmd::SaveSystemConfig, Cmd::DevPlatform})
            states_[size_t(c)].visible = false;
}

void CommandStates::enterEntrySystem(const TableContext& t)
{
    show(Cmd::ImportMenu, true);
    show(Cmd::Backup, t.embeddedDatabase);
    show(Cmd::Restore, t.embeddedDatabase);
    // Shown only when backup is possible and the user holds the administrator right that enables
    // ImportFromOtherTable.
    states_[size_t(Cmd::BackupSeparator)].visible = t.embeddedDatabase && enabled(Cmd::ImportFromOtherTable);
    for (Cmd c : {Cmd::QueryMenu, Cmd::Locate, Cmd::EditMenu})
        show(c, true);
    // These query-side commands are hidden in entry mode; enterQuerySystem shows them again.
    for (Cmd c : {Cmd::ExportMenu, Cmd::ReportsMenu, Cmd::SpecialReportsMenu, Cmd::Print, Cmd::GeneralQuery,
                  Cmd::AdvancedQuery})
        show(c, false);
    show(Cmd::MoveRecordsToOtherTable, t.administrator);
    show(Cmd::MultiTableMenu, t.administrator);
    show(Cmd::InsertPicture, t.hasPictureField);
    show(Cmd::DeletePicture, t.hasPictureField);
    show(Cmd::SqlEdit, t.administrator);
    for (Cmd c : {Cmd::ToolQuery, Cmd::ToolAppend, Cmd::ToolEdit, Cmd::ToolPost, Cmd::ToolDelete, Cmd::ToolInsert})
        show(c, true);
    show(Cmd::ToolPicture, t.hasPictureField);
    queryCaption_ = QStringLiteral("查找");
}

void CommandStates::enterQuerySystem(const TableContext& t)
{
    // Hidden by direct assignment, because hiding needs no rights check.
    for (Cmd c : {Cmd::ImportMenu, Cmd::Backup, Cmd::Restore, Cmd::BackupSeparator, Cmd::Locate, Cmd::EditMenu,
                  Cmd::MoveRecordsToOtherTable, Cmd::MultiTableMenu})
        states_[size_t(c)].visible = false;
    show(Cmd::QueryMenu, true);
    show(Cmd::ExportMenu, true);
    show(Cmd::Print, true);
    // No grant disables ReportsMenu, so mayPrint alone decides whether it is shown.
    show(Cmd::ReportsMenu, t.mayPrint);
    for (Cmd c : {Cmd::GeneralQuery, Cmd::AdvancedQuery, Cmd::SpecialReportsMenu})
        show(c, true);
    show(Cmd::ToolQuery, true);
    for (Cmd c : {Cmd::ToolAppend, Cmd::ToolInsert, Cmd::ToolEdit, Cmd::ToolPost, Cmd::ToolDelete, Cmd::ToolPicture})
        states_[size_t(c)].visible = false;
    queryCaption_ = QStringLiteral("查询");
}

} // namespace kesto
