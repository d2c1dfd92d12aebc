// The demo's sample files imported into its tables, through the three dialogs, the
// main window's "导入" commands and kesto --import.

#include "core/setup/DemoImportSamples.h"
#include "core/workspace/TableFields.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/importing/MainFormImport.h"
#include "runtime/importing/MappingGrid.h"
#include "runtime/importing/TLoadDataForm.h"
#include "runtime/importing/TLoadExcelForm.h"
#include "runtime/importing/TLoadTextForm.h"
#include "runtime/shell/MainMenus.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>

#include "support/KestoProcess.h"
#include "support/MainFormSession.h"

using namespace kesto;
using namespace kesto::test;
using Answer = Messenger::Answer;

// Each test runs inside a session opened by init and closed by cleanup; form_, db_, dir_,
// messenger_ and editing_ are used here but not declared in this class.
class TestImportDemo : public QObject, protected test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void dialogsImportTheSamples();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void textDialogsOfferNoPictureOrFileField();
    void aRecordBeingTypedIsWrittenBeforeTheImport_data();
    void aRecordBeingTypedIsWrittenBeforeTheImport();
    void commandLineImportsTheSamples();
    void screenshots();

private:
    // Sample files sit in ImportSamplesFolder under the session folder dir_.
    QString sample(const QString& name) const
    {
        return dir_->path() + QLatin1Char('/') + QString::fromUtf8(ImportSamplesFolder) + QLatin1Char('/') + name;
    }
    // Builds the import target for a table of the named system, with its fields loaded from the
    // program ini and the data ini path passed alongside.
    ImportTarget target(const QString& system, const QString& table) const
    {
        return {db_.get(), system, table, loadTableFields(*db_, Folders::programIni(), table).fields,
                Folders::dataIniPath()};
    }
    QString stored(const QString& sql) const { return db_->scalar(sql).toString(); }
    // A copy of a sample cut to half its length.
    QString truncated(const QString& name) const
    {
        QFile in(sample(name));
        if (!in.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = in.readAll();
        const QString path = dir_->filePath(QStringLiteral("cut-") + name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        // Integer division rounds down, e.g. 1001 bytes give a 500-byte copy; either failed open
        // returns an empty path, which the caller checks with QVERIFY.
        out.write(bytes.left(bytes.size() / 2));
        return path;
    }
    TLoadExcelForm* openWorkbook(TLoadExcelForm& form);
    void openText(TLoadTextForm& form);

    const QString trade_ = QStringLiteral("进销存管理");
    const QString staff_ = QStringLiteral("人事管理");
};

void TestImportDemo::init()
{
    startSession();
    new MainFormImport(*form_);
}

void TestImportDemo::cleanup()
{
    endSession();
}

// The column count is set before openFile and the row range after it; returns null when opening or
// matching fails, so callers can wrap the call in QVERIFY.
TLoadExcelForm* TestImportDemo::openWorkbook(TLoadExcelForm& form)
{
    form.columnCountBox()->setText(QStringLiteral("7"));
    if (!form.openFile(sample(QStringLiteral("商品.xlsx"))))
        return nullptr;
    // Row 1 names the columns; rows 2 to 4 are the goods.
    form.startBox()->setText(QStringLiteral("2"));
    form.endBox()->setText(QStringLiteral("4"));
    return form.setMatching() ? &form : nullptr;
}

// Here the file is opened before the count and range are set; a failed QVERIFY leaves only this
// helper, and the calling test carries on.
void TestImportDemo::openText(TLoadTextForm& form)
{
    QVERIFY(form.openFile(sample(QStringLiteral("员工.txt"))));
    form.columnCountBox()->setText(QStringLiteral("6"));
    form.startBox()->setText(QStringLiteral("2"));
    form.endBox()->setText(QStringLiteral("4"));
    QVERIFY(form.match());
}

// Each block imports one sample through one dialog and then checks the stored values; the scopes
// ensure each form is destroyed before the next one is built.
void TestImportDemo::dialogsImportTheSamples()
{
    {
        TLoadDataForm form(target(trade_, QStringLiteral("客户")));
        QVERIFY(form.openFile(TLoadDataForm::SourceKind::Dbase, sample(QStringLiteral("客户.dbf"))));
        QCOMPARE(form.statusText(0), QStringLiteral("打开的数据库的记录总数为：3"));
        form.autoMatch();
        // autoMatch pairs all six columns on its own, with no choices made by hand.
        QCOMPARE(form.mappingGrid()->mapping().size(), 6);
        QCOMPARE(form.importRows(), 3);
        QCOMPARE(messenger_.lastCaption(), QStringLiteral("导入完毕  "));
        QCOMPARE(stored(QStringLiteral("SELECT 地址 FROM 客户 WHERE 编号='KH102'")),
                 QStringLiteral("广州市天河区体育西路 8 号"));
        // The memo keeps its CR LF line break exactly as it was read from the database file.
        QCOMPARE(stored(QStringLiteral("SELECT 备注 FROM 客户 WHERE 编号='KH101'")),
                 QStringLiteral("老客户，月结。\r\n发票寄财务部。"));
    }
    {
        TLoadExcelForm form(target(trade_, QStringLiteral("商品")));
        QVERIFY(openWorkbook(form));
        // Queues two Yes answers for the questions the messenger is asked during the import.
        messenger_.answers = {Answer::Yes, Answer::Yes};
        // Maps each of the seven workbook columns to the field at the same position.
        for (int column = 0; column < 7; ++column)
            QVERIFY(form.mappingGrid()->choose(column, column));
        QCOMPARE(form.importRows(), 3);
        QCOMPARE(stored(QStringLiteral("SELECT 名称 FROM 商品 WHERE 编号='SP101'")), QStringLiteral("酱油"));
        // Adding the two fields checks both numeric columns in one comparison.
        QCOMPARE(db_->scalar(QStringLiteral("SELECT 单价 + 库存数量 FROM 商品 WHERE 编号='SP101'")).toDouble(), 76.5);
        QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 商品")).toInt(), 8);
    }
    {
        TLoadTextForm form(target(staff_, QStringLiteral("员工")));
        openText(form);
        messenger_.answers = {Answer::Yes, Answer::Yes};
        // 工号 姓名 性别 部门 出生日期 工资: 工资 is the eighth field offered.
        for (auto [column, entry] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 7}})
            QVERIFY(form.mappingGrid()->choose(column, entry));
        QCOMPARE(form.importRows(), 3);
        // One concatenated query checks four fields; the CAST drops any fraction from 工资, so the
        // text ends in 5800.
        QCOMPARE(stored(QStringLiteral("SELECT 姓名 || '/' || 部门 || '/' || 出生日期 || '/' || CAST(工资 AS INTEGER) FROM 员工 WHERE 工号='E102'")),
                 QStringLiteral("钱敏/行政部/1995-08-09/5800"));
    }
}

