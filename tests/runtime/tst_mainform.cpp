/*
 * Runs Qt Test cases against the main window `TMainForm`, each on a fresh demo database that
 * `init` builds in a temporary folder and `cleanup` drops again. If no database can be built,
 * every case is skipped. A `RecordingMessenger` is installed as the message sink, so the cases can
 * assert on the exact text and caption of each warning, and can queue the answers to questions.
 * Most cases first write ini keys or database rows, then call `started` to log on a user with
 * chosen rights and run `startUp`. They then check the mode, menus, captions, status texts,
 * signals and the settings written back at close.
 */
#include "controls/Messenger.h"
#include "support/DemoSystemOnBackend.h"
#include "support/WithoutDemoClerk.h"
#include "core/auth/UserRights.h"
#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "core/config/IniDocument.h"
#include "core/config/SysIniStore.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/setup/DemoSystem.h"
#include "support/DemoDay.h"
#include "core/setup/SystemSetup.h"
#include "runtime/shell/LibraryLoader.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/NavigatorPanel.h"
#include "runtime/shell/TMainForm.h"
#include "runtime/shell/TStarForm.h"
#include "runtime/shell/TWayForm.h"

#include <QAction>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using kesto::Cmd;
using kesto::CurrentUser;
using kesto::TableKind;
using kesto::TMainForm;
using kesto::UserRights;
using kesto::WorkMode;

namespace {

// System names of the demo; they appear as menu items, as grant rows, as the prefix of ini
// sections such as Trade + "Table", and as the first part of window captions.
const QString Trade = QStringLiteral("进销存管理");
const QString Staff = QStringLiteral("人事管理");

// Collects the visible texts of a menu's actions and skips separators, so the comparisons do not
// depend on where separators sit.
QStringList itemTexts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

// Writes one key into the data ini through `update`, which hands the lambda the parsed document to
// edit.
void setIni(const QString& section, const QString& key, const QString& value)
{
    kesto::Folders::dataIni().update([&](kesto::IniDocument& d) { d.setValue(section, key, value); });
}

// Builds a rights set where exactly the listed bool members are true and the rest keep their
// default; e.g. rights({&UserRights::input, &UserRights::sys}) grants entry and the Sys right
// only.
UserRights rights(std::initializer_list<bool UserRights::*> granted)
{
    UserRights r;
    for (auto m : granted)
        r.*m = true;
    return r;
}

} // namespace

// Every private slot is a test case run between `init` and `cleanup`; a slot with a _data twin
// runs once per row of that table.
class TestMainForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void window();
    void rightsAtStartUp_data();
    void rightsAtStartUp();
    void grantedSystems();
    void noGrantedSystem();
    void catalogueMenu();
    void shortDictionaryIsMended();
    void missingTableIsReported();
    void modesAndCaptions();
    void commandsNeedTheirMode_data();
    void commandsNeedTheirMode();
    void virtualTables();
    void multiTableRefusesEntry();
    void queryButtonAsksTheWay();
    void statusAndNavigation();
    void titleClickOrdersTheQuery();
    void queryResults();
    void navigatorFilters();
    void arrangements();
    void layoutWrittenAtClose();
    void tableNamedLikeARelationItem();
    void startupSettings();
    void updateSystemConfig();
    void connectNetworkDatabase();
    void libraryLoader();
    void screenshots();

private:
    // Replaces the current-user singleton before the form is built, so `startUp` sees this user's
    // name and rights. The caller owns the result, and two forms may be alive at once.
    std::unique_ptr<TMainForm> started(const UserRights& r, const QString& name = QStringLiteral("admin"))
    {
        CurrentUser::instance() = CurrentUser{name, r, true};
        auto form = std::make_unique<TMainForm>(*db_);
        form->startUp();
        return form;
    }
    // Looks an action up by a slash path of menu texts, such as "文件/打印"; the "tool/" prefix
    // reaches the toolbar buttons.
    QAction* act(TMainForm& f, const char* path) { return f.menus().action(QString::fromUtf8(path)); }
    // Rows of the grants table, spelled for the backend.
    void insertGrants(const QString& values)
    {
        // Quotes the grants table and its three columns through the dialect, so one statement
        // works on each backend; the caller must spell the values already as literals of that
        // dialect.
        const kesto::Dialect& d = db_->dialect();
        db_->exec(QStringLiteral("INSERT INTO %1(%2,%3,%4) VALUES ")
                      .arg(d.ident(QStringLiteral("SysQx")), d.ident(QStringLiteral("FUser")), d.ident(QStringLiteral("SysName")),
                           d.ident(QStringLiteral("Popedom")))
                  + values);
    }
    // A statement naming the dictionary columns FAlias, FName, FSelect, ID and the
    // configuration table SysIni.FFile: spelled for the backend.
    void execNamed(QString sql)
    {
        const kesto::Dialect& d = db_->dialect();
        // Each name is replaced only as a whole word, so table names such as 商品b and quoted values
        // like '名称' are left as written; e.g. "UPDATE SysIni SET FFile=NULL" gets both identifiers
        // quoted the backend's way.
        for (const char* name : {"FAlias", "FName", "FSelect", "FFile", "SysIni", "ID"})
            sql.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(name))), d.ident(QLatin1String(name)));
        db_->exec(sql);
    }
    int dictionaryRows(const QString& table)
    {
        // The dictionary of a table is the table whose name has "b" appended, so
        // dictionaryRows("商品") counts the rows of 商品b.
        return db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_->dialect().ident(table + "b")).toInt();
    }

    // Owns the temporary folder whose path is handed to the demo builder; it is reset last in
    // `cleanup`.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<kesto::Database> db_;
    // Filled by makeDemoOnBackend and handed back to dropDemoSchema in `cleanup`.
    QString schema_;
    // Collects every message shown (text, caption, kind) and hands out the queued answers in
    // `answers`.
    kesto::RecordingMessenger messenger_;
};

void TestMainForm::init()
{
    // A new folder per case keeps each case's files apart from the others.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    db_ = kesto::test::makeDemoOnBackend(dir_->path(), &schema_);
    if (!db_)
        QSKIP("no PostgreSQL server configured (KESTO_TEST_PG_HOST)");
    kesto::test::removeDemoClerk(*db_); // the cases grant systems to a "clerk" of their own
    // A fresh recorder, so `shown` and `answers` start empty before it becomes the sink for every
    // message.
    messenger_ = kesto::RecordingMessenger();
    kesto::Messenger::install(&messenger_);
    // Starts each case with no logged-on user; `started` sets one.
    CurrentUser::instance() = CurrentUser();
}

void TestMainForm::cleanup()
{
    // The sink is removed before the recorder can outlive its use, and the schema is dropped while
    // `db_` is still open; the folder goes last.
    kesto::Messenger::install(nullptr);
    CurrentUser::instance() = CurrentUser();
    kesto::test::dropDemoSchema(db_.get(), schema_);
    schema_.clear();
    db_.reset();
    dir_.reset();
}

