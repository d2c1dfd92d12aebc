/*
 * Qt Test cases that drive the development window TDeveForm and its helper dialogs against a
 * system database built fresh for each test. init gives every test a new temporary folder and a
 * system database initialised there. It also installs a RecordingMessenger as the global
 * Messenger, so message boxes and input prompts are recorded and answered from queued inputs and
 * answers instead of waiting for a user. Many tests build a second SQLite file with
 * makeOtherDatabase and open it through the form. They then check menus, status text, the grid
 * model, and what convertToTemplate writes into the field dictionary of the system database.
 * Commands that open modal dialogs are unblocked by timers that close the active modal widget.
 */
#include "controls/Messenger.h"
#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/config/Installation.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "core/setup/SystemSetup.h"
#include "devplatform/DatabaseKindDialog.h"
#include "devplatform/DevraStandalone.h"
#include "devplatform/DevraAboutBox.h"
#include "devplatform/DictionaryModel.h"
#include "devplatform/TReDBForm.h"
#include "devplatform/TReFieldForm.h"
#include "devplatform/TSetDBForm.h"
#include "core/importing/MdbSource.h"
#include "devplatform/PlatformHelp.h"
#include "devplatform/ServerDialog.h"
#include "devplatform/TDeveForm.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QLibrary>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTableView>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using kesto::Messenger;
using kesto::TDeveForm;

namespace {

// Compared exactly against recorded captions, so the trailing spaces are part of the expected
// value.
const QString Warning = QStringLiteral("警告  ");

// Returns the texts of the given actions in their order, always skipping separators. When
// visibleOnly is set, hidden actions are dropped too, which lets a test tell the menu a user sees
// from the full menu.
QStringList captions(const QList<QAction*>& actions, bool visibleOnly)
{
    QStringList out;
    for (QAction* a : actions)
        if (!a->isSeparator() && (!visibleOnly || a->isVisible()))
            out.append(a->text());
    return out;
}

} // namespace

// Each slot runs between init and cleanup. Data-driven slots have a matching _data slot that
// QtTest calls first to supply their rows.
class TestDeveForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void captionAndMenus();
    void openAnotherSqliteFile();
    void openRefusals();
    void definitionsStayOnTheSystemDatabase();
    void convertToTemplate();
    void convertWithNothingShown();
    void setSystemName();
    void saveSystemConfig();
    void reconnectKeepsTheSystemTable();
    void navigator();
    void createdTableIsIncluded();
    void whichCommandsCloseTheTable();
    void serverDialogChecks_data();
    void serverDialogChecks();
    void databaseKindDefaultsToFile();
    void mdbExportCsv_data();
    void mdbExportCsv();
    void mdbFileThroughTheTools();
    void serverDatabase();
    void libraryExport();
    void standaloneReturnsWhenClosed();
    void screenshots();

private:
    // A second SQLite database with two tables, the first with a long text column.
    QString makeOtherDatabase();

    // Owns the scratch folder holding the system database and the extra files; it is released last
    // in cleanup.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<kesto::Database> db_;
    // Records every message and prompt raised through Messenger; tests queue inputs and answers on
    // it before a command and read shown, lastText and lastCaption afterwards.
    kesto::RecordingMessenger messages_;
};

void TestDeveForm::init()
{
    // The folder must exist and be valid before initSystem creates the system database inside it.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    db_ = kesto::initSystem(dir_->path(), QStringLiteral("admin"), QStringLiteral("secret"));
    // Reassigned so recorded messages, inputs and answers left by an earlier test cannot leak into
    // this one.
    messages_ = kesto::RecordingMessenger();
    Messenger::install(&messages_);
}

// Uninstalls the messenger, then closes the database before its folder is removed; reversing the
// last two would remove the folder while the database is still open.
void TestDeveForm::cleanup()
{
    Messenger::install(nullptr);
    db_.reset();
    dir_.reset();
}

// Creates other.db in the scratch folder. Table 货品 gets four columns and two rows, the first with
// a 60-character text, and table 客户 gets one column and no rows. The path is returned for the form
// to open.
QString TestDeveForm::makeOtherDatabase()
{
    const QString file = dir_->filePath(QStringLiteral("other.db"));
    kesto::ConnectionSettings cs;
    cs.kind = kesto::DbKind::SQLite;
    cs.sqliteFile = file;
    cs.createIfMissing = true;
    cs.sharedFolder = true; // the rollback journal, as files of other programs mostly have
    auto other = kesto::Database::open(cs);
    // The declared types and the size 200 are what convertToTemplate later turns into dictionary
    // types and field sizes.
    other->exec(QStringLiteral("CREATE TABLE 货品(编码 VARCHAR(12), 说明 VARCHAR(200), 单价 FLOAT, 入库 DATE)"));
    other->exec(QStringLiteral("INSERT INTO 货品 VALUES ('A-1', '%1', 9.5, '2007-09-01')")
                    .arg(QString(60, QChar(0x5BBD)))); // a text far wider than 100 pixels
    other->exec(QStringLiteral("INSERT INTO 货品 VALUES ('A-2', '短', 3, '2007-09-02')"));
    other->exec(QStringLiteral("CREATE TABLE 客户(名称 VARCHAR(20))"));
    return file;
}