void TestImportDemo::badFilesAreRefused_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // The message starts so; the reader's own words and the file's name follow.
    QTest::newRow("database file cut short") << "database" << "客户.dbf" << "文件打开出错！  ";
    QTest::newRow("workbook cut short") << "workbook" << "商品.xlsx" << "文件打开出错！";
    QTest::newRow("text file missing") << "text" << "" << "文件打开出错！";
}

void TestImportDemo::badFilesAreRefused()
{
    QFETCH(QString, dialog);
    QFETCH(QString, file);
    QFETCH(QString, message);
    // An empty file name selects a path in dir_ that no file is ever written to; otherwise a
    // half-length copy of the sample is used.
    const QString path = file.isEmpty() ? dir_->filePath(QStringLiteral("none.txt")) : truncated(file);
    QVERIFY(!path.isEmpty());
    // Every dialog here targets 客户, including the workbook and text ones, so this one count covers
    // all three rows.
    const QString before = stored(QStringLiteral("SELECT COUNT(*) FROM 客户"));
    bool opened = true;
    if (dialog == QLatin1String("database")) {
        TLoadDataForm form(target(trade_, QStringLiteral("客户")));
        opened = form.openFile(TLoadDataForm::SourceKind::Dbase, path);
        // Each dialog shows the failure in its own way: no rows imported, matching refused, or an
        // empty preview.
        QCOMPARE(form.importRows(), 0);
    } else if (dialog == QLatin1String("workbook")) {
        TLoadExcelForm form(target(trade_, QStringLiteral("客户")));
        opened = form.openFile(path);
        QVERIFY(!form.setMatching());
    } else {
        TLoadTextForm form(target(trade_, QStringLiteral("客户")));
        opened = form.openFile(path);
        QVERIFY(form.previewText()->toPlainText().isEmpty());
    }
    QVERIFY(!opened);
    // Any message shown so far may match, not only the last one; trimmed() drops the trailing
    // spaces of the first row's expected text.
    QVERIFY2(std::any_of(messenger_.shown.cbegin(), messenger_.shown.cend(),
                         [&](const RecordingMessenger::Shown& s) { return s.text.startsWith(message.trimmed()); }),
             qPrintable(messenger_.lastText()));
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM 客户")), before);
}