// Checks the window as built, before any logon.
void TestMainForm::window()
{
    TMainForm form(*db_);
    // The window starts at a fixed size.
    QCOMPARE(form.size(), QSize(799, 572));
    QCOMPARE(form.windowTitle(), QStringLiteral("星岚信息管理系统（示例）"));

    QStringList menus;
    for (QAction* a : form.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, QString::fromUtf8("文件 信息系统 特殊处理 数据库表 子系统 编辑 多表操作 浏览 查询 统计报表 特殊报表 "
                                      "视图 界面调整 系统设置 工具 帮助")
                        .split(' '));
    // Separators are recorded as "|" so the grouping of the toolbar is part of the comparison.
    QStringList tools;
    for (QAction* a : form.menus().toolBar()->actions())
        tools << (a->isSeparator() ? QStringLiteral("|") : a->text());
    QCOMPARE(tools, QString::fromUtf8("开头 上一个 下一个 结尾 | 查询 | 增加 插入 修改 写入 删除 图片 | 退出").split(' '));
    // Only the first five items of the tools menu are compared.
    QCOMPARE(itemTexts(form.menus().menu(QStringLiteral("工具"))).mid(0, 5),
             QString::fromUtf8("系统开发平台 界面设计器 报表设计器 修改下拉框选项 计算器").split(' '));

    // Before a logon: the mode buttons and the logon-only menus are hidden, and the
    // items that are never offered stay hidden.
    for (const char* p : {"tool/查询", "tool/增加", "tool/图片"})
        QVERIFY2(!act(form, p)->isVisible(), p);
    for (const char* p : {"文件/打开数据库表", "编辑/高级删除", "视图/备注框", "系统设置/修改用户密码",
                          "系统设置/保存系统配置", "界面调整/保存设置"})
        QVERIFY2(!act(form, p)->isVisible(), p);
    QVERIFY(!form.menus().command(Cmd::SystemsMenu)->isVisible());
    QVERIFY(!form.menus().command(Cmd::EditMenu)->isVisible());

    // The three status panels are looked up by the object names Panel0 to Panel2, with fixed
    // widths.
    const int widths[] = {300, 350, 50};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(form.statusBar()->findChild<QLabel*>(QStringLiteral("Panel%1").arg(i))->width(), widths[i]);
    // At the start the first tab holds the scroll box, and the scroll box holds the page panel.
    QCOMPARE(form.pageControl()->widget(0), form.scrollBox());
    QCOMPARE(form.scrollBox()->widget(), form.pagePanel());

    // The page replaces the placeholder in the first tab.
    auto* page = new QScrollArea;
    // `setPageWidget` takes a scroll area; after it, both accessors follow the new widget.
    page->setWidget(new QWidget);
    form.setPageWidget(page);
    QCOMPARE(form.pageControl()->widget(0), page);
    QCOMPARE(form.scrollBox(), page);
    QCOMPARE(form.pagePanel(), page->widget());
}

void TestMainForm::rightsAtStartUp_data()
{
    // `star` is written as Form/Star before startup; `mode` is the expected WorkMode as an int, 1
    // for entry and 2 for query as the caption suffix below shows, and the bools are the expected
    // visibility of menus.
    QTest::addColumn<UserRights>("r");
    QTest::addColumn<int>("star");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("entryShown");
    QTest::addColumn<bool>("queryShown");
    QTest::addColumn<bool>("settingsShown");
    QTest::addColumn<bool>("devEnabled");

    // Star 1 asks for entry, but without the input right the form falls back to query (mode 2).
    QTest::newRow("query only") << rights({&UserRights::query}) << 1 << 2 << false << true << false << false;
    // Neither subsystem right: no mode, whatever Star says.
    QTest::newRow("neither, Star 1") << UserRights{} << 1 << 0 << false << false << false << false;
    QTest::newRow("neither, Star 2") << UserRights{} << 2 << 0 << false << false << false << false;
    // The reverse: Star 2 asks for query, but only entry is granted, so mode 1.
    QTest::newRow("entry only, Star 2") << rights({&UserRights::input}) << 2 << 1 << true << false << false << false;
    // With every right the mode follows Star, including 0, which enters no subsystem.
    QTest::newRow("administrator") << UserRights::all() << 1 << 1 << true << true << true << true;
    QTest::newRow("administrator, Star 2") << UserRights::all() << 2 << 2 << true << true << true << true;
    QTest::newRow("administrator, Star 0") << UserRights::all() << 0 << 0 << true << true << true << true;
}

void TestMainForm::rightsAtStartUp()
{
    QFETCH(UserRights, r);
    QFETCH(int, star);
    QFETCH(int, mode);
    QFETCH(bool, entryShown);
    QFETCH(bool, queryShown);
    QFETCH(bool, settingsShown);
    QFETCH(bool, devEnabled);
    // Written before `started`, because the expected mode depends on the value that startUp reads.
    setIni(QStringLiteral("Form"), QStringLiteral("Star"), QString::number(star));
    auto form = started(r);
    QCOMPARE(int(form->mode()), mode);
    QCOMPARE(act(*form, "子系统/录入系统")->isVisible(), entryShown);
    QCOMPARE(act(*form, "子系统/查询系统")->isVisible(), queryShown);
    QCOMPARE(form->menus().command(Cmd::SettingsMenu)->isVisible(), settingsShown);
    // The platform works on the embedded kind only.
    QCOMPARE(act(*form, "工具/系统开发平台")->isEnabled(), devEnabled && db_->kind() == kesto::DbKind::SQLite);
    QCOMPARE(form->menus().command(Cmd::AppearanceMenu)->isVisible(), r.form);
    // The statistics item follows the stat right, whatever the mode.
    QCOMPARE(act(*form, "统计报表/一般统计")->isVisible(), r.stat);
    QVERIFY(form->menus().command(Cmd::SystemsMenu)->isVisible());
    // The demo's remembered table opens at startup, even in mode 0.
    QCOMPARE(form->currentTable(), QStringLiteral("入库单"));
    // A subsystem without its right is not entered, whoever asks.
    if (!r.input) {
        // Asking for a subsystem whose right is missing must leave the mode unchanged.
        form->enterEntrySystem();
        QCOMPARE(int(form->mode()), mode);
    }
    if (!r.query) {
        form->enterQuerySystem();
        QCOMPARE(int(form->mode()), mode);
    }
    if (mode == 0) {
        // No mode: the caption stays the system title and the mode buttons hidden.
        QCOMPARE(form->windowTitle(), QStringLiteral("星岚信息管理系统（示例）"));
        QVERIFY(!act(*form, "tool/查询")->isVisible());
        QVERIFY(!form->menus().command(Cmd::EditMenu)->isVisible());
        QVERIFY(!act(*form, "tool/增加")->isVisible());
        return;
    }
    // Arbitrary SQL is for administrators only.
    if (mode == 1)
        QCOMPARE(act(*form, "编辑/利用SQL编辑")->isVisible(), r.type);
    // The caption is system\table\subsystem, e.g. 进销存管理\入库单\录入系统.
    const QString suffix = mode == 1 ? QStringLiteral("录入系统") : QStringLiteral("查询系统");
    QCOMPARE(form->windowTitle(), Trade + "\\入库单\\" + suffix);
    QVERIFY(act(*form, "tool/查询")->isVisible());
}

