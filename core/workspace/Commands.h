#pragma once

#include <QString>
#include <array>

namespace kesto {

struct UserRights;

// The main window's commands whose visibility or enabled state depends on rights, the
// database kind, the mode and the open table. The window maps each to its menu item or
// tool button; the rules live here so they are tested without a window.
enum class Cmd {
    // "文件"
    SaveTableAs, ImportMenu, ExportMenu, BackupSeparator, Backup, Restore, Print,
    // menus
    SystemsMenu, TablesMenu, EditMenu, MultiTableMenu, BrowseMenu, QueryMenu, ReportsMenu,
    SpecialReportsMenu, AppearanceMenu, SettingsMenu,
    // "子系统"
    EntrySystem, QuerySystem,
    // "编辑"
    InsertPicture, DeletePicture, SqlEdit,
    // "多表操作"
    NewTableFromOld, ImportFromOtherTable, MoveRecordsToOtherTable,
    // "查询"
    Locate, GeneralQuery, AdvancedQuery,
    // "统计报表"
    GeneralStatistics, PlainReport, MasterDetailReport, SummaryReport, Chart,
    // "系统设置"
    Reminders, UserRightsDialog, CompactDatabase, ConnectNetworkDatabase, SaveSystemConfig,
    // "工具"
    DevPlatform,
    // tool bar
    ToolQuery, ToolAppend, ToolInsert, ToolEdit, ToolPost, ToolDelete, ToolPicture,
    // Handed on by the window to the part that carries them out; shown with their menu.
    ImportDatabaseFile, ImportExcelFile, ImportTextFile, ExportToWord, ExportToExcel,
    SingleItemQuery, RangeQuery, SortRecords,
    Count_
};
inline constexpr int CmdCount = int(Cmd::Count_);
// The commands before this one have a state of their own (CommandStates).
inline constexpr int StatefulCmdCount = int(Cmd::ImportDatabaseFile);

enum class WorkMode { None = 0, Entry = 1, Query = 2 };

// The mode at start-up: the one subsystem a user may enter when they have exactly one
// right of the two; none without either, whatever `star` says; else `star` (1 entry,
// 2 query, anything else none).
WorkMode startMode(const UserRights& rights, int star);

// What the commands look like at a moment: shown, enabled, and the caption of the
// "查询" menu and tool button ("查询" or "查找").
class CommandStates {
public:
    struct State {
        bool visible = false;
        bool enabled = true;
    };

    // As the window is created: the items the menus show before any logon.
    CommandStates();

    bool visible(Cmd c) const { return states_[size_t(c)].visible; }
    bool enabled(Cmd c) const { return states_[size_t(c)].enabled; }
    const QString& queryCaption() const { return queryCaption_; }

    // First activation after logon: rights, then what start-up shows, then the commands
    // only the embedded database has.
    void applyLogon(const UserRights& rights, bool embeddedDatabase);

    struct TableContext {
        bool embeddedDatabase = true;
        bool hasPictureField = false;
        bool administrator = false; // FType; also the only ones offered "利用SQL编辑"
        bool mayPrint = false;      // FPrint
    };
    void enterEntrySystem(const TableContext& t);
    void enterQuerySystem(const TableContext& t);
    // A designed screen in the page area hides "界面调整"; the standard page shows it
    // again as the right allows.
    void setCustomScreen(bool on) { show(Cmd::AppearanceMenu, !on); }

private:
    // Shows a command only within what its right enables.
    void show(Cmd c, bool on);
    std::array<State, CmdCount> states_{};
    QString queryCaption_ = QStringLiteral("查询");
};

} // namespace kesto
