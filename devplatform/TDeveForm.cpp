/*
 * Runs the development platform's main window. The constructor builds the menus, a navigator
 * toolbar, a read-only grid and a status line, then connects to the system database. Every
 * definition command goes through addCommand() and run(): it is skipped without a connection, may
 * close the shown table first, and has its errors shown. Tables of the system database, or of a
 * file or server opened beside it, reach the grid through showTable(), which owns the single
 * TableWindowModel. Each activation of the window reopens the system connection and shows the same
 * table and row again; while a command runs, this is put off until the command ends.
 */
#include "devplatform/TDeveForm.h"

#include "controls/Messenger.h"
#include "controls/TNewTableForm.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/config/Installation.h"
#include "core/config/SysIniStore.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "core/setup/SystemSetup.h"
#include "devplatform/DatabaseKindDialog.h"
#include "devplatform/DevraAboutBox.h"
#include "core/importing/MdbSource.h"
#include "devplatform/PlatformFont.h"
#include "devplatform/PlatformHelp.h"
#include "devplatform/ServerDialog.h"
#include "devplatform/TReDBForm.h"
#include "devplatform/TReFieldForm.h"
#include "devplatform/TSetDBForm.h"
#include "devplatform/dialogs/DefinitionDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>


namespace kesto {
namespace {

// Suffixes arrive upper-cased from openDatabaseFile(), so only upper-case forms are listed; for
// example, "data.Sqlite3" matches as SQLITE3.
bool isSqliteFile(const QString& suffix)
{
    static const QStringList sqlite{QStringLiteral("DB"), QStringLiteral("DBI"), QStringLiteral("SQLITE"),
                                    QStringLiteral("SQLITE3")};
    return sqlite.contains(suffix);
}

} // namespace

TDeveForm::TDeveForm(QWidget* parent)
    : QDialog(parent)
{
    PlatformFont::apply(this);
    // An empty SysName value also falls back to the default title, so the caption never reads
    // "开发平台" alone.
    const QString title = Folders::programIni().readString(FormSection, QStringLiteral("SysName"), defaultTitle());
    captionText_ = (title.isEmpty() ? defaultTitle() : title) + QStringLiteral("开发平台");
    setWindowTitle(captionText_);

    buildMenus();
    // Drop-down menus are windows of their own and do not inherit the window's font.
    for (QMenu* m : menuBar_->findChildren<QMenu*>())
        m->setFont(font());
    buildNavigator();
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    // Content sizing samples at most 50 rows, so the resize in showTable() does not walk every row
    // of a large table.
    grid_->horizontalHeader()->setResizeContentsPrecision(50);
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    statusPanel_ = new QLabel(statusBar_);
    statusPanel_->setMinimumWidth(50);
    statusBar_->addWidget(statusPanel_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(navigator_);
    layout->addWidget(grid_, 1);
    layout->addWidget(statusBar_);

    // The size is set before placeOnScreen() because centring uses width() and height().
    resize(800, 560);
    placeOnScreen();

    // A failed connection leaves db_ null, which makes connected() false. The window still opens,
    // but every command added with addCommand() returns at once.
    try {
        db_ = connectSystemDatabase();
    } catch (const Error&) {
        Messenger::current().error(QStringLiteral("数据库连接出错！  "), QStringLiteral("数据库连接出错   "));
    }
}

TDeveForm::~TDeveForm()
{
    // Without this, the model, a child of the window, would be deleted by the base class only
    // after db_, other_ and mdb_ are already destroyed.
    closeTable();
}

QString TDeveForm::statusText() const
{
    return statusPanel_->text();
}

QAction* TDeveForm::menuItem(const QString& menu, const QString& item) const
{
    // Captions must match exactly and the first match wins; a top-level action without a menu is
    // skipped.
    for (QAction* top : menuBar_->actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction* a : top->menu()->actions())
            if (a->text() == item)
                return a;
    }
    return nullptr;
}

QAction* TDeveForm::addCommand(QMenu* menu, const QString& caption, std::function<void()> command, bool closesTable)
{
    // The command is moved into the lambda, which lives as long as the action. Without a system
    // connection nothing happens, not even the closing of the table.
    return menu->addAction(caption, this, [this, command = std::move(command), closesTable] {
        run([&] {
            if (!db_)
                return;
            if (closesTable)
                closeTable();
            command();
        });
    });
}

void TDeveForm::buildMenus()
{
    menuBar_ = new QMenuBar(this);
    const bool closes = true; // the command closes the displayed table first
    // Commands marked keep leave the grid's table open while their dialog runs.
    const bool keep = false;

    QMenu* file = menuBar_->addMenu(QStringLiteral("文件"));
    addCommand(file, QStringLiteral("打开数据库"), [this] { openDatabase(); }, closes);
    addCommand(file, QStringLiteral("应用系统"), [this] { applySystem(); }, closes);
    // Exit is a plain action outside addCommand(), so it works even without a connection.
    file->addAction(QStringLiteral("退出"), this, &QDialog::reject);

    QMenu* tables = menuBar_->addMenu(QStringLiteral("创建数据库表"));
    addCommand(tables, QStringLiteral("新建数据库表结构"), [this] { newTableStructure(); }, closes);
    addCommand(tables, QStringLiteral("修改数据库表结构"), [this] { modifyTableStructure(); }, closes);
    addCommand(tables, QStringLiteral("修改字段附加设置"), [this] { modifyFieldSettings(); }, closes);
    addCommand(tables, QStringLiteral("设置SQL数据表"), [this] { DefinitionDialogs::sqlDataTables(this, *db_); }, keep);
    addCommand(tables, QStringLiteral("删除或调整数据库表"),
               [this] { DefinitionDialogs::removeOrMoveTables(this, *db_); }, closes);
    addCommand(tables, QStringLiteral("共用数据库表"), [this] { DefinitionDialogs::shareTable(this, *db_); }, closes);
    addCommand(tables, QStringLiteral("转化成为模板"), [this] { convertToTemplate(); }, keep);
    addCommand(tables, QStringLiteral("复制旧表结构建新表"), [this] { copyTableStructure(); }, keep);
    // Runs after "新建数据库表结构" has created a table; never shown.
    QAction* include = addCommand(tables, QStringLiteral("纳入数据库表"), [this] {
        // Does nothing until includeTable() has stored a table name.
        if (!lastCreated_.isEmpty())
            includeTable(lastCreated_);
    }, keep);
    include->setVisible(false);

    QMenu* relations = menuBar_->addMenu(QStringLiteral("设置数据表关联"));
    addCommand(relations, QStringLiteral("主从关联"), [this] { DefinitionDialogs::masterDetail(this, *db_); }, closes);
    addCommand(relations, QStringLiteral("引用关联"), [this] { DefinitionDialogs::citation(this, *db_); }, closes);
    addCommand(relations, QStringLiteral("汇总关联"), [this] { DefinitionDialogs::summation(this, *db_); }, closes);
    addCommand(relations, QStringLiteral("增减关联"), [this] { DefinitionDialogs::addAllay(this, *db_); }, closes);
    addCommand(relations, QStringLiteral("查询关联"), [this] { DefinitionDialogs::queryAssociation(this, *db_); }, closes);

    QMenu* other = menuBar_->addMenu(QStringLiteral("其它设置"));
    addCommand(other, QStringLiteral("设置计算公式"), [this] { DefinitionDialogs::formula(this, *db_); }, closes);
    addCommand(other, QStringLiteral("设置系统名称"), [this] { setSystemName(); }, keep);
    addCommand(other, QStringLiteral("设置自动编号"), [this] { DefinitionDialogs::autoNumber(this, *db_); }, closes);
    addCommand(other, QStringLiteral("设置重名提示"), [this] { DefinitionDialogs::repeatPrompt(this, *db_); }, closes);
    addCommand(other, QStringLiteral("设置数据库表显示"), [this] { DefinitionDialogs::tableVisibility(this, *db_); }, keep);
    addCommand(other, QStringLiteral("删除或调整信息系统"),
               [this] { DefinitionDialogs::deleteOrMoveSystems(this, *db_); }, closes);
    addCommand(other, QStringLiteral("保存系统配置"), [this] { saveSystemConfig(); }, keep);

    tablesMenu_ = menuBar_->addMenu(QStringLiteral("数据库表"));
    // Hidden until fillTablesMenu() lists the tables of an opened database.
    tablesMenu_->menuAction()->setVisible(false);

    QMenu* help = menuBar_->addMenu(QStringLiteral("帮助"));
    // Help and About also bypass addCommand(), so they work without a connection.
    help->addAction(QStringLiteral("帮助"), this, [] { PlatformHelp::open(); });
    help->addAction(QStringLiteral("关于"), this, [this] { about(); });
}

void TDeveForm::buildNavigator()
{
    navigator_ = new QToolBar(this);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    navigator_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each entry holds a glyph, a hint used as both tooltip and object name, and a code. Codes 0
    // to 3 are Step values, -1 marks a disabled editing button, and -2 marks refresh.
    const struct {
        const char* glyph;
        const char* hint;
        int step; // -1: an editing button
    } buttons[] = {
        {"|◀", "开头", int(Step::First)}, {"◀", "上一个", int(Step::Prior)},
        {"▶", "下一个", int(Step::Next)}, {"▶|", "结尾", int(Step::Last)},
        {"+", "增加", -1}, {"−", "删除", -1}, {"▲", "修改", -1},
        {"✔", "写入", -1}, {"✘", "取消", -1}, {"↻", "刷新", -2},
    };
    for (const auto& b : buttons) {
        QAction* a = navigator_->addAction(QString::fromUtf8(b.glyph));
        a->setToolTip(QString::fromUtf8(b.hint));
        a->setObjectName(QString::fromUtf8(b.hint));
        if (b.step >= 0) {
            const Step step = Step(b.step);
            connect(a, &QAction::triggered, this, [this, step] { navigate(step); });
        } else if (b.step == -2) {
            // Refresh runs through run() so that a reload error is shown and a pending reconnect
            // waits until it ends.
            connect(a, &QAction::triggered, this, [this] {
                run([this] {
                    if (model_)
                        model_->refresh();
                });
            });
        } else {
            a->setEnabled(false); // the grid only shows tables; data is entered in the runtime
        }
    }
}

void TDeveForm::placeOnScreen()
{
    // Without a primary screen, the window keeps its position.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Centres the window in the available area; for example, an 800-pixel window in a
        // 1920-pixel area starting at x 0 goes to x 560.
        QWidget::move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
}

void TDeveForm::run(const std::function<void()>& command)
{
    // busy_ counts nested runs. For example, showOtherTable() run inside openDatabaseFile() raises
    // it to 2. Only when the outermost run brings it back to 0 does a reconnect, put off by an
    // activation, take place.
    ++busy_;
    runShowingErrors(command);
    --busy_;
    if (busy_ == 0 && reconnectPending_) {
        reconnectPending_ = false;
        reconnect();
    }
}

bool TDeveForm::event(QEvent* e)
{
    // A reconnect during a command could pull db_ away from code still using it, so it is only
    // marked pending and run() performs it later.
    if (e->type() == QEvent::WindowActivate) {
        if (busy_ > 0)
            reconnectPending_ = true;
        else
            reconnect();
    }
    return QDialog::event(e);
}

bool TDeveForm::reconnect()
{
    // A table of the other database stays in the grid untouched, since its connection is not
    // replaced. Only a system table is closed, and it is remembered together with its row.
    const QString table = shownOnOther_ ? QString() : shownTable_;
    const int row = grid_->currentIndex().row();
    if (!shownOnOther_)
        closeTable();
    db_.reset();
    try {
        db_ = connectSystemDatabase();
    } catch (const Error&) {
        Messenger::current().error(QStringLiteral("数据库连接出错！  "), QStringLiteral("数据库连接出错   "));
        // On failure, db_ stays null and the window closes.
        close();
        return false;
    }
    if (!table.isEmpty()) {
        // Reshowing goes through run(), so a table that has meanwhile vanished gives a message.
        // The old row is restored only if it still exists; for example, row 7 after the table
        // shrank to 5 rows leaves row 0 current.
        run([&] { showSystemTable(table); });
        if (model_ && row >= 0 && row < model_->rowCount())
            grid_->setCurrentIndex(model_->index(row, 0));
    }
    return true;
}

void TDeveForm::setStatus(const QString& text)
{
    statusPanel_->setText(text);
}

void TDeveForm::closeTable()
{
    // The view is detached before its model is deleted.
    grid_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
    shownTable_.clear();
    shownOnOther_ = false;
}

void TDeveForm::showTable(Database& db, const QString& table, bool other)
{
    closeTable();
    // The model is kept only when setSource() succeeds. On failure it is deleted and the error is
    // rethrown, with the grid already emptied by closeTable().
    auto* model = new TableWindowModel(db, this);
    try {
        model->setSource(table);
    } catch (...) {
        delete model;
        throw;
    }
    model_ = model;
    grid_->setModel(model_);
    shownTable_ = table;
    shownOnOther_ = other;
    // Columns fit their content, capped at 100 pixels; for example, a column wanting 240 gets 100,
    // while one wanting 60 keeps 60.
    grid_->resizeColumnsToContents();
    for (int c = 0; c < model_->columnCount(); ++c)
        if (grid_->columnWidth(c) > 100)
            grid_->setColumnWidth(c, 100);
    // The first cell becomes current so a row is selected as soon as the table opens.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void TDeveForm::showSystemTable(const QString& table)
{
    showTable(*db_, table, false);
    setStatus(table);
}

void TDeveForm::showOtherTable(const QString& table)
{
    // Returns quietly when no other database is open.
    Database* db = otherDatabase();
    if (!db)
        return;
    // An Access table is loaded into the MdbSource's database first, and that is the database the
    // grid then reads.
    if (mdb_)
        mdb_->load(table);
    showTable(*db, table, true);
    // The status reads the opened file name, a backslash, then the table name.
    setStatus(otherFile_ + QLatin1Char('\\') + table);
}

Database* TDeveForm::otherDatabase() const
{
    // An Access source wins over other_. Both open paths reset the two before opening, so at most
    // one of them is set.
    return mdb_ ? &mdb_->database() : other_.get();
}

void TDeveForm::navigate(Step step)
{
    // Does nothing when no table is shown or the shown table has no rows.
    if (!model_ || model_->rowCount() == 0)
        return;
    const int last = model_->rowCount() - 1;
    // Without a current cell, moving starts from row 0, column 0. The column is kept, so Next from
    // row 3, column 2 goes to row 4, column 2, and stops at the last row.
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
    const int column = qMax(0, grid_->currentIndex().column());
    int to = row;
    switch (step) {
    case Step::First: to = 0; break;
    case Step::Prior: to = qMax(0, row - 1); break;
    case Step::Next: to = qMin(last, row + 1); break;
    case Step::Last: to = last; break;
    }
    grid_->setCurrentIndex(model_->index(to, column));
}

void TDeveForm::fillTablesMenu(const QStringList& tables)
{
    // The old items are removed, so the menu lists only the latest database's tables; each item
    // shows its table through run().
    tablesMenu_->clear();
    for (const QString& t : tables)
        tablesMenu_->addAction(t, this, [this, t] { run([this, t] { showOtherTable(t); }); });
    tablesMenu_->menuAction()->setVisible(true);
}

void TDeveForm::openDatabase()
{
    if (DatabaseKindDialog::ask(this) == DatabaseKindDialog::Kind::Server) {
        ServerDialog d(this);
        if (d.exec() != QDialog::Accepted)
            return;
        ConnectionSettings cs;
        cs.kind = DbKind::PostgreSQL;
        cs.host = d.serverEdit()->text();
        cs.databaseName = d.databaseEdit()->text();
        cs.userName = d.userEdit()->text();
        cs.password = d.passwordEdit()->text();
        openServerDatabase(cs);
        return;
    }
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), QString(), QStringLiteral("数据库文件(*.mdb *.db *.dbi *.sqlite);;所有文件(*.*)"));
    // A cancelled file dialog returns an empty name, and nothing happens.
    if (!file.isEmpty())
        openDatabaseFile(file);
}