void TestMainForm::grantedSystems()
{
    const kesto::Dialect& d = db_->dialect();
    // The row for 'CLERK' grants Staff with Popedom true, and the row for 'clerk' names Trade with
    // false. The expected menu shows that the upper-case row applies to the user "clerk" and that
    // the false row hides Trade.
    insertGrants(QStringLiteral("('CLERK',%1,%2),('clerk',%3,%4)")
                  .arg(d.stringLiteral(Staff), d.boolLiteral(true), d.stringLiteral(Trade), d.boolLiteral(false)));
    // `sys` is the right under which the grant rows limit the systems.
    UserRights r = rights({&UserRights::input, &UserRights::sys});
    auto form = started(r, QStringLiteral("clerk"));
    QCOMPARE(itemTexts(form->menus().menu(QStringLiteral("信息系统"))), QStringList{Staff});
    // The last session's system is not granted: the first granted one opens instead.
    QCOMPARE(form->currentSystem(), Staff);
    QCOMPARE(itemTexts(form->menus().menu(QStringLiteral("数据库表"))), QStringList{QStringLiteral("员工")});

    // Without the Sys right every system is offered.
    auto free = started(rights({&UserRights::input}), QStringLiteral("clerk"));
    QCOMPARE(itemTexts(free->menus().menu(QStringLiteral("信息系统"))), (QStringList{Trade, Staff}));
}

void TestMainForm::noGrantedSystem()
{
    const kesto::Dialect& d = db_->dialect();
    // The only grant row is false, so this user has no system at all.
    insertGrants(QStringLiteral("('clerk',%1,%2)")
                  .arg(d.stringLiteral(Staff), d.boolLiteral(false)));
    auto form = started(rights({&UserRights::input, &UserRights::sys}), QStringLiteral("clerk"));
    QVERIFY(itemTexts(form->menus().menu(QStringLiteral("信息系统"))).isEmpty());
    // With no system the caption part falls back to the plain title, without the demo suffix.
    QCOMPARE(form->systemTitle(), QStringLiteral("星岚信息管理系统"));
    QVERIFY(form->currentTable().isEmpty());
    QVERIFY(!form->dataModel());
    // Commands work on nothing rather than fail.
    form->moveLast();
    form->enterQuerySystem();
    QVERIFY(messenger_.shown.isEmpty());
}

void TestMainForm::catalogueMenu()
{
    // Sets the TableVisite value of 入库单 to 0 before startup; the expectations below hold with that
    // key present.
    setIni(QStringLiteral("TableVisite"), QStringLiteral("入库单"), QStringLiteral("0"));
    auto form = started(UserRights::all());
    // Relation items such as 入库单主从表 and 商品查询方案查询表 are listed next to the plain tables they build
    // on.
    QCOMPARE(itemTexts(form->menus().menu(QStringLiteral("数据库表"))),
             QString::fromUtf8("商品 入库单主从表 入库明细 客户 出库单 出库单主从表 出库明细 出库明细主从表 出库批次 "
                               "商品查询方案 商品查询方案查询表 员工")
                 .split(' '));
    // The first table with a relation opens in its kind; its first tab is the detail.
    QCOMPARE(form->currentTable(), QStringLiteral("入库单"));
    QCOMPARE(form->tableKind(), TableKind::MasterDetail);
    QCOMPARE(form->pageControl()->tabText(0), QStringLiteral("入库明细"));
    // The master table's automatic number field is 单号; the entry sort in modesAndCaptions uses it.
    QCOMPARE(form->autoNumber()->field, QStringLiteral("单号"));

    // Choosing another system, then a plain table of it.
    form->chooseSystem(Staff);
    QCOMPARE(form->currentTable(), QStringLiteral("员工"));
    QCOMPARE(form->tableKind(), TableKind::Plain);
    QCOMPARE(form->pageControl()->tabText(0), QStringLiteral("员工"));
    QCOMPARE(form->pageControl()->count(), 1);
    // 员工 has a picture field, which makes the picture button visible; 入库单 has none.
    QVERIFY(form->fields().pictureField >= 0);
    QVERIFY(act(*form, "tool/图片")->isVisible());

    // The special reports of the table.
    setIni(QStringLiteral("客户Report"), QStringLiteral("客户清单"), QStringLiteral("1"));
    form->chooseSystem(Trade);
    form->openTableItem(QStringLiteral("客户"));
    QCOMPARE(itemTexts(form->menus().menu(QStringLiteral("特殊报表"))), QStringList{QStringLiteral("客户清单")});
    QSignalSpy report(form.get(), &TMainForm::specialReportRequested);
    // Triggering the item emits `specialReportRequested` with the data folder + name + ".prn".
    form->menus().menu(QStringLiteral("特殊报表"))->actions().first()->trigger();
    QCOMPARE(report.value(0).value(0).toString(), kesto::Folders::dataFolder() + "客户清单.prn");
    QCOMPARE(form->repeatNames(), QStringList{QStringLiteral("名称")});
}