// The form connects to the system database when constructed. The tables menu exists from the start
// but stays hidden until a database is opened, so the visible and full top-level lists differ by
// exactly that entry.
void TestDeveForm::captionAndMenus()
{
    TDeveForm form;
    QVERIFY(form.connected());
    QCOMPARE(form.windowTitle(), QStringLiteral("开放式星岚信息管理系统开发平台"));
    QCOMPARE(form.captionText(), form.windowTitle());

    QCOMPARE(captions(form.menuBar()->actions(), true),
             QStringList({"文件", "创建数据库表", "设置数据表关联", "其它设置", "帮助"}));
    QCOMPARE(captions(form.menuBar()->actions(), false),
             QStringList({"文件", "创建数据库表", "设置数据表关联", "其它设置", "数据库表", "帮助"}));
    // Expected visible items per menu, in menu order.
    const QList<QPair<QString, QStringList>> items = {
        {"文件", {"打开数据库", "应用系统", "退出"}},
        {"创建数据库表",
         {"新建数据库表结构", "修改数据库表结构", "修改字段附加设置", "设置SQL数据表", "删除或调整数据库表",
          "共用数据库表", "转化成为模板", "复制旧表结构建新表"}},
        {"设置数据表关联", {"主从关联", "引用关联", "汇总关联", "增减关联", "查询关联"}},
        {"其它设置",
         {"设置计算公式", "设置系统名称", "设置自动编号", "设置重名提示", "设置数据库表显示", "删除或调整信息系统",
          "保存系统配置"}},
        {"帮助", {"帮助", "关于"}},
    };
    for (const auto& [menu, expected] : items) {
        QMenu* m = nullptr;
        // Finds the submenu by its caption; QVERIFY2 names the missing menu if none matches.
        for (QAction* a : form.menuBar()->actions())
            if (a->text() == menu)
                m = a->menu();
        QVERIFY2(m, qPrintable(menu));
        QCOMPARE(captions(m->actions(), true), expected);
    }
    // The include-table item exists in the menu but is hidden, which is why it is absent from the
    // visible list above.
    QVERIFY(form.menuItem(QStringLiteral("创建数据库表"), QStringLiteral("纳入数据库表")));
    QVERIFY(!form.menuItem(QStringLiteral("创建数据库表"), QStringLiteral("纳入数据库表"))->isVisible());

    QStringList hints;
    // Navigator buttons are identified by tooltip, in toolbar order.
    for (QAction* a : form.navigator()->actions())
        hints.append(a->toolTip());
    QCOMPARE(hints, QStringList({"开头", "上一个", "下一个", "结尾", "增加", "删除", "修改", "写入", "取消", "刷新"}));
}

void TestDeveForm::openAnotherSqliteFile()
{
    const QString file = makeOtherDatabase();
    // Reads the first 100 bytes, the SQLite header, or returns an empty array if the file cannot
    // be opened.
    const auto header = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.read(100) : QByteArray();
    };
    // Read before the form exists, so any change made by opening the file shows up in the
    // comparison.
    const QByteArray before = header();
    TDeveForm form;
    QVERIFY(form.openDatabaseFile(file));
    // Only looked at: the file keeps its journal mode (bytes 18, 19) and gets no WAL file.
    QCOMPARE(header(), before);
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    QVERIFY(form.tablesMenu()->menuAction()->isVisible());
    QCOMPARE(captions(form.tablesMenu()->actions(), true), QStringList({"货品", "客户"}));
    QCOMPARE(form.displayedTable(), QStringLiteral("货品"));
    QVERIFY(form.showsOtherDatabase());
    // The status line joins the file path and the table name with a backslash.
    QCOMPARE(form.statusText(), file + QStringLiteral("\\货品"));
    QCOMPARE(form.model()->rowCount(), 2);
    // Every column stays at or below 100 pixels even though the first row holds a very wide text.
    for (int c = 0; c < form.model()->columnCount(); ++c)
        QVERIFY(form.grid()->columnWidth(c) <= 100);

    // The tables menu lists tables in file order, so action 1 is 客户.
    form.tablesMenu()->actions()[1]->trigger();
    QCOMPARE(form.displayedTable(), QStringLiteral("客户"));
    QCOMPARE(form.statusText(), file + QStringLiteral("\\客户"));

    // A command of the definition dialogs closes the table first.
    form.closeTable();
    // After closeTable the form has no model and the grid is left without one, rather than keeping
    // a stale model.
    QVERIFY(!form.model());
    QCOMPARE(form.grid()->model(), nullptr);
}