bool TDeveForm::openDatabaseFile(const QString& file)
{
    // Upper-casing lets extensions match in any case; for example, "Data.Mdb" gives MDB.
    const QString suffix = QFileInfo(file).suffix().toUpper();
    const bool mdb = suffix == QLatin1String("MDB");
    // An unknown extension returns false without any message, leaving open whatever was open.
    if (!mdb && !isSqliteFile(suffix))
        return false;
    // The check comes before anything is closed, so a missing mdbtools leaves the current table
    // and database as they were.
    if (mdb && !MdbSource::available()) {
        Messenger::current().warning(QStringLiteral("本机没有安装mdbtools，不能打开ACCESS数据库文件！  "), WarningCaption);
        return false;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // From here on, the previous table and other database are gone, even if the new file then
    // fails to open.
    closeTable();
    other_.reset();
    mdb_.reset();
    QStringList tables;
    try {
        if (mdb) {
            mdb_ = MdbSource::open(file);
            tables = mdb_->tables();
        } else {
            ConnectionSettings cs;
            cs.kind = DbKind::SQLite;
            cs.sqliteFile = file;
            cs.readOnly = true; // only looked at: the file stays as it was
            std::unique_ptr<Database> db = Database::open(cs);
            // Table names are read before other_ is set, so a failure frees the half-opened
            // connection along with the local db.
            tables = db->tableNames();
            other_ = std::move(db);
        }
    } catch (const Error&) {
        // Only mdb_ needs resetting here, because other_ is assigned only after success; the wait
        // cursor is restored before the message appears.
        mdb_.reset();
        QGuiApplication::restoreOverrideCursor();
        Messenger::current().warning(QStringLiteral("文件打开出错！  "), WarningCaption);
        return false;
    }
    QGuiApplication::restoreOverrideCursor();
    otherFile_ = file;
    fillTablesMenu(tables);
    // The first table is shown straight away; if that fails, run() reports the error while the
    // database stays open and its menu filled.
    if (!tables.isEmpty())
        run([&] { showOtherTable(tables.first()); });
    return true;
}

bool TDeveForm::openServerDatabase(const ConnectionSettings& settings)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    closeTable();
    other_.reset();
    mdb_.reset();
    QStringList tables;
    try {
        other_ = Database::open(settings);
        tables = other_->tableNames();
    } catch (const Error&) {
        // Unlike the file path, other_ is set before tableNames() runs, so it must be reset if
        // that call throws.
        other_.reset();
        QGuiApplication::restoreOverrideCursor();
        Messenger::current().warning(QStringLiteral("文件打开出错！  "), WarningCaption);
        return false;
    }
    QGuiApplication::restoreOverrideCursor();
    // Clearing otherFile_ keeps an earlier file's name out of the status line.
    otherFile_.clear();
    fillTablesMenu(tables);
    if (!tables.isEmpty())
        run([&] { showOtherTable(tables.first()); });
    return true;
}