void TestMainForm::shortDictionaryIsMended()
{
    // Changing one display name in the dictionary must show up in the field aliases without any
    // message.
    execNamed(QStringLiteral("UPDATE 商品b SET FAlias='品名' WHERE FName='名称'"));
    auto form = started(UserRights::all());
    form->openTableItem(QStringLiteral("商品"));
    QCOMPARE(form->fields().aliases.value(1), QStringLiteral("品名"));
    QVERIFY(messenger_.shown.isEmpty());

    // Deleting one dictionary row leaves fewer described fields than the table has. Opening the
    // table again shows the hint and refills the dictionary to 7 rows.
    execNamed(QStringLiteral("DELETE FROM 商品b WHERE ID=7"));
    form->openTableItem(QStringLiteral("商品"));
    QCOMPARE(messenger_.lastText(), QStringLiteral("若需要下拉框，请在“修改字段附加设置”界面中进行设置！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    QCOMPARE(dictionaryRows(QStringLiteral("商品")), 7);
    // Mended by field name: the display names of the fields still described are kept.
    QCOMPARE(form->fields().aliases.value(1), QStringLiteral("品名"));
    QCOMPARE(form->dataModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("品名"));
}

void TestMainForm::missingTableIsReported()
{
    // The ini lists a table 幽灵 that does not exist in the database, so its menu item exists but
    // cannot open.
    setIni(Trade + "Table", QStringLiteral("幽灵"), QStringLiteral("幽灵"));
    auto form = started(UserRights::all());
    QAction* item = nullptr;
    for (QAction* a : form->menus().menu(QStringLiteral("数据库表"))->actions())
        if (a->text() == QStringLiteral("幽灵"))
            item = a;
    QVERIFY(item);
    item->trigger();
    // Exactly one error is shown. The commands that follow must add none, as the count of 1 at the
    // end checks.
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("错误   "));
    QVERIFY(messenger_.lastText().contains(QStringLiteral("幽灵")));
    // Nothing is open; the commands work on nothing.
    QVERIFY(!form->dataModel());
    form->moveLast();
    form->enterQuerySystem();
    act(*form, "tool/查询")->trigger();
    QCOMPARE(messenger_.shown.size(), 1);
}

void TestMainForm::modesAndCaptions()
{
    auto form = started(UserRights::all());
    QCOMPARE(form->mode(), WorkMode::Entry);
    // One toolbar button serves both modes: it reads 查找 in entry and 查询 in query.
    QCOMPARE(act(*form, "tool/查询")->text(), QStringLiteral("查找"));
    QVERIFY(act(*form, "tool/增加")->isVisible());
    QVERIFY(form->menus().command(Cmd::EditMenu)->isVisible());
    QVERIFY(!form->menus().command(Cmd::ExportMenu)->isVisible());
    QVERIFY(!act(*form, "tool/图片")->isVisible()); // 入库单 has no picture

    QSignalSpy modes(form.get(), &TMainForm::modeChanged);
    form->enterQuerySystem();
    // Each switch emits `modeChanged` once.
    QCOMPARE(modes.count(), 1);
    QCOMPARE(form->windowTitle(), Trade + QStringLiteral("\\入库单\\查询系统"));
    QCOMPARE(act(*form, "tool/查询")->text(), QStringLiteral("查询"));
    QCOMPARE(form->menus().command(Cmd::QueryMenu)->text(), QStringLiteral("查询"));
    QVERIFY(!act(*form, "tool/增加")->isVisible());
    QVERIFY(!form->menus().command(Cmd::EditMenu)->isVisible());
    QVERIFY(form->menus().command(Cmd::ExportMenu)->isVisible());
    QVERIFY(form->menus().command(Cmd::SpecialReportsMenu)->isVisible());
    // The entry system sorts by the automatic number; so does the query.
    QCOMPARE(form->orderText(), QStringLiteral("单号 ASC"));

    // The mode survives opening another table.
    form->openTableItem(QStringLiteral("客户"));
    QCOMPARE(form->mode(), WorkMode::Query);
    QCOMPARE(form->windowTitle(), Trade + QStringLiteral("\\客户\\查询系统"));
    form->enterEntrySystem();
    QCOMPARE(form->windowTitle(), Trade + QStringLiteral("\\客户\\录入系统"));
    QVERIFY(messenger_.shown.isEmpty());
}

void TestMainForm::commandsNeedTheirMode_data()
{
    // Each row gives a menu path, the mode where the command is allowed (1 entry, 2 query), and
    // the exact refusal text shown in the other mode.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("refusal");
    const auto row = [](const char* path, int mode, const char* refusal) {
        QTest::newRow(path) << QString::fromUtf8(path) << mode << QString::fromUtf8(refusal);
    };
    row("文件/导入/导入Excel文件", 1, "录入状态才能导入！  ");
    row("文件/导出/导出到Word中", 2, "查询状态才能导出！  ");
    row("文件/打印", 2, "查询状态才能打印！  ");
    row("统计报表/主从报表", 2, "查询状态才能打印！  ");
    row("统计报表/一般统计", 2, "查询状态才能统计！  ");
    row("查询/高级查询", 2, "查询状态才能查询！  ");
    row("查询/全部记录", 2, "查询状态才能查询！  ");
    row("查询/定位查找", 1, "录入状态才能查找！  ");
}

void TestMainForm::commandsNeedTheirMode()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QFETCH(QString, refusal);
    auto form = started(UserRights::all());
    QSignalSpy requested(form.get(), &TMainForm::commandRequested);
    // The administrator starts in entry. A row allowed only in entry is therefore moved to query
    // first, so the trigger below lands in the wrong mode.
    if (mode == 1)
        form->enterQuerySystem();
    form->menus().action(path)->trigger();
    QCOMPARE(messenger_.lastText(), refusal);
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    // A refused command must not reach `commandRequested`.
    QCOMPARE(requested.count(), 0);

    messenger_.shown.clear();
    // Switched to the allowed mode, the same trigger must show no message.
    if (mode == 1)
        form->enterEntrySystem();
    else
        form->enterQuerySystem();
    form->menus().action(path)->trigger();
    QVERIFY(messenger_.shown.isEmpty());
}