// Three refusals. An unrecognised extension fails silently. A missing .db file fails with the
// open-error warning and leaves the tables menu hidden. A missing .mdb file gives either the same
// error or a message that mdbtools is not installed, depending on MdbSource::available.
void TestDeveForm::openRefusals()
{
    TDeveForm form;
    QVERIFY(!form.openDatabaseFile(dir_->filePath(QStringLiteral("notes.txt"))));
    QVERIFY(messages_.shown.isEmpty()); // ignored without a message
    QVERIFY(!form.openDatabaseFile(dir_->filePath(QStringLiteral("missing.db"))));
    QCOMPARE(messages_.lastText(), QStringLiteral("文件打开出错！  "));
    QCOMPARE(messages_.lastCaption(), Warning);
    QVERIFY(!form.tablesMenu()->menuAction()->isVisible());

    // Cleared so lastText reflects only the .mdb attempt.
    messages_.shown.clear();
    const bool mdbOpened = form.openDatabaseFile(dir_->filePath(QStringLiteral("missing.mdb")));
    QVERIFY(!mdbOpened);
    if (kesto::MdbSource::available())
        QCOMPARE(messages_.lastText(), QStringLiteral("文件打开出错！  "));
    else
        QCOMPARE(messages_.lastText(), QStringLiteral("本机没有安装mdbtools，不能打开ACCESS数据库文件！  "));
}

// Opening another file does not replace the system database. It stays the SQLite file in the data
// folder, holds UserPopedom, and never receives the opened file's tables.
void TestDeveForm::definitionsStayOnTheSystemDatabase()
{
    const QString file = makeOtherDatabase();
    TDeveForm form;
    QVERIFY(form.openDatabaseFile(file));
    QCOMPARE(form.systemDatabase()->settings().sqliteFile,
             kesto::Folders::dataFolder() + kesto::ConnectionSettings::sqliteFileName());
    QVERIFY(form.systemDatabase()->tableExists(QStringLiteral("UserPopedom")));
    QVERIFY(!form.systemDatabase()->tableExists(QStringLiteral("货品")));
}

