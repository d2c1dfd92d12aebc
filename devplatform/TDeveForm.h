#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTableView;
class QToolBar;

namespace kesto {

struct ConnectionSettings;
class Database;
class MdbSource;
class TableWindowModel;

// The development platform's window: the menu of every definition command over the
// system database, and a grid with a navigator that shows a table of the system
// database or of another database opened beside it. The system database connection is
// opened again each time the window becomes active, so it sees what the dialogs wrote.
class TDeveForm : public QDialog {
    Q_OBJECT
public:
    explicit TDeveForm(QWidget* parent = nullptr);
    ~TDeveForm() override;

    static QString defaultTitle() { return QStringLiteral("星岚信息管理系统"); }

    // False when the system database could not be opened (the message was shown).
    bool connected() const { return db_ != nullptr; }
    Database* systemDatabase() const { return db_.get(); }
    // The system title with "开发平台" appended; "设置系统名称" replaces it.
    const QString& captionText() const { return captionText_; }
    QString statusText() const;
    // The table in the grid, empty when none.
    const QString& displayedTable() const { return shownTable_; }
    bool showsOtherDatabase() const { return shownOnOther_; }
    bool databaseOpened() const { return otherDatabase() != nullptr; }
    // The database opened with "打开数据库" (for an Access file, its scratch copy).
    Database* otherDatabase() const;

    QMenuBar* menuBar() const { return menuBar_; }
    // "数据库表": the tables of the database opened with "打开数据库".
    QMenu* tablesMenu() const { return tablesMenu_; }
    QToolBar* navigator() const { return navigator_; }
    QTableView* grid() const { return grid_; }
    TableWindowModel* model() const { return model_; }
    // The item `item` of the menu `menu`, or nullptr.
    QAction* menuItem(const QString& menu, const QString& item) const;

    // "打开数据库": asks the kind, then the file or the server.
    void openDatabase();
    // The steps after the choice: a SQLite file (".db", ".dbi", ".sqlite", ".sqlite3") or
    // an Access file (".mdb", through mdbtools); other extensions are ignored. Returns
    // whether a database was opened.
    bool openDatabaseFile(const QString& file);
    bool openServerDatabase(const ConnectionSettings& settings);
    // An item of "数据库表".
    void showOtherTable(const QString& table);
    // Shows a table of the system database.
    void showSystemTable(const QString& table);
    void closeTable();

    void convertToTemplate();  // "转化成为模板"
    void setSystemName();      // "设置系统名称"
    void saveSystemConfig();   // "保存系统配置"
    void applySystem();        // "应用系统"
    void newTableStructure();  // "新建数据库表结构"
    // What follows a created table: "纳入数据库表", then the table in the grid.
    void includeTable(const QString& table);
    // "复制旧表结构建新表": the runtime's "复制创建数据库表" dialog.
    void copyTableStructure();
    void modifyTableStructure(); // "修改数据库表结构"
    void modifyFieldSettings();  // "修改字段附加设置"
    void about();                // "关于"

    // Closes and opens the system database connection again; on failure shows the
    // connection message and closes the window. Returns whether it is open.
    bool reconnect();

protected:
    bool event(QEvent* e) override;

private:
    void buildMenus();
    void buildNavigator();
    void placeOnScreen();
    QAction* addCommand(QMenu* menu, const QString& caption, std::function<void()> command, bool closesTable);
    // The general error handler around every command; also holds reconnection back
    // while a command runs, since the command may hold the connection.
    void run(const std::function<void()>& command);
    void showTable(Database& db, const QString& table, bool other);
    void setStatus(const QString& text);
    void fillTablesMenu(const QStringList& tables);
    enum class Step { First, Prior, Next, Last };
    void navigate(Step step);

    std::unique_ptr<Database> db_;
    std::unique_ptr<Database> other_;
    std::unique_ptr<MdbSource> mdb_;
    QString otherFile_;
    QString captionText_;
    QString shownTable_;
    QString lastCreated_;
    bool shownOnOther_ = false;
    int busy_ = 0;
    bool reconnectPending_ = false;

    QMenuBar* menuBar_ = nullptr;
    QMenu* tablesMenu_ = nullptr;
    QToolBar* navigator_ = nullptr;
    QTableView* grid_ = nullptr;
    TableWindowModel* model_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusPanel_ = nullptr;
};

} // namespace kesto