void TestMainForm::virtualTables()
{
    // An ini value of "True" marks 库存汇总 as query-only (VirtualKind::QueryOnly), and "False" marks
    // 价格表 as NotEnterable; neither is a database table of the demo.
    setIni(Trade + "Table", QStringLiteral("库存汇总"), QStringLiteral("True"));
    setIni(Trade + "Table", QStringLiteral("价格表"), QStringLiteral("False"));
    auto form = started(UserRights::all());

    form->openTableItem(QStringLiteral("库存汇总"));
    // In entry the query-only table is refused and the previous table stays open with its model.
    // Note the three spaces after 警告 in this caption.
    QCOMPARE(messenger_.lastText(), QStringLiteral("此表只能在查询系统中使用！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告   "));
    QCOMPARE(form->currentTable(), QStringLiteral("入库单"));
    QVERIFY(form->dataModel());
    QCOMPARE(form->dataModel()->table(), QStringLiteral("入库单"));

    // A NotEnterable table does open, but with no data model and without leaving entry.
    form->openTableItem(QStringLiteral("价格表"));
    QCOMPARE(form->virtualKind(), kesto::VirtualKind::NotEnterable);
    QCOMPARE(form->mode(), WorkMode::Entry);
    QVERIFY(!form->dataModel());

    form->enterQuerySystem();
    messenger_.shown.clear();
    form->openTableItem(QStringLiteral("库存汇总"));
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(form->virtualKind(), kesto::VirtualKind::QueryOnly);
    // A query-only table can be opened in query, yet the query button itself is refused on it.
    act(*form, "tool/查询")->trigger();
    QCOMPARE(messenger_.lastText(), QStringLiteral("此表不能进行查询！  "));
    form->enterEntrySystem();
    // Entry is refused while a virtual table is current, so the mode stays Query.
    QCOMPARE(messenger_.lastText(), QStringLiteral("当前数据库表是虚表，不能进入录入系统，请重新选择数据库表！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    QCOMPARE(form->mode(), WorkMode::Query);
}

void TestMainForm::multiTableRefusesEntry()
{
    auto form = started(UserRights::all());
    form->enterQuerySystem();
    // Multi-table query state blocks entry until a table is chosen again.
    form->setMultiTable(true);
    form->enterEntrySystem();
    QCOMPARE(messenger_.lastText(), QStringLiteral("现在是多表查询状态，需要重新选择数据库表才能进入录入系统！  "));
    QCOMPARE(form->mode(), WorkMode::Query);
    // Choosing a table from the menu clears the flag.
    form->openTableItem(QStringLiteral("商品"));
    QVERIFY(!form->multiTable());
    form->enterEntrySystem();
    QCOMPARE(form->mode(), WorkMode::Entry);
}

void TestMainForm::queryButtonAsksTheWay()
{
    auto form = started(UserRights::all());
    QSignalSpy requested(form.get(), &TMainForm::commandRequested);
    // In entry the button asks for nothing and emits Locate at once.
    act(*form, "tool/查询")->trigger(); // entry system: locate
    QCOMPARE(requested.takeFirst().value(0).value<kesto::Cmd>(), kesto::Cmd::Locate);

    form->enterQuerySystem();
    // The trigger below blocks in the modal way dialog. A zero timer runs this closure inside that
    // dialog's event loop, where it picks option 2 and presses OK.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<kesto::TWayForm*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("选择查询方式"));
        d->option(2)->setChecked(true);
        d->okButton()->click();
    });
    act(*form, "tool/查询")->trigger();
    // Option 2 of the way dialog leads to RangeQuery.
    QCOMPARE(requested.takeFirst().value(0).value<kesto::Cmd>(), kesto::Cmd::RangeQuery);

    // Cancelling the dialog must emit no command.
    QTimer::singleShot(0, [] { qobject_cast<kesto::TWayForm*>(QApplication::activeModalWidget())->cancelButton()->click(); });
    act(*form, "tool/查询")->trigger();
    QCOMPARE(requested.count(), 0);
}

void TestMainForm::statusAndNavigation()
{
    auto form = started(UserRights::all());
    // The demo's 入库单 has two rows; panel 0 shows the current row's key fields joined by two
    // spaces.
    QCOMPARE(form->statusText(1), QStringLiteral("当前记录总数为2个！   "));
    QCOMPARE(form->statusText(0), QStringLiteral("当前记录: RK20261201001  2026-12-01  华联食品公司"));
    form->moveLast();
    QCOMPARE(form->currentRow(), 1);
    QCOMPARE(form->statusText(0), QStringLiteral("当前记录: RK20261205001  2026-12-05  文兴文具厂"));
    // Navigation stops at the ends: moveNext on the last row and movePrior on the first row leave
    // the row as it was.
    form->moveNext();
    QCOMPARE(form->currentRow(), 1);
    form->movePrior();
    QCOMPARE(form->currentRow(), 0);
    form->movePrior();
    QCOMPARE(form->currentRow(), 0);
    QCOMPARE(form->currentRecord().value(QStringLiteral("供应商")).toString(), QStringLiteral("华联食品公司"));

    // A large table: jumping to the end reads the last window only.
    db_->exec(QStringLiteral("CREATE TABLE 流水(编号 INTEGER PRIMARY KEY, 摘要 TEXT)"));
    // The recursive query creates 5000 rows numbered 1 to 5000, with texts "x1" to "x5000".
    db_->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<5000) "
                             "INSERT INTO 流水 SELECT i, 'x' || i FROM n"));
    setIni(Trade + "Table", QStringLiteral("流水"), QStringLiteral("流水"));
    form->openTableItem(QStringLiteral("流水"));
    // The first rows show at once; the count follows from the event loop.
    QTRY_COMPARE(form->statusText(1), QStringLiteral("当前记录总数为5000个！   "));
    const int before = form->dataModel()->windowFetchCount();
    form->moveLast();
    QCOMPARE(form->currentRow(), 4999);
    QCOMPARE(form->statusText(0), QStringLiteral("当前记录: 5000  x5000"));
    // Jumping from the first rows to row 4999 may read at most two windows and keep at most three
    // in the cache; reading all 5000 rows would exceed this.
    QVERIFY(form->dataModel()->windowFetchCount() - before <= 2);
    QVERIFY(form->dataModel()->cachedWindowCount() <= 3);
}

void TestMainForm::titleClickOrdersTheQuery()
{
    auto form = started(UserRights::all());
    form->openTableItem(QStringLiteral("商品"));
    QTableView* grid = form->DBGrid1();
    // Entry system: a title click changes nothing.
    emit grid->horizontalHeader()->sectionClicked(4);
    QVERIFY(form->dataModel()->order().isEmpty());

    form->enterQuerySystem();
    emit grid->horizontalHeader()->sectionClicked(4); // 单价
    QCOMPARE(form->dataModel()->order(), QStringLiteral("单价"));
    // Ordered by 单价 ascending, the first row is 签字笔.
    QCOMPARE(form->dataModel()->data(form->dataModel()->index(0, 1)).toString(), QStringLiteral("签字笔"));
    // A memo column is not sortable, so the order stays 单价.
    emit grid->horizontalHeader()->sectionClicked(6); // 备注, a memo: no order by it
    QCOMPARE(form->dataModel()->order(), QStringLiteral("单价"));
    for (int c = 0; c < form->dataModel()->columnCount(); ++c)
        QVERIFY(grid->columnWidth(c) <= 100);
    // Floating values in the "#.##" style.
    QCOMPARE(form->dataModel()->data(form->dataModel()->index(0, 4)).toString(), QStringLiteral("2.5"));
}

void TestMainForm::queryResults()
{
    // QueWay 5 is read at startup; the last block of this case depends on it.
    setIni(QStringLiteral("Form"), QStringLiteral("QueWay"), QStringLiteral("5"));
    auto form = started(rights({&UserRights::query}));
    form->openTableItem(QStringLiteral("商品"));
    // runQuery returns true when the database accepts the filter; three rows cost more than 20,
    // and 电水壶 comes first by price descending.
    QVERIFY(form->runQuery(QStringLiteral("单价 > 20"), QStringLiteral("单价 DESC")));
    // After a query the count reads 当前数据库记录总数, whereas navigation and the navigator use 当前记录总数.
    QCOMPARE(form->statusText(1), QStringLiteral("当前数据库记录总数为3个！   "));
    QCOMPARE(form->currentRecord().value(QStringLiteral("名称")).toString(), QStringLiteral("电水壶"));
    QCOMPARE(form->filterText(), QStringLiteral("单价 > 20"));

    // A condition the database refuses: its message, and the rows stay.
    QVERIFY(!form->runQuery(QStringLiteral("no_such_column = 1"), {}));
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("错误   "));
    QCOMPARE(form->dataModel()->rowCount(), 3);
    QCOMPARE(form->filterText(), QStringLiteral("单价 > 20"));

    // QueWay 5 from the settings: the "查询" button shows every record at once.
    act(*form, "tool/查询")->trigger();
    QCOMPARE(form->statusText(1), QStringLiteral("当前数据库记录总数为5个！   "));
    QVERIFY(form->filterText().isEmpty());
}