void TestDeveForm::convertToTemplate()
{
    const QString file = makeOtherDatabase();
    TDeveForm form;
    QVERIFY(form.openDatabaseFile(file));

    // The queued name answers the name prompt, which is recorded as the first message before the
    // success notice.
    messages_.inputs = {QStringLiteral("货品模板")};
    form.convertToTemplate();
    QCOMPARE(messages_.shown[0].caption, QStringLiteral("输入数据库模板名称"));
    QCOMPARE(messages_.shown[0].text, QStringLiteral("数据库模板名称"));
    QCOMPARE(messages_.lastText(), QStringLiteral("转化成功  "));
    QCOMPARE(messages_.lastCaption(), QStringLiteral("提示   "));
    QVERIFY(kesto::Catalogue(kesto::Folders::dataIni(), kesto::Folders::programIni(), *db_)
                .templates()
                .contains(QStringLiteral("货品模板")));
    // One dictionary entry per column, in column order: VARCHAR(200) gives 字符型 with size 200,
    // FLOAT gives 实数型, DATE gives 日期型.
    const QList<kesto::FieldEntry> rows = kesto::FieldDictionary(*db_).entries(QStringLiteral("货品模板"));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1].FName, QStringLiteral("说明"));
    QCOMPARE(rows[1].DType, QStringLiteral("字符型"));
    QCOMPARE(rows[1].FSize, 200);
    QCOMPARE(rows[2].DType, QStringLiteral("实数型"));
    QCOMPARE(rows[3].DType, QStringLiteral("日期型"));

    // Again under the same name: Cancel keeps the old one, OK derives it again.
    db_->exec(QStringLiteral("DELETE FROM 货品模板b WHERE FName = '单价'"));
    messages_.shown.clear();
    messages_.inputs = {QStringLiteral("货品模板")};
    messages_.answers = {Messenger::Answer::Cancel};
    form.convertToTemplate();
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库模板已经存在，是否要重新创建?  "));
    QCOMPARE(messages_.lastCaption(), Warning);
    QCOMPARE(kesto::FieldDictionary(*db_).entries(QStringLiteral("货品模板")).size(), 3);
    messages_.inputs = {QStringLiteral("货品模板")};
    // No answer is queued this time; the template is rebuilt and the count is back to 4.
    form.convertToTemplate();
    QCOMPARE(kesto::FieldDictionary(*db_).entries(QStringLiteral("货品模板")).size(), 4);

    // From a table of the system database itself.
    form.showSystemTable(QStringLiteral("UserPopedom"));
    messages_.inputs = {QStringLiteral("用户模板")};
    form.convertToTemplate();
    QCOMPARE(messages_.lastText(), QStringLiteral("转化成功  "));
    QCOMPARE(kesto::FieldDictionary(*db_).entries(QStringLiteral("用户模板")).size(),
             db_->columns(QStringLiteral("UserPopedom")).size());

    // Under the name of a live table the question names the table; its settings stay
    // unless the user says yes.
    kesto::FieldDictionary dict(*db_);
    // Builds a live 客户 table whose single dictionary entry carries a dropdown style and two
    // choices. That gives the conversion a setting it would overwrite.
    QVERIFY(dict.createDictionary(QStringLiteral("客户")));
    kesto::FieldEntry grade = kesto::FieldEntry::newEntry(0);
    grade.FName = QStringLiteral("等级");
    grade.FStyle = QStringLiteral("单选下拉框");
    grade.FSelect = QStringLiteral("甲\r\n乙");
    dict.writeEntries(QStringLiteral("客户"), {grade});
    QVERIFY(dict.createDataTable(QStringLiteral("客户")));
    form.showSystemTable(QStringLiteral("客户"));
    messages_.inputs = {QStringLiteral("客户")};
    // With no answer queued, the command stops at the question and the entry's choices survive.
    form.convertToTemplate();
    QCOMPARE(messages_.lastText(), kesto::FieldDictionary::replaceTableDictionaryQuestion(QStringLiteral("客户")));
    QCOMPARE(dict.entries(QStringLiteral("客户"))[0].FSelect, QStringLiteral("甲\r\n乙"));
    messages_.inputs = {QStringLiteral("客户")};
    messages_.answers = {Messenger::Answer::Yes};
    form.convertToTemplate();
    QCOMPARE(messages_.lastText(), QStringLiteral("转化成功  "));
    // Answering Yes rebuilds the dictionary from the columns, so the hand-made choice list is
    // gone.
    QVERIFY(dict.entries(QStringLiteral("客户"))[0].FSelect.isEmpty());
}

// With no table displayed the command returns at once. It does not even prompt, so the queued
// input is left unused and nothing is recorded.
void TestDeveForm::convertWithNothingShown()
{
    TDeveForm form;
    messages_.inputs = {QStringLiteral("无")};
    form.convertToTemplate();
    QVERIFY(messages_.shown.isEmpty());
}

void TestDeveForm::setSystemName()
{
    TDeveForm form;
    const QString before = form.windowTitle();
    // No input is queued, so the prompt gets an empty answer; only the prompt itself is recorded.
    form.setSystemName(); // an empty answer ends the command
    QCOMPARE(messages_.shown.size(), 1);
    QCOMPARE(messages_.shown[0].caption, QStringLiteral("输入系统名称"));
    QCOMPARE(messages_.shown[0].text, QStringLiteral("系统名称"));

    messages_.inputs = {QStringLiteral("仓储管理")};
    form.setSystemName();
    QCOMPARE(messages_.lastText(), QStringLiteral("系统名称设置完毕！  "));
    QCOMPARE(messages_.lastCaption(), QStringLiteral("设置完毕置   "));
    // The name is stored as SysName in the form section of the data ini file. captionText follows
    // it, but the window title does not.
    QCOMPARE(kesto::Folders::dataIni().readString(kesto::FormSection, QStringLiteral("SysName")),
             QStringLiteral("仓储管理"));
    QCOMPARE(form.captionText(), QStringLiteral("仓储管理"));
    QCOMPARE(form.windowTitle(), before); // the caption itself stays
}