void TDeveForm::convertToTemplate()
{
    // Needs a table in the grid, from either database.
    if (!model_ || shownTable_.isEmpty())
        return;
    Messenger& m = Messenger::current();
    const QString name = m.input(QStringLiteral("输入数据库模板名称"), QStringLiteral("数据库模板名称"), QString());
    // Cancelling or entering an empty name stops here.
    if (name.isEmpty())
        return;
    FieldDictionary dict(*db_);
    // An existing dictionary of that name is replaced only after the user answers Yes or OK.
    const bool replace = dict.dictionaryExists(name);
    if (replace) {
        // Under the name of a live table the question names the table whose settings go.
        const bool agreed = db_->tableExists(name)
            ? m.question(FieldDictionary::replaceTableDictionaryQuestion(name), WarningCaption,
                         Messenger::Buttons::YesNoDefaultNo) == Messenger::Answer::Yes
            : m.question(QStringLiteral("数据库模板已经存在，是否要重新创建?  "), WarningCaption, Messenger::Buttons::OkCancel)
                  == Messenger::Answer::Ok;
        if (!agreed)
            return;
    }
    // The old dictionary is replaced in the same transaction as the new one is made.
    const Outcome o = shownOnOther_ ? dict.deriveDictionary(otherDatabase()->columns(shownTable_), name, replace)
                                    : dict.deriveDictionary(shownTable_, name, replace);
    // A failed derivation shows its own message and caption, and the catalogue is left untouched.
    if (!o) {
        m.warning(o.message, o.caption);
        return;
    }
    // The template joins the catalogue only after its dictionary exists; if adding fails, the
    // dictionary stays in place.
    if (const Outcome added = Catalogue(Folders::dataIni(), Folders::programIni(), *db_).addTemplate(name); !added) {
        m.warning(added.message, added.caption);
        return;
    }
    m.info(QStringLiteral("转化成功  "), QStringLiteral("提示   "));
}