void TestMainForm::navigatorFilters()
{
    {
        // The options of 类别 are a CRLF-separated list, bound as a parameter so the apostrophes of
        // the second option reach the column unchanged; the block ends the query before the form
        // starts.
        QSqlQuery q = db_->prepare(QStringLiteral("UPDATE 商品b SET %1=? WHERE %2='类别'")
                                       .arg(db_->dialect().ident(QStringLiteral("FSelect")), db_->dialect().ident(QStringLiteral("FName"))));
        q.addBindValue(QStringLiteral("食品\r\nO'Brien's"));
        kesto::Database::run(q);
    }
    // The SQL literal doubles each quote, so the stored 类别 is O'Brien's, matching the second
    // option.
    db_->exec(QStringLiteral("INSERT INTO 商品(编号,名称,类别) VALUES('SP006','茶叶','O''Brien''s')"));
    auto form = started(UserRights::all());
    form->openTableItem(QStringLiteral("商品"));

    // The navigator's root 全部 has one branch per field that has options, here 类别 and 单位; 单位 has
    // four leaves.
    QTreeWidgetItem* root = form->navigatorPanel()->rootItem();
    QCOMPARE(root->text(0), QStringLiteral("全部"));
    QVERIFY(root->isExpanded());
    QCOMPARE(root->childCount(), 2);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("类别"));
    QCOMPARE(root->child(1)->text(0), QStringLiteral("单位"));
    QCOMPARE(root->child(1)->childCount(), 4);

    QTreeWidget* tree = form->navigatorPanel()->TreeView1();
    // The second leaf of 类别 is O'Brien's; the filter built from it must match the one row whose
    // value contains apostrophes.
    emit tree->itemClicked(root->child(0)->child(1), 0);
    QCOMPARE(form->statusText(1), QStringLiteral("当前记录总数为1个！   "));
    QCOMPARE(form->currentRecord().value(QStringLiteral("名称")).toString(), QStringLiteral("茶叶"));
    emit tree->itemClicked(root->child(0)->child(0), 0);
    QCOMPARE(form->statusText(1), QStringLiteral("当前记录总数为2个！   "));
    // A branch removes the filter.
    emit tree->itemClicked(root->child(0), 0);
    QCOMPARE(form->statusText(1), QStringLiteral("当前记录总数为6个！   "));
    QVERIFY(messenger_.shown.isEmpty());

    // "×" closes the navigator and unchecks its item.
    form->navigatorPanel()->closeButton()->click();
    QVERIFY(!act(*form, "视图/导航栏")->isChecked());
    QVERIFY(form->navigatorPanel()->isHidden());
}

void TestMainForm::arrangements()
{
    auto form = started(UserRights::all());
    // The window must be shown and exposed, since the checks below read real widget sizes and
    // visibility.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTableView* grid = form->DBGrid1();

    // Left/right, everything on: navigator (200) above the grid, page area 642 wide.
    QCOMPARE(grid->parentWidget(), form->leftColumn());
    QVERIFY(form->navigatorPanel()->isVisible());
    QCOMPARE(form->navigatorPanel()->height(), 200);
    QCOMPARE(form->rightArea()->width(), 642);

    form->setPageVisible(false);
    form->setNavigatorVisible(false);
    // With both page and navigator off, the right area is hidden and the grid stays in the left
    // column.
    QVERIFY(!form->rightArea()->isVisible());
    QVERIFY(grid->isVisible());
    QCOMPARE(grid->parentWidget(), form->leftColumn());

    // Page off, navigator on: the grid moves to the right area.
    form->setNavigatorVisible(true);
    QCOMPARE(grid->parentWidget(), form->rightArea());
    QVERIFY(!form->pageControl()->isVisible());

    form->setPageVisible(true);
    form->setGridVisible(false);
    QVERIFY(!grid->isVisible());
    // With the grid hidden the navigator takes the freed height; the layout settles in the event
    // loop, so the check retries.
    QTRY_VERIFY(form->navigatorPanel()->height() > 200);

    // Top/bottom: the grid below the page, checked again, 175 high.
    form->setArrangement(1);
    QVERIFY(act(*form, "视图/表格视图")->isChecked());
    QCOMPARE(grid->parentWidget(), form->bottomPanel());
    QVERIFY(grid->isVisible());
    QCOMPARE(form->bottomPanel()->height(), 175);
    QVERIFY(form->pageControl()->isVisible());
    QVERIFY(act(*form, "视图/上下结构")->isChecked());
    QVERIFY(!act(*form, "视图/左右结构")->isChecked());

    // Back to arrangement 0, the grid returns to the left column and the bottom panel is hidden.
    form->setArrangement(0);
    QCOMPARE(grid->parentWidget(), form->leftColumn());
    QVERIFY(!form->bottomPanel()->isVisible());
}

void TestMainForm::layoutWrittenAtClose()
{
    {
        // The scope destroys the form after `close`, which writes the system, table and layout
        // keys into the Form section of the data ini.
        auto form = started(UserRights::all());
        form->openTableItem(QStringLiteral("客户"));
        form->setArrangement(1);
        form->setPageVisible(false);
        form->close();
    }
    const kesto::ConfigFile ini = kesto::Folders::dataIni();
    const QString F = QStringLiteral("Form");
    QCOMPARE(ini.readString(F, QStringLiteral("DBSysName")), Trade);
    QCOMPARE(ini.readString(F, QStringLiteral("TableName")), QStringLiteral("客户"));
    QCOMPARE(ini.readInteger(F, QStringLiteral("layout"), -1), 1);
    // The page was turned off, so PageVisible is 0; the grid stayed on, so GridVisible is 1.
    QCOMPARE(ini.readInteger(F, QStringLiteral("PageVisible"), -1), 0);
    QCOMPARE(ini.readInteger(F, QStringLiteral("GridVisible"), -1), 1);

    // The next window starts with them.
    auto again = started(UserRights::all());
    QVERIFY(act(*again, "视图/上下结构")->isChecked());
    QVERIFY(!act(*again, "视图/页面视图")->isChecked());
    again.reset();

    // No table opened (no system granted): the layout is kept all the same, and the
    // last table stays as it was.
    const kesto::Dialect& d = db_->dialect();
    // A clerk with the Sys right and only a false grant has no system and so no table.
    insertGrants(QStringLiteral("('clerk',%1,%2)")
                  .arg(d.stringLiteral(Staff), d.boolLiteral(false)));
    {
        auto form = started(rights({&UserRights::input, &UserRights::sys}), QStringLiteral("clerk"));
        QVERIFY(form->currentTable().isEmpty());
        form->setArrangement(0);
        form->setPageVisible(true);
        form->setGridVisible(false);
        form->close();
    }
    // Layout keys are written even with no open table, but TableName still holds 客户 from the first
    // session.
    QCOMPARE(ini.readInteger(F, QStringLiteral("layout"), -1), 0);
    QCOMPARE(ini.readInteger(F, QStringLiteral("PageVisible"), -1), 1);
    QCOMPARE(ini.readInteger(F, QStringLiteral("GridVisible"), -1), 0);
    QCOMPARE(ini.readString(F, QStringLiteral("TableName")), QStringLiteral("客户"));
}