// After saving, the SysIni table's FFile value equals the program ini file byte for byte.
void TestDeveForm::saveSystemConfig()
{
    TDeveForm form;
    form.saveSystemConfig();
    QCOMPARE(messages_.lastText(), QStringLiteral("保存完毕！  "));
    QCOMPARE(messages_.lastCaption(), Warning);
    QFile ini(kesto::Folders::programIniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT FFile FROM SysIni")).toByteArray(), ini.readAll());
}

// Reconnecting reopens the system database and shows the previously displayed system table again,
// with its model and status line restored.
void TestDeveForm::reconnectKeepsTheSystemTable()
{
    TDeveForm form;
    form.showSystemTable(QStringLiteral("UserPopedom"));
    kesto::Database* before = form.systemDatabase();
    QVERIFY(form.reconnect());
    QVERIFY(form.systemDatabase());
    QVERIFY(form.systemDatabase()->isOpen());
    QCOMPARE(form.displayedTable(), QStringLiteral("UserPopedom"));
    QCOMPARE(form.model()->rowCount(), 1);
    QCOMPARE(form.statusText(), QStringLiteral("UserPopedom"));
    Q_UNUSED(before);

    // Activation does the same.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form, &activate);
    QCOMPARE(form.displayedTable(), QStringLiteral("UserPopedom"));

    // The system database gone: the connection message, and the window closes.
    form.show();
    QVERIFY(QFile::rename(kesto::Folders::dataFolder() + QStringLiteral("SysDB.db"),
                          kesto::Folders::dataFolder() + QStringLiteral("moved.db")));
    QVERIFY(!form.reconnect());
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库连接出错！  "));
    QCOMPARE(messages_.lastCaption(), QStringLiteral("数据库连接出错   "));
    QVERIFY(!form.isVisible());
}

void TestDeveForm::navigator()
{
    const QString file = makeOtherDatabase();
    TDeveForm form;
    QVERIFY(form.openDatabaseFile(file));
    // Triggers every navigator action whose tooltip matches the hint.
    auto press = [&](const QString& hint) {
        for (QAction* a : form.navigator()->actions())
            if (a->toolTip() == hint)
                a->trigger();
    };
    // With two rows the cursor does not wrap. Previous at row 0 stays 0, last moves to 1, next at
    // row 1 stays 1, and first returns to 0.
    QCOMPARE(form.grid()->currentIndex().row(), 0);
    press(QStringLiteral("上一个"));
    QCOMPARE(form.grid()->currentIndex().row(), 0);
    press(QStringLiteral("结尾"));
    QCOMPARE(form.grid()->currentIndex().row(), 1);
    press(QStringLiteral("下一个"));
    QCOMPARE(form.grid()->currentIndex().row(), 1);
    press(QStringLiteral("开头"));
    QCOMPARE(form.grid()->currentIndex().row(), 0);
}

void TestDeveForm::createdTableIsIncluded()
{
    // The dictionary and data table are created directly through FieldDictionary, so the form
    // finds a ready system table to include.
    kesto::FieldDictionary dict(*db_);
    QVERIFY(dict.createDictionary(QStringLiteral("新表")));
    kesto::FieldEntry e = kesto::FieldEntry::newEntry(0);
    e.FName = QStringLiteral("甲");
    dict.writeEntries(QStringLiteral("新表"), {e});
    QVERIFY(dict.createDataTable(QStringLiteral("新表")));

    TDeveForm form;
    // The catalogue dialog is closed the way a user closes it, with nothing chosen.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            w->close();
            closer.stop();
        }
    });
    closer.start();
    form.includeTable(QStringLiteral("新表"));
    // Nothing was included: no success is reported.
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库表“新表”没有纳入任何信息系统！  "));
    QCOMPARE(messages_.lastCaption(), Warning);
    // Even though nothing was included, the table is displayed from the system database rather
    // than from another file.
    QCOMPARE(form.displayedTable(), QStringLiteral("新表"));
    QVERIFY(!form.showsOtherDatabase());
    QCOMPARE(form.statusText(), QStringLiteral("新表"));
}

// Setting the system name and converting to a template keep the displayed table. Modifying a table
// structure closes it before opening its modal dialog, which the single shot closes after 50 ms.
void TestDeveForm::whichCommandsCloseTheTable()
{
    TDeveForm form;
    form.showSystemTable(QStringLiteral("UserPopedom"));
    form.menuItem(QStringLiteral("其它设置"), QStringLiteral("设置系统名称"))->trigger();
    QCOMPARE(form.displayedTable(), QStringLiteral("UserPopedom"));
    form.menuItem(QStringLiteral("创建数据库表"), QStringLiteral("转化成为模板"))->trigger();
    QCOMPARE(form.displayedTable(), QStringLiteral("UserPopedom"));

    QTimer::singleShot(50, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    form.menuItem(QStringLiteral("创建数据库表"), QStringLiteral("修改数据库表结构"))->trigger();
    QVERIFY(form.displayedTable().isEmpty());
    QCOMPARE(form.grid()->model(), nullptr);
}

void TestDeveForm::serverDialogChecks_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("message");
    QTest::newRow("no server") << "" << "db" << "sa" << "请输入服务器名!";
    QTest::newRow("no database") << "host" << "" << "sa" << "请输入数据库名!";
    QTest::newRow("no user") << "host" << "db" << "" << "请输入用户名!";
    QTest::newRow("all there") << "host" << "db" << "sa" << "";
}

