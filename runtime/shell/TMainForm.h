#pragma once

#include "core/config/FormSettings.h"
#include "core/metadata/Rules.h"
#include "core/workspace/CatalogueMenu.h"
#include "core/workspace/Commands.h"
#include "core/workspace/TableFields.h"
#include "core/workspace/ViewArrangement.h"
#include "runtime/shell/LibraryLoader.h"

#include <QMainWindow>
#include <QSqlRecord>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace kesto {

class Database;
class MainFormTools;
class MainMenus;
class NavigatorPanel;
class TableWindowModel;

// The program's main window, created hidden and shown by a successful logon. It owns
// the open table, its grid model (the data source of the grid and the page), the field
// lists, the mode, and the query system's condition and order.
//
// Other parts of the runtime hook in through:
//  - scrollBox(): the page area, the first tab of pageControl(); setPageWidget() puts
//    the page there (pagePanel() is the placeholder until then);
//  - dataModel() / DBGrid1() / currentRow() / currentRecord(): the data source and the
//    current record; dataModelChanged() when a table is opened anew, and
//    currentRecordChanged() whenever the current row moves;
//  - tableOpened(), modeChanged(), viewsArranged(): to build, switch and lay out the page;
//  - commandRequested(command): a menu command of a later subsystem, emitted only when the
//    mode allows it (the refusals are shown here);
//  - runQuery(): the query dialogs hand back a condition and an order.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(Database& db, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The caption before the data-folder settings replace it.
    static QString defaultCaption() { return QStringLiteral("开放式星岚信息管理系统"); }

    // --- start-up and catalogue ---
    // First activation after logon: rights, start-up mode, permitted systems, then the
    // catalogue of the current system. Runs once; showing the window runs it too.
    void startUp();
    void chooseSystem(const QString& system);
    void openCatalogue(const QString& system);
    // A "数据库表" item by its caption ("t", "t主从表", "t查询表"), as the menu lists it;
    // a caption the menu does not list opens the table of that name alone.
    void openTableItem(const QString& caption);
    void openTableItem(const TableMenuItem& item);
    void openTable(const QString& table, TableKind kind);
    // After the development platform returns: the "信息系统" list again, no table open.
    void rebuildSystemsMenu();

    // --- modes ---
    void enterEntrySystem();
    void enterQuerySystem();
    // The "查询" tool button.
    void queryButton();
    // A query dialog's result: reruns the query system's query with the condition (the
    // text after WHERE) and the order (after ORDER BY; empty: the default sort). A
    // statement the database refuses is reported and the previous rows stay (false).
    bool runQuery(const QString& condition, const QString& order);
    void showAllRecords();
    // "排序" cancelled: the query system's own order goes; the next query sorts by the
    // default order. The rows shown are not read again.
    void clearQueryOrder();
    // "多表查询": the join's lines (SELECT, FROM and WHERE when there are two tables or
    // more) become the query view and `fields` (its columns) the field lists; later
    // queries add their conditions to the join. Raises Error, keeping the view, when the
    // database refuses the join.
    void showJoin(const QStringList& lines, const TableFields& fields);
    const QStringList& joinLines() const { return joinLines_; }
    // In the query system: order by the field of a grid column (a title click).
    void sortByColumn(int column);

    // --- navigation and status ---
    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    void refreshRecordCount();
    // After a query: "当前数据库记录总数为…".
    void showQueryCount();
    void filterByNavigator(const QString& field, const QString& value);

    // --- views ---
    void setPageVisible(bool on);
    void setGridVisible(bool on);
    void setNavigatorVisible(bool on);
    void setArrangement(int layout); // 0 左右结构, 1 上下结构
    void arrangeViews();

    // --- "系统设置" ---
    // "系统启动设置": the start-up mode in the program-folder file.
    void startupSettingsCommand();
    // "连接网络数据库": asks for a sys.ini of the data folder, then connectNetworkDatabaseTo().
    void connectNetworkDatabase();
    // Keeps `file` as `NetPath` of the program-folder file and closes the window: the
    // next start works in that folder.
    void connectNetworkDatabaseTo(const QString& file);
    // "更新系统配置": the copy kept in the system database over the program-folder file,
    // after asking; an empty copy is refused.
    void updateSystemConfig();

    // --- tools ---
    void startDevPlatform();
    // For tests: the loader of `devra`.
    LibraryLoader& devraLoader() { return devra_; }
    void startReportDesigner();
    LibraryLoader& kestopLoader() { return kestop_; }
    // The rest of "工具" and "帮助": plug-ins, form designer, accessories, help, about.
    MainFormTools& tools() const { return *tools_; }

    // Lets go of the open table and the related tabs, so the database can be closed,
    // replaced or rebuilt; openTable() shows it again.
    void closeDatasets();

    // --- state ---
    Database& database() { return db_; }
    WorkMode mode() const { return mode_; }
    const QString& currentSystem() const { return currentSystem_; }
    const QString& currentTable() const { return currentTable_; }
    TableKind tableKind() const { return tableKind_; }
    VirtualKind virtualKind() const { return virtualKind_; }
    bool multiTable() const { return multiTable_; }
    void setMultiTable(bool on) { multiTable_ = on; }
    const TableFields& fields() const { return fields_; }
    // QueryFieldList: names, display names and type names.
    const QStringList& fieldNames() const { return fields_.names; }
    const QString& sortText() const { return sortText_; }
    const std::optional<AutoNumber>& autoNumber() const { return autoNumber_; }
    const QStringList& repeatNames() const { return repeatNames_; }
    const QStringList& citations() const { return citations_; }
    bool hasFormula() const { return hasFormula_; }
    const QString& filterText() const { return filterText_; }
    const QString& orderText() const { return orderText_; }
    const QString& systemTitle() const { return systemTitle_; }
    int queryWay() const { return queWay_; }
    void setQueryWay(int way) { queWay_ = way; }
    DataSettings& settings() { return settings_; }
    // "背景色": colours the window, the grids' fixed cells, the page area and the memo
    // panel at once and keeps the colour in the settings written at close.
    void setFormColor(WinColor color);
    const CommandStates& commandStates() const { return states_; }

    // --- widgets ---
    MainMenus& menus() const { return *menus_; }
    TableWindowModel* dataModel() const { return model_; }
    QTableView* DBGrid1() const { return grid_; }
    NavigatorPanel* navigatorPanel() const { return navigator_; }
    QTabWidget* pageControl() const { return pageControl_; }
    QScrollArea* scrollBox() const { return scrollBox_; }
    // Puts the page (a scroll area of its own) in the first tab in place of the
    // placeholder; the window takes ownership and applies the page-area colour. The page
    // it replaces is deleted, or kept hidden when `keepOld` (pages that take turns).
    void setPageWidget(QScrollArea* page, bool keepOld = false);
    // Set while the page area shows a designed screen: "界面调整" is hidden meanwhile.
    void setCustomScreen(bool on);
    bool customScreen() const { return customScreen_; }
    QWidget* pagePanel() const { return pagePanel_; }
    QWidget* leftColumn() const { return leftColumn_; }
    QWidget* rightArea() const { return rightArea_; }
    QWidget* bottomPanel() const { return bottomPanel_; }
    QString statusText(int panel) const;
    // A passing notice beside the status panels (other users' changes); empty clears it.
    void showNotice(const QString& text);
    QString notice() const;
    // After the rows were read again in place: `row` becomes current, and the status
    // texts and the page show it as stored now, also when it was current already
    // (`reread` false: it is as it was, only the count is shown again).
    void showRowAgain(int row, bool reread = true);
    int currentRow() const;
    QSqlRecord currentRecord() const;