void TDeveForm::setSystemName()
{
    Messenger& m = Messenger::current();
    // The current caption, including its "开发平台" suffix, is offered as the starting text.
    const QString name = m.input(QStringLiteral("输入系统名称"), QStringLiteral("系统名称"), captionText_);
    if (name.isEmpty())
        return;
    // The name is written to the data ini and kept in captionText_, which about() shows; the
    // window title is not set here.
    Folders::dataIni().writeString(FormSection, QStringLiteral("SysName"), name);
    captionText_ = name;
    m.info(QStringLiteral("系统名称设置完毕！  "), QStringLiteral("设置完毕置   "));
}

void TDeveForm::saveSystemConfig()
{
    // Writes the configuration from the system database to the program ini file. Success is
    // reported in a warning box and failure in an error box.
    const SysIniStore::Result r = SysIniStore::save(*db_, Folders::programIniPath());
    if (r.ok)
        Messenger::current().warning(r.message, r.caption);
    else
        Messenger::current().error(r.message, r.caption);
}

void TDeveForm::applySystem()
{
    // The table is closed, and the runtime program is started detached with this program folder
    // after --home. The window then closes and the application quits, leaving only the runtime
    // running.
    closeTable();
    QProcess::startDetached(Installation::programFile(), {QStringLiteral("--home"), Folders::programFolder()});
    close();
    QCoreApplication::quit();
}