void TestDeveForm::serverDialogChecks()
{
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, message);
    kesto::ServerDialog d;
    // The dialog starts with user sa and a hidden password field.
    QCOMPARE(d.userEdit()->text(), QStringLiteral("sa"));
    QCOMPARE(d.passwordEdit()->echoMode(), QLineEdit::Password);
    d.serverEdit()->setText(server);
    d.databaseEdit()->setText(database);
    d.userEdit()->setText(user);
    // confirm either accepts silently or records an Error-kind message captioned 提示 and leaves the
    // dialog rejected.
    d.confirm();
    if (message.isEmpty()) {
        QVERIFY(messages_.shown.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(messages_.lastText(), message);
        QCOMPARE(messages_.lastCaption(), QStringLiteral("提示"));
        QCOMPARE(messages_.shown.last().kind, Messenger::Kind::Error);
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
}

void TestDeveForm::databaseKindDefaultsToFile()
{
    kesto::DatabaseKindDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("选择数据库种类"));
    // The file option is checked by default, and chosen() follows whichever radio button is
    // checked.
    QVERIFY(d.fileOption()->isChecked());
    QCOMPARE(d.chosen(), kesto::DatabaseKindDialog::Kind::File);
    d.serverOption()->setChecked(true);
    QCOMPARE(d.chosen(), kesto::DatabaseKindDialog::Kind::Server);
}

void TestDeveForm::mdbExportCsv_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::newRow("header and values")
        << "\"a\",\"b\"\n1,\"x\"\n" << QList<QVariantList>{{"a", "b"}, {"1", "x"}};
    QTest::newRow("quote, comma and line break inside")
        << "\"他说\"\"好\"\", 然后\n走了\",2\n" << QList<QVariantList>{{"他说\"好\", 然后\n走了", "2"}};
    QTest::newRow("empty unquoted is NULL, empty quoted is text")
        << ",\"\"\n" << QList<QVariantList>{{QVariant(), QString()}};
    QTest::newRow("no final line break") << "1,2" << QList<QVariantList>{{"1", "2"}};
}