Q_SIGNALS:
    void tableOpened();
    void dataModelChanged(TableWindowModel* model);
    void modeChanged(WorkMode mode);
    void currentRecordChanged(int row);
    void viewsArranged();
    // Any splitter was dragged: overlays over the grids hide.
    void splitterDragged();
    void commandRequested(kesto::Cmd command);
    // Start-up has listed the systems the user may use (never empty), before the
    // catalogue of the current one opens: the reminders are checked here.
    void systemsListed(const QStringList& systems);
    void specialReportRequested(const QString& prnFile);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void placeOnScreen();
    void buildWorkArea();
    void buildStatusBar();
    void connectCommands();
    void requireMode(Cmd command, WorkMode needed, const QString& refusal);
    void applySettings();
    void applyColors();

    void fillSystemsMenu(const QStringList& systems);
    void fillTablesMenu(const QList<TableMenuItem>& items);
    void fillSpecialReports();
    void readTableRules();
    void buildRelatedTabs();
    void setModel(TableWindowModel* model);
    // Shows `table` in the grid with the condition and order; false (message shown)
    // when the database refuses.
    bool showSource(const QString& condition, const QString& order, const QString& failText,
                    const QString& failCaption);
    void dressModel();
    QString defaultOrder() const;
    QString combinedCondition() const;
    void capColumnWidths();
    void updateCurrentRecordText();
    // The count in status panel 1 replaced, the rest of its text kept.
    void replaceShownCount(int rows);
    void moveTo(int row);
    void placeGrid(QVBoxLayout* into);
    CommandStates::TableContext tableContext() const;
    bool mayEnter(WorkMode mode) const;
    // Runs a command; an error it raises is shown with its own text.
    void guarded(const std::function<void()>& command);

    Database& db_;
    std::unique_ptr<MainMenus> menus_;
    CommandStates states_;
    DataSettings settings_;
    LibraryLoader devra_;
    LibraryLoader kestop_;
    MainFormTools* tools_ = nullptr;

    QString currentSystem_;
    QString currentTable_;
    QList<TableMenuItem> tableItems_; // the "数据库表" menu
    QString catalogueTable_; // the last table opened from the catalogue
    QString closingIniPath_; // set when NetPath already names the next session's folder
    QString systemTitle_;
    WorkMode mode_ = WorkMode::None;
    TableKind tableKind_ = TableKind::Plain;
    VirtualKind virtualKind_ = VirtualKind::Real;
    bool multiTable_ = false;
    QStringList joinLines_; // the multi-table query's statement
    bool started_ = false;
    int queWay_ = 0;

    TableFields fields_;
    QString sortText_;
    std::optional<AutoNumber> autoNumber_;
    QStringList repeatNames_;
    QStringList citations_;
    bool hasFormula_ = false;
    QString filterText_;    // the query system's condition
    QString orderText_;     // the query system's order
    QString navigatorCondition_;

    TableWindowModel* model_ = nullptr;
    QSplitter* outer_ = nullptr;
    QSplitter* top_ = nullptr;
    QWidget* leftColumn_ = nullptr;
    QVBoxLayout* leftLayout_ = nullptr;
    NavigatorPanel* navigator_ = nullptr;
    QTableView* grid_ = nullptr;
    QWidget* rightArea_ = nullptr;
    QVBoxLayout* rightLayout_ = nullptr;
    QTabWidget* pageControl_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    bool customScreen_ = false;
    QWidget* pagePanel_ = nullptr;
    QWidget* bottomPanel_ = nullptr;
    QVBoxLayout* bottomLayout_ = nullptr;
    QLabel* status_[3] = {};
    QLabel* notice_ = nullptr;
};

} // namespace kesto