void TestImportDemo::textDialogsOfferNoPictureOrFileField()
{
    // 员工 has a picture (照片) and a file (附件) field: a piece of text can fill neither.
    const ImportTarget staff = target(staff_, QStringLiteral("员工"));
    const QStringList all = staff.fields.aliases;
    QStringList textual = all;
    textual.removeAll(QStringLiteral("照片"));
    textual.removeAll(QStringLiteral("附件"));
    // Shows that both fields are among the aliases, so the offered lists below differ by exactly
    // those two.
    QCOMPARE(textual.size(), all.size() - 2);
    TLoadDataForm database(staff);
    TLoadTextForm text(staff);
    TLoadExcelForm workbook(staff);
    // The database dialog offers every field, while the text and workbook dialogs leave out the
    // picture and file fields.
    QCOMPARE(database.mappingGrid()->offeredNames(), all);
    QCOMPARE(text.mappingGrid()->offeredNames(), textual);
    QCOMPARE(workbook.mappingGrid()->offeredNames(), textual);

    // The position cell counts in the list offered; the import writes the table's field.
    openText(text);
    QVERIFY(text.mappingGrid()->choose(0, 0));
    // The entry index is a position in the shorter text list, not in the table's full field list.
    QVERIFY(text.mappingGrid()->choose(1, int(textual.indexOf(QStringLiteral("简历")))));
    // Column 2 of the grid shows the 1-based position in the offered list, so index i shows i+1.
    QCOMPARE(text.mappingGrid()->item(1, 2)->text(), QString::number(textual.indexOf(QStringLiteral("简历")) + 1));
    // The stored mapping uses indexes into the full field list, so 简历 maps to its position in all,
    // which may differ from its position in textual.
    QCOMPARE(text.mappingGrid()->mapping(),
             (ImportMapping{{0, int(all.indexOf(QStringLiteral("工号")))}, {1, int(all.indexOf(QStringLiteral("简历")))}}));
    QCOMPARE(text.importRows(), 3);
    // Column 1 of the text file lands in 简历, so for E103 it holds the name 孙浩.
    QCOMPARE(stored(QStringLiteral("SELECT 简历 FROM 员工 WHERE 工号='E103'")), QStringLiteral("孙浩"));
}

void TestImportDemo::aRecordBeingTypedIsWrittenBeforeTheImport_data()
{
    QTest::addColumn<QString>("wage");
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("record written, then the dialog") << "5000" << true << 4;
    QTest::newRow("record refused, no dialog, typing kept") << "abc" << false << 3;
}

void TestImportDemo::aRecordBeingTypedIsWrittenBeforeTheImport()
{
    QFETCH(QString, wage);
    QFETCH(bool, dialogShown);
    QFETCH(int, rowsAfter);
    // Starts a new 员工 record and types into it, so the import command fires while the record is
    // still in Append state.
    form_->openTableItem(QStringLiteral("员工"));
    form_->enterEntrySystem();
    form_->menus().action(QStringLiteral("tool/增加"))->trigger();
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Append);
    const TableFields& f = form_->fields();
    editing_->page()->setValue(f.indexOf(QStringLiteral("工号")), QStringLiteral("E009"));
    editing_->page()->setValue(f.indexOf(QStringLiteral("姓名")), QStringLiteral("周新"));
    editing_->page()->setValue(f.indexOf(QStringLiteral("工资")), wage);

    // trigger() does not return while the modal dialog is open, so a 20 ms timer looks for the
    // TLoadTextForm, records the row count at that moment and rejects the dialog.
    bool shown = false;
    int rowsWhenShown = -1;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<TLoadTextForm*>(QApplication::activeModalWidget())) {
            shown = true;
            rowsWhenShown = db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 员工")).toInt();
            dialog->reject();
        }
    });
    closer.start(20);
    QAction* command = form_->menus().action(QStringLiteral("文件/导入/导入文本文件"));
    QVERIFY(command->isEnabled());
    command->trigger();
    closer.stop();
    QCOMPARE(shown, dialogShown);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 员工")).toInt(), rowsAfter);
    // With a valid wage the record is saved before the dialog opens, so the count seen then
    // already includes it and the editor returns to Browse; with abc no dialog appears and the
    // typed values stay in Append.
    if (dialogShown) {
        QCOMPARE(rowsWhenShown, rowsAfter);
        QCOMPARE(editing_->editor()->state(), RecordEditor::State::Browse);
    } else {
        QCOMPARE(editing_->editor()->state(), RecordEditor::State::Append);
        QCOMPARE(editing_->page()->value(f.indexOf(QStringLiteral("姓名"))).toString(), QStringLiteral("周新"));
    }
}