void TestDeveForm::mdbExportCsv()
{
    QFETCH(QString, text);
    QFETCH(QList<QVariantList>, rows);
    const QList<QVariantList> parsed = kesto::MdbSource::parseCsv(text);
    QCOMPARE(parsed.size(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(parsed[r].size(), rows[r].size());
        for (int c = 0; c < rows[r].size(); ++c) {
            // Nullness is compared on its own because a null QVariant and an empty string both
            // give an empty toString().
            QCOMPARE(parsed[r][c].isNull(), rows[r][c].isNull());
            QCOMPARE(parsed[r][c].toString(), rows[r][c].toString());
        }
    }
}

// Stand-ins for the three mdbtools programs, printing what they print for a file with
// one table, so the copy into the scratch database is seen end to end.
void TestDeveForm::mdbFileThroughTheTools()
{
    // Three shell scripts named after the mdbtools programs go into bin, which is put in front of
    // PATH so the form's MdbSource runs them instead of any installed tools.
    const QString bin = dir_->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    // The scripts print one table name, a schema with INTEGER, varchar and DateTime columns, and
    // CSV rows. The first row has a quoted name with a comma and doubled quotes; the second row
    // has two empty fields.
    const QList<QPair<QString, QString>> tools = {
        {"mdb-tables", "printf '%s\\n' '往来单位'\n"},
        {"mdb-schema", "cat <<'END'\n-- ----------------------------------------------------------\n"
                       "-- MDB Tools - A library for reading MS Access database files\n\n"
                       "CREATE TABLE `往来单位`\n (\n\t`编号`\t\t\tINTEGER, \n\t`名称`\t\t\tvarchar, \n"
                       "\t`建档`\t\t\tDateTime\n);\n\nEND\n"},
        {"mdb-export", "cat <<'END'\n编号,名称,建档\n1,\"东方, \"\"新\"\"\",2007-09-01 00:00:00\n2,,\nEND\n"},
    };
    for (const auto& [name, body] : tools) {
        QFile f(bin + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body.toUtf8());
        f.close();
        // Without the owner execute bit the scripts could not be run.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // PATH entries are joined with a colon, the Unix separator, matching the /bin/sh scripts.
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
    const QString file = dir_->filePath(QStringLiteral("old.mdb"));
    // An empty file only gives the path a .mdb extension and makes it exist; its content is never
    // read, only the scripts' output.
    QFile(file).open(QIODevice::WriteOnly);

    TDeveForm form;
    const bool opened = form.openDatabaseFile(file);
    // PATH is restored before any check, so a failing QVERIFY, which returns from the test, cannot
    // leave the environment changed.
    qputenv("PATH", path);
    QVERIFY(opened);
    QCOMPARE(form.displayedTable(), QStringLiteral("往来单位"));
    QCOMPARE(form.statusText(), file + QStringLiteral("\\往来单位"));
    QCOMPARE(form.model()->rowCount(), 2);
    // The CSV field keeps its comma and a single pair of quotes, and the empty unquoted field
    // arrives as null.
    QCOMPARE(form.model()->values(0).at(1).toString(), QStringLiteral("东方, \"新\""));
    QVERIFY(form.model()->values(1).at(1).isNull());

    messages_.inputs = {QStringLiteral("单位")};
    // The template follows the imported schema: INTEGER gives 整数型 and DateTime gives 日期时间型.
    form.convertToTemplate();
    QCOMPARE(messages_.lastText(), QStringLiteral("转化成功  "));
    const QList<kesto::FieldEntry> rows = kesto::FieldDictionary(*db_).entries(QStringLiteral("单位"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].DType, QStringLiteral("整数型"));
    QCOMPARE(rows[2].DType, QStringLiteral("日期时间型"));
}

void TestDeveForm::serverDatabase()
{
    TDeveForm form;
    // Port 1 on the local host refuses the connection, so the open-error warning can be checked
    // without any server.
    kesto::ConnectionSettings nowhere;
    nowhere.kind = kesto::DbKind::PostgreSQL;
    nowhere.host = QStringLiteral("127.0.0.1:1");
    nowhere.databaseName = QStringLiteral("none");
    nowhere.userName = QStringLiteral("sa");
    QVERIFY(!form.openServerDatabase(nowhere));
    QCOMPARE(messages_.lastText(), QStringLiteral("文件打开出错！  "));
    QCOMPARE(messages_.lastCaption(), Warning);

    // The rest needs a reachable PostgreSQL server named by environment variables and is skipped
    // otherwise.
    const QString host = qEnvironmentVariable("KESTO_TEST_PG_HOST");
    if (host.isEmpty())
        QSKIP("no PostgreSQL server configured (KESTO_TEST_PG_HOST)");
    kesto::ConnectionSettings cs;
    cs.kind = kesto::DbKind::PostgreSQL;
    cs.host = host;
    cs.databaseName = qEnvironmentVariable("KESTO_TEST_PG_DB", QStringLiteral("kesto_test"));
    cs.userName = qEnvironmentVariable("KESTO_TEST_PG_USER", QStringLiteral("postgres"));
    cs.password = qEnvironmentVariable("KESTO_TEST_PG_PASSWORD");
    // The process id in the table name keeps concurrent runs on the same server apart.
    const QString table = QStringLiteral("devra_%1").arg(QCoreApplication::applicationPid());
    auto server = kesto::Database::open(cs);
    server->exec(QStringLiteral("CREATE TABLE %1 (code VARCHAR(8), amount INTEGER)").arg(table));
    server->exec(QStringLiteral("INSERT INTO %1 VALUES ('x', 3)").arg(table));

    // Results are gathered first and asserted only after the table is dropped, so a failing check
    // cannot leave the table behind.
    const bool opened = form.openServerDatabase(cs);
    const QStringList menu = captions(form.tablesMenu()->actions(), true);
    if (opened && menu.contains(table))
        form.showOtherTable(table);
    messages_.inputs = {QStringLiteral("服务器模板")};
    form.convertToTemplate();
    form.closeTable();
    server->exec(QStringLiteral("DROP TABLE %1").arg(table));

    QVERIFY(opened);
    QVERIFY(menu.contains(table));
    QCOMPARE(messages_.lastText(), QStringLiteral("转化成功  "));
    // VARCHAR(8) yields size 8 and INTEGER yields 整数型.
    const QList<kesto::FieldEntry> rows = kesto::FieldDictionary(*db_).entries(QStringLiteral("服务器模板"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].FSize, 8);
    QCOMPARE(rows[1].DType, QStringLiteral("整数型"));
}

void TestDeveForm::libraryExport()
{
    // The library is expected next to the test binary. The checks are that it exports
    // ShowDeveForm, that Installation::programFile is kesto in the same folder, and that the help
    // file exists.
    QLibrary lib(QCoreApplication::applicationDirPath() + QStringLiteral("/libdevra.so"));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    using Show = void (*)(quintptr);
    QVERIFY(reinterpret_cast<Show>(lib.resolve("ShowDeveForm")));
    QCOMPARE(QFileInfo(kesto::Installation::programFile()).absolutePath(),
             QFileInfo(lib.fileName()).absolutePath());
    QCOMPARE(QFileInfo(kesto::Installation::programFile()).fileName(), QStringLiteral("kesto"));
    QVERIFY(QFileInfo::exists(kesto::PlatformHelp::helpFile())); // shipped beside the library
}

void TestDeveForm::standaloneReturnsWhenClosed()
{
    QString shownTitle;
    // runDevraStandalone blocks while its window is modal; the single shot records that window's
    // title and closes it so the call can return 0.
    QTimer::singleShot(50, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shownTitle = w->windowTitle();
            w->close();
        }
    });
    QCOMPARE(kesto::runDevraStandalone(), 0);
    QCOMPARE(shownTitle, QStringLiteral("开放式星岚信息管理系统开发平台"));

    // Without a system database nothing is shown and the status says so.
    QVERIFY(QFile::rename(kesto::Folders::dataFolder() + QStringLiteral("SysDB.db"),
                          kesto::Folders::dataFolder() + QStringLiteral("moved.db")));
    QCOMPARE(kesto::runDevraStandalone(), 1);
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库连接出错！  "));
}