// A table may be named like a relation item ("x查询表", "x主从表"): the item it was
// listed as opens it alone.
void TestMainForm::tableNamedLikeARelationItem()
{
    // Each name ends like a relation item but is a real table listed under its own name in the
    // Trade catalogue.
    for (const char* name : {"成绩查询表", "日报主从表"}) {
        const QString table = QString::fromUtf8(name);
        db_->exec(QStringLiteral("CREATE TABLE %1(编号 Varchar(10))").arg(table));
        setIni(Trade + "Table", table, table);
    }
    auto form = started(UserRights::all());
    const QList<QAction*> items = form->menus().menu(QStringLiteral("数据库表"))->actions();
    for (const char* name : {"成绩查询表", "日报主从表"}) {
        const QString table = QString::fromUtf8(name);
        // The item is found by exact text, so a relation item with a similar name is not picked
        // instead.
        const auto it = std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->text() == table; });
        QVERIFY2(it != items.end(), name);
        (*it)->trigger();
        QCOMPARE(form->currentTable(), table);
        QCOMPARE(form->tableKind(), TableKind::Plain);
        // Opening another table and coming back through openTableItem must resolve the name the
        // same way the menu item did.
        form->openTableItem(QStringLiteral("商品"));
        form->openTableItem(table);
        QCOMPARE(form->currentTable(), table);
        QCOMPARE(form->tableKind(), TableKind::Plain);
    }
    // Nothing but the hint of the dictionaries made for the two new tables.
    for (const auto& shown : std::as_const(messenger_.shown))
        QVERIFY2(shown.text.startsWith(QStringLiteral("若需要下拉框")), qPrintable(shown.text));
    // The relation items still open their tables in their kinds.
    form->openTableItem(QStringLiteral("入库单主从表"));
    QCOMPARE(form->currentTable(), QStringLiteral("入库单"));
    QCOMPARE(form->tableKind(), TableKind::MasterDetail);
}

// "系统启动设置" writes Star into the program-folder file; with no NetPath that is the
// file the next start reads.
void TestMainForm::startupSettings()
{
    // `choose` is the option pressed in the dialog, and `star` is the Form/Star value expected in
    // the program ini and the mode expected at the next start.
    struct Case {
        int choose;
        int star;
    } cases[] = {{2, 2}, {0, 0}, {1, 1}};
    for (const Case& c : cases) {
        kesto::TStarForm dialog(kesto::Folders::programIni());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("系统启动设置"));
        QCOMPARE(dialog.findChild<QGroupBox*>()->title(), QStringLiteral("启动选项"));
        QCOMPARE(dialog.option(1)->text(), QStringLiteral("启动时进入录入系统"));
        QCOMPARE(dialog.option(2)->text(), QStringLiteral("启动时进入查询系统"));
        QCOMPARE(dialog.option(0)->text(), QStringLiteral("启动不进入任何系统"));
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("确定"));
        dialog.option(c.choose)->setChecked(true);
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The dialog writes straight to the file on OK; the form started next reads that value.
        QCOMPARE(kesto::Folders::programIni().readInteger(QStringLiteral("Form"), QStringLiteral("Star"), -1), c.star);
        auto form = started(UserRights::all());
        QCOMPARE(int(form->mode()), c.star);
    }
    // The stored choice is shown; with no key nothing is checked, and "确定" writes 0.
    kesto::TStarForm shown(kesto::Folders::programIni());
    QVERIFY(shown.option(1)->isChecked());
    kesto::Folders::programIni().deleteKey(QStringLiteral("Form"), QStringLiteral("Star"));
    kesto::TStarForm none(kesto::Folders::programIni());
    for (int star : {0, 1, 2})
        QVERIFY(!none.option(star)->isChecked());
    none.okButton()->click();
    // OK with no option checked stores 0.
    QCOMPARE(kesto::Folders::programIni().readInteger(QStringLiteral("Form"), QStringLiteral("Star"), -1), 0);
}

void TestMainForm::updateSystemConfig()
{
    const QString Warn = QStringLiteral("警告  ");
    auto form = started(UserRights::all());
    QFile ini(kesto::Folders::programIniPath());
    // Reads the whole program ini file as bytes, so a comparison sees any change to the file.
    auto bytes = [&] {
        ini.open(QIODevice::ReadOnly);
        const QByteArray b = ini.readAll();
        ini.close();
        return b;
    };
    messenger_.shown.clear();
    act(*form, "系统设置/更新系统配置")->trigger();
    // Nothing has been stored in the database yet, so the update is refused with a warning.
    QCOMPARE(messenger_.lastText(), QStringLiteral("数据库中没有保存系统配置，不能更新！   "));
    QCOMPARE(messenger_.lastCaption(), Warn);

    const QByteArray saved = bytes();
    QVERIFY(kesto::SysIniStore::save(*db_, kesto::Folders::programIniPath()).ok);
    // setIni writes the data ini, which here is the program ini file, so the stored copy and the
    // file now differ.
    setIni(QStringLiteral("Form"), QStringLiteral("Changed"), QStringLiteral("1"));
    const QByteArray changed = bytes();
    QVERIFY(changed != saved);

    // Asked first: "no" keeps the file.
    messenger_.answers = {kesto::Messenger::Answer::No};
    act(*form, "系统设置/更新系统配置")->trigger();
    QCOMPARE(messenger_.shown.last().kind, kesto::Messenger::Kind::Question);
    QCOMPARE(bytes(), changed);

    // With Yes the stored copy replaces the file, giving back exactly the saved bytes.
    messenger_.answers = {kesto::Messenger::Answer::Yes};
    act(*form, "系统设置/更新系统配置")->trigger();
    QCOMPARE(messenger_.lastText(), QStringLiteral("更新完毕！  "));
    QCOMPARE(messenger_.lastCaption(), Warn);
    QCOMPARE(bytes(), saved);

    // An empty stored file would wipe every setting: refused without asking.
    execNamed(QStringLiteral("UPDATE SysIni SET FFile=NULL"));
    messenger_.answers = {kesto::Messenger::Answer::Yes};
    const qsizetype before = messenger_.shown.size();
    act(*form, "系统设置/更新系统配置")->trigger();
    QCOMPARE(messenger_.shown.size(), before + 1);
    QCOMPARE(messenger_.lastText(), QStringLiteral("数据库中保存的系统配置是空的，不能更新！   "));
    QCOMPARE(bytes(), saved);
}