void TestImportDemo::commandLineImportsTheSamples()
{
    // A demo made by the program itself, so its samples are the ones a user finds.
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    // The password is passed on standard input for the admin user boss.
    const KestoRun made = runKesto({"--demo", demo, "--admin", "boss"}, "pw\n");
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    const QString samples = demo + QLatin1Char('/') + QString::fromUtf8(ImportSamplesFolder) + QLatin1Char('/');
    const struct {
        const char* file;
        const char* table;
        const char* check;
        const char* expected;
    } cases[] = {
        {"客户.dbf", "客户", "SELECT 备注 FROM 客户 WHERE 编号='KH103'", "代理华中地区。"},
        {"商品.xlsx", "商品", "SELECT 单价 FROM 商品 WHERE 编号='SP103'", "129"},
        {"入库单.csv", "入库单", "SELECT 日期 || '/' || 供应商 FROM 入库单 WHERE 单号='RK20261216001'",
         "2026-12-16/文兴文具厂，第二仓库"},
    };
    std::unique_ptr<Database> db;
    for (const auto& c : cases) {
        const QString table = QString::fromUtf8(c.table);
        const KestoRun r = runKesto({"--import", samples + QString::fromUtf8(c.file), "--table", table, "--home", demo, "--user", "boss"}, "pw\n");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The CSV sample holds two data rows; the other two samples hold three.
        const int rows = QString::fromUtf8(c.file).endsWith(QLatin1String(".csv")) ? 2 : 3;
        QCOMPARE(r.out.trimmed(), QStringLiteral("kesto: %1 rows imported into %2").arg(rows).arg(table));
    }
    // Only after all child runs is the new demo's database opened, by pointing Folders at it.
    Folders::setProgramFolder(demo);
    db = connectSystemDatabase();
    for (const auto& c : cases)
        QCOMPARE(db->scalar(QString::fromUtf8(c.check)).toString(), QString::fromUtf8(c.expected));
    const qint64 customers = db->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户")).toLongLong();
    // The connection is closed before the next child run and opened again after it.
    db.reset();

    // A file cut short is refused with a message; nothing is written.
    QFile whole(samples + QStringLiteral("客户.dbf"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(dir.filePath(QStringLiteral("cut.dbf")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // Only the first 200 bytes of the sample are kept.
    cut.write(whole.readAll().left(200));
    cut.close();
    const KestoRun bad = runKesto({"--import", cut.fileName(), "--table", "客户", "--home", demo, "--user", "boss"}, "pw\n");
    QCOMPARE(bad.exitCode, 1);
    QVERIFY(bad.out.isEmpty());
    QVERIFY(!bad.err.trimmed().isEmpty());
    db = connectSystemDatabase();
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户")).toLongLong(), customers);
    db.reset();
    // Points Folders back at the session folder used by the other tests.
    Folders::setProgramFolder(dir_->path());
}

void TestImportDemo::screenshots()
{
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("KESTO_SCREENSHOT_DIR not set");
    // Shows the widget, waits until it is exposed and then 200 ms more, and saves its grab as
    // name.png in the output folder.
    const auto shoot = [&](QWidget& w, const QString& name) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(200);
        QVERIFY(w.grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    {
        TLoadDataForm form(target(trade_, QStringLiteral("客户")));
        shoot(form, QStringLiteral("import-database-empty"));
        QVERIFY(form.openFile(TLoadDataForm::SourceKind::Dbase, sample(QStringLiteral("客户.dbf"))));
        form.autoMatch();
        shoot(form, QStringLiteral("import-database"));
    }
    {
        TLoadTextForm form(target(staff_, QStringLiteral("员工")));
        openText(form);
        messenger_.answers = {Answer::Yes};
        QVERIFY(form.mappingGrid()->choose(0, 0));
        QVERIFY(form.mappingGrid()->choose(1, 1));
        QVERIFY(form.mappingGrid()->choose(4, 4));
        shoot(form, QStringLiteral("import-text"));
        // Emitting cellClicked on row 2, column 1 sets up the state captured in the shot named for
        // the dropdown.
        emit form.mappingGrid()->cellClicked(2, 1);
        shoot(form, QStringLiteral("import-text-dropdown"));
    }
    {
        TLoadExcelForm form(target(trade_, QStringLiteral("商品")));
        QVERIFY(openWorkbook(form));
        messenger_.answers = {Answer::Yes};
        QVERIFY(form.mappingGrid()->choose(0, 0));
        QVERIFY(form.mappingGrid()->choose(1, 1));
        QVERIFY(form.mappingGrid()->choose(4, 4));
        shoot(form, QStringLiteral("import-workbook"));
    }
}

QTEST_MAIN(TestImportDemo)
#include "tst_importdemo.moc"