// KESTO_SHOT_DIR=<folder>: pictures of the platform window and the designer, to look at.
void TestDeveForm::screenshots()
{
    // Produces image files only when the environment variable names a folder; otherwise the test
    // is skipped.
    const QString folder = qEnvironmentVariable("KESTO_SHOT_DIR");
    if (folder.isEmpty())
        QSKIP("KESTO_SHOT_DIR not set");
    // Shows the widget, waits until it is exposed and another 200 ms for painting, then saves a
    // grab of it under the given name.
    auto save = [&](QWidget& w, const QString& name) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(200);
        QVERIFY(w.grab().save(folder + QLatin1Char('/') + name));
    };

    TDeveForm form;
    QVERIFY(form.openDatabaseFile(makeOtherDatabase()));
    save(form, QStringLiteral("deveform.png"));
    for (QAction* a : form.menuBar()->actions()) {
        // Only the create-table menu is popped up and captured.
        if (a->text() != QStringLiteral("创建数据库表"))
            continue;
        a->menu()->popup(form.mapToGlobal(QPoint(60, 20)));
        QTest::qWait(200);
        QVERIFY(a->menu()->grab().save(folder + QStringLiteral("/deveform-menu.png")));
        a->menu()->hide();
    }
    form.hide();

    kesto::TSetDBForm designer(*db_);
    messages_.inputs = {QStringLiteral("客户")};
    // newTemplate takes the queued name. The three rows are filled through the model by column
    // index and appendRow adds each new row.
    designer.newTemplate();
    kesto::DictionaryModel* m = designer.model();
    m->setData(m->index(0, 1), QStringLiteral("编号"));
    m->setData(m->index(0, 7), QStringLiteral("是"));
    designer.appendRow();
    m->setData(m->index(1, 1), QStringLiteral("名称"));
    m->setData(m->index(1, 3), QStringLiteral("40"));
    designer.appendRow();
    m->setData(m->index(2, 1), QStringLiteral("类别"));
    m->setData(m->index(2, 5), QStringLiteral("单选下拉框"));
    // Selecting row 2, column 6 is what makes the choice editor apply to the dropdown row before
    // its options are typed.
    designer.setCurrentCell(2, 6);
    designer.choiceEditor()->setPlainText(QStringLiteral("批发\n零售\n代销"));
    save(designer, QStringLiteral("setdbform.png"));
    designer.confirm();
    // Confirming the design and adding 客户 to a system gives the next two forms a system and a
    // table to choose from.
    kesto::Catalogue(kesto::Folders::dataIni(), kesto::Folders::programIni(), *db_)
        .addTableToSystem(QStringLiteral("客户"), QStringLiteral("销售"), true);

    kesto::TReDBForm columns(*db_);
    columns.systemBox()->setCurrentIndex(0);
    columns.tableBox()->setCurrentIndex(0);
    save(columns, QStringLiteral("redbform.png"));

    kesto::TReFieldForm settings(*db_);
    settings.systemBox()->setCurrentIndex(0);
    settings.tableBox()->setCurrentIndex(0);
    settings.setCurrentRow(2);
    save(settings, QStringLiteral("refieldform.png"));

    kesto::DevraAboutBox about(form.captionText());
    save(about, QStringLiteral("about.png"));
    kesto::ServerDialog server;
    save(server, QStringLiteral("serverdialog.png"));
    kesto::DatabaseKindDialog kind;
    save(kind, QStringLiteral("kinddialog.png"));
}

// QTEST_MAIN supplies the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDeveForm)
#include "tst_deveform.moc"