// "连接网络数据库" keeps the chosen file as NetPath and ends the session; the layout
// goes to the folder this session worked in, not the one chosen.
void TestMainForm::connectNetworkDatabase()
{
    if (db_->kind() != kesto::DbKind::SQLite)
        QSKIP("a data folder on the network is for the embedded kind");
    // The chosen ini lives in a second temporary folder, separate from the session's data folder.
    QTemporaryDir other;
    const QString chosen = other.path() + QStringLiteral("/sys.ini");
    {
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Form]\r\nSysName=x\r\n");
    }
    const QString oldData = kesto::Folders::dataIniPath();
    auto form = started(UserRights::all());
    form->show();
    QVERIFY(act(*form, "系统设置/连接网络数据库")->isVisible());
    form->setArrangement(1);
    messenger_.shown.clear();
    // The switch stores NetPath in the program ini, shows the restart warning and hides the
    // window. The data ini path then points at the chosen file.
    form->connectNetworkDatabaseTo(chosen);
    QCOMPARE(kesto::Folders::programIni().readString(QStringLiteral("Form"), QStringLiteral("NetPath")), chosen);
    QCOMPARE(messenger_.lastText(), QStringLiteral("需要重新启动本管理系统，设置才能生效。！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    QVERIFY(!form->isVisible());
    QCOMPARE(kesto::Folders::dataIniPath(), chosen);
    // The layout chosen in this session (1) is written into the old data ini; the chosen file gets
    // no layout key.
    QCOMPARE(kesto::ConfigFile(oldData).readInteger(QStringLiteral("Form"), QStringLiteral("layout"), -1), 1);
    QVERIFY(!kesto::ConfigFile(chosen).keyExists(QStringLiteral("Form"), QStringLiteral("layout")));
}

namespace {
// Records the window id the fake entry point was called with; 0 means it was not called.
quintptr calledWith = 0;
void fakeShowDeveForm(quintptr window)
{
    calledWith = window;
}
} // namespace

void TestMainForm::libraryLoader()
{
    if (db_->kind() != kesto::DbKind::SQLite)
        QSKIP("the development platform is for the embedded kind");
    // The temporary folder holds no such library, so `call` fails, shows a message naming
    // libdevra.so and leaves the loader unloaded.
    kesto::LibraryLoader missing(QStringLiteral("devra"), QStringLiteral("ShowDeveForm"), dir_->path());
    QVERIFY(!missing.call(0));
    QCOMPARE(messenger_.lastText(), QStringLiteral("不能加载libdevra.so"));
    QVERIFY(!missing.isLoaded());

    // The platform gets the window's id; afterwards the systems are listed again and
    // no table is open.
    auto form = started(UserRights::all());
    messenger_.shown.clear();
    calledWith = 0;
    // `useEntry` supplies the fake function as the entry point, so the menu item runs without a
    // library file.
    form->devraLoader().useEntry(&fakeShowDeveForm);
    act(*form, "工具/系统开发平台")->trigger();
    QVERIFY(messenger_.shown.isEmpty());
    // The platform receives the window's native id. Afterwards the form closes its table and lists
    // the systems again.
    QCOMPARE(calledWith, quintptr(form->winId()));
    QVERIFY(form->currentTable().isEmpty());
    QVERIFY(!form->dataModel());
    QCOMPARE(itemTexts(form->menus().menu(QStringLiteral("信息系统"))), (QStringList{Trade, Staff}));

    // Not an administrator: nothing happens.
    calledWith = 0;
    // A user with entry rights only; rightsAtStartUp shows this item is not enabled for such a
    // user, and its table stays open.
    auto clerk = started(rights({&UserRights::input}), QStringLiteral("clerk"));
    clerk->devraLoader().useEntry(&fakeShowDeveForm);
    act(*clerk, "工具/系统开发平台")->trigger();
    QCOMPARE(calledWith, quintptr(0));
    QCOMPARE(clerk->currentTable(), QStringLiteral("入库单"));
}

// KESTO_MAINFORM_SHOTS=<folder>: pictures of the window in both modes and both
// arrangements, to look at under a real display server.
void TestMainForm::screenshots()
{
    // Only runs when the variable names an output folder; each picture goes there as a PNG.
    const QString folder = qEnvironmentVariable("KESTO_MAINFORM_SHOTS");
    if (folder.isEmpty())
        QSKIP("KESTO_MAINFORM_SHOTS not set");
    auto form = started(UserRights::all());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const auto shoot = [&](const QString& name) {
        // Each shot first lays the views out again and waits 200 ms, so the grab shows the settled
        // window.
        form->arrangeViews();
        QTest::qWait(200);
        QVERIFY(form->grab().save(folder + "/" + name + ".png"));
    };
    shoot(QStringLiteral("entry-masterdetail"));
    form->openTableItem(QStringLiteral("商品"));
    QTreeWidgetItem* root = form->navigatorPanel()->rootItem();
    root->child(0)->setExpanded(true);
    form->navigatorPanel()->TreeView1()->setCurrentItem(root->child(0)->child(0));
    // Selecting and clicking the first 类别 leaf gives the left/right shots a filtered grid.
    emit form->navigatorPanel()->TreeView1()->itemClicked(root->child(0)->child(0), 0);
    shoot(QStringLiteral("entry-leftright"));
    form->setArrangement(1);
    shoot(QStringLiteral("entry-topbottom"));
    form->enterQuerySystem();
    shoot(QStringLiteral("query-topbottom"));
    form->setArrangement(0);
    form->moveLast();
    shoot(QStringLiteral("query-leftright"));
    QMenu* tables = form->menus().menu(QStringLiteral("数据库表"));
    // The menus are popped up at points mapped from window to screen coordinates, then grabbed as
    // their own windows.
    tables->popup(form->mapToGlobal(QPoint(120, 20)));
    QTest::qWait(200);
    QVERIFY(tables->grab().save(folder + "/menu-tables.png"));
    tables->hide();
    QMenu* file = form->menus().menu(QStringLiteral("文件"));
    file->popup(form->mapToGlobal(QPoint(10, 20)));
    QTest::qWait(200);
    QVERIFY(file->grab().save(folder + "/menu-file.png"));
    file->hide();
}

// Generates `main`, which builds the application object and runs every private slot in declaration
// order. The .moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