void TDeveForm::newTableStructure()
{
    // The designer runs modally, and only a table it actually created is included and shown.
    TSetDBForm designer(*db_, this);
    designer.exec();
    if (designer.tableCreated())
        includeTable(designer.currentName());
}

void TDeveForm::includeTable(const QString& table)
{
    // Remembered so the hidden "纳入数据库表" item can repeat this step for the same table.
    lastCreated_ = table;
    // Closed without including the table: no success to report, and the table belongs
    // to no system yet, which the user is told.
    if (DefinitionDialogs::addTableToSystem(this, *db_, table))
        Messenger::current().warning(QStringLiteral("纳入完毕！  "), WarningCaption);
    else
        Messenger::current().warning(QStringLiteral("数据库表“%1”没有纳入任何信息系统！  ").arg(table), WarningCaption);
    // The table is shown whether or not a system took it, since it exists either way.
    showSystemTable(table);
}

void TDeveForm::copyTableStructure()
{
    // The runtime's dialog: it lists the new table under the system chosen in it, so
    // nothing follows here and the grid keeps what it shows.
    TNewTableForm dialog(*db_, this);
    // The runtime's dialog gets the platform font so it matches this window.
    PlatformFont::apply(&dialog);
    dialog.exec();
}

void TDeveForm::modifyTableStructure()
{
    TReDBForm dialog(*db_, this);
    dialog.exec();
}

void TDeveForm::modifyFieldSettings()
{
    TReFieldForm dialog(*db_, this);
    dialog.exec();
}

void TDeveForm::about()
{
    // The box shows captionText_, so a name set with "设置系统名称" appears here.
    DevraAboutBox box(captionText_, this);
    box.exec();
}

} // namespace kesto
