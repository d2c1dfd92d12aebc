/*
 * Tests the command-line front end of the exchange actions in two ways. The data-driven parse rows
 * check how CommandLine::parse turns an argument list into an action with its table, format, file
 * and logon user, or into an Error whose text names the problem, and usage is checked to mention
 * every option. exportBackupAndRestoreRuns then drives the built program through runKesto on a
 * demo home it creates first. Its steps share one temporary folder and must run in order: the
 * restore reads the copy an earlier backup wrote, and undoes an ini change made just before it.
 */
#include "core/exchange/ZipParts.h"
#include "runtime/shell/CommandLine.h"
#include "support/KestoProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using kesto::CommandLine;
using Action = CommandLine::Action;

class TestExchangeCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the arguments and what parse must yield; success rows leave errorPart empty
    // and error rows leave table, format and file empty.
    void parse_data();
    void parse();
    void usageNamesTheActions();
    void exportBackupAndRestoreRuns();
};

void TestExchangeCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("errorPart");
    // The lambda defaults every trailing column to empty so a row names only what it checks; the
    // action goes in as an int to fit the int column, and parse casts back the same way.
    auto row = [](const char* name, QStringList args, Action a, QString table = {}, QString format = {},
                  QString file = {}, QString error = {}) {
        QTest::newRow(name) << args << int(a) << table << format << file << error;
    };
    const QString F = QStringLiteral("/tmp/out.xlsx");
    // Options may come in any order and in both the "--opt value" and "--opt=value" spellings, as
    // the next row shows.
    row("export xlsx", {"--export", "商品", "--xlsx", F, "--user", "u"}, Action::Export, "商品", "xlsx", F);
    row("export csv with home", {"--home", "/h", "--csv=" + F, "--user=u", "--export=商品"}, Action::Export, "商品", "csv", F);
    row("export docx", {"--export", "商品", "--docx", F, "--user", "u"}, Action::Export, "商品", "docx", F);
    // --csv-raw still reports the format "csv"; the difference shows only in exactCsv, which parse
    // checks against whether the arguments contain --csv-raw.
    row("export exact csv", {"--export", "商品", "--csv-raw", F, "--user", "u"}, Action::Export, "商品", "csv", F);
    row("backup", {"--backup", "--user", "u"}, Action::Backup);
    // --to fills the same file field that the export and restore rows fill.
    row("backup to", {"--backup", "--to", F, "--user", "u"}, Action::Backup, {}, {}, F);
    row("restore", {"--restore", F, "--user", "u"}, Action::Restore, {}, {}, F);
    // An error row passes when errorPart is a substring of the error text, so the rows name only
    // the telling part of each message.
    row("export without user", {"--export", "商品", "--csv", F}, Action::Error, {}, {}, {}, "--export needs --user NAME");
    row("backup without user", {"--backup"}, Action::Error, {}, {}, {}, "--backup needs --user NAME");
    row("restore without user", {"--restore", F}, Action::Error, {}, {}, {}, "--restore needs --user NAME");
    row("user twice", {"--backup", "--user", "a", "--user", "b"}, Action::Error, {}, {}, {}, "--user given twice");

    // Neither a file option nor a user is given here; the prefix matches whichever of the two the
    // message names.
    row("export without file", {"--export", "商品"}, Action::Error, {}, {}, {}, "--export needs");
    row("file without export", {"--csv", F}, Action::Error, {}, {}, {}, "only used with --export");
    row("two formats", {"--export", "t", "--csv", F, "--xlsx", F}, Action::Error, {}, {}, {}, "one of");
    row("csv and exact csv", {"--export", "t", "--csv", F, "--csv-raw", F}, Action::Error, {}, {}, {}, "one of");
    row("to without backup", {"--to", F}, Action::Error, {}, {}, {}, "--to is only used with --backup");
    // Actions exclude one another, and so does an export combined with a report.
    row("backup and restore", {"--backup", "--restore", F}, Action::Error, {}, {}, {}, "alone");
    row("export and report", {"--export", "t", "--csv", F, "--report", "r", "--pdf", F}, Action::Error, {}, {}, {},
        "alone");
    // An option that takes a value fails when it is the last argument.
    row("restore without file", {"--restore"}, Action::Error, {}, {}, {}, "--restore needs a value");
    row("backup with value", {"--backup=x"}, Action::Error, {}, {}, {}, "takes no value");
}

void TestExchangeCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QString, table);
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(QString, errorPart);
    const CommandLine c = CommandLine::parse(args);
    QCOMPARE(int(c.action), action);
    // On Error the other fields are not compared, because error rows leave them empty.
    if (c.action == Action::Error) {
        QVERIFY2(c.error.contains(errorPart), qPrintable(c.error));
        return;
    }
    QCOMPARE(c.table, table);
    QCOMPARE(c.exportFormat, format);
    QCOMPARE(c.file, file);
    QCOMPARE(c.exactCsv, args.contains(QStringLiteral("--csv-raw")));
    // Every success row passes "--user u", so the user is fixed here rather than stored as a
    // column.
    QCOMPARE(c.logonUser, QStringLiteral("u"));
    // Every action that parses must run without opening the main window.
    QVERIFY(c.runsWithoutWindow());
}

void TestExchangeCommandLine::usageNamesTheActions()
{
    const QString u = CommandLine::usage();
    // The list covers every option the parse rows use, so usage cannot drop one unnoticed.
    for (const char* o : {"--export", "--xlsx", "--docx", "--csv", "--csv-raw", "--backup", "--to", "--restore", "--user"})
        QVERIFY2(u.contains(QLatin1String(o)), o);
}

// The program itself on the demo system: export in three formats, a backup, a change,
// a restore that brings the old state back, and the failures with their exit codes.
void TestExchangeCommandLine::exportBackupAndRestoreRuns()
{
    // The demo home and every output live under this folder, which is removed when the test ends.
    QTemporaryDir dir;
    const QString demo = dir.path() + QStringLiteral("/demo");
    // Packing the result into a tuple lets std::tie reassign code, out and err after each later
    // run.
    auto run = [](const QStringList& args, const QByteArray& input = {}) {
        const kesto::test::KestoRun r = kesto::test::runKesto(args, input);
        return std::tuple{r.exitCode, r.out, r.err};
    };
    // Every action runs as the administrator, who logs on with the first line of input.
    auto admin = [&](QStringList args) { return run(args << "--user" << "boss", "pw\n"); };
    // The demo is created with administrator "boss", whose password is read from the first input
    // line; the admin lambda must send that same line.
    auto [code, out, err] = run({"--demo", demo, "--admin", "boss"}, "pw\n");
    QCOMPARE(code, 0);

    const QString csv = dir.path() + QStringLiteral("/商品.csv");
    std::tie(code, out, err) = admin({"--export", "商品", "--csv", csv, "--home", demo});
    QVERIFY2(code == 0, qPrintable(err));
    QVERIFY(err.isEmpty());
    // A successful export prints exactly one line, starting with "kesto: " and naming the written
    // file, and nothing on stderr.
    QCOMPARE(out.count(QLatin1Char('\n')), 1);
    QVERIFY2(out.startsWith(QStringLiteral("kesto: ")) && out.contains(csv), qPrintable(out));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The CSV starts with the UTF-8 byte-order mark followed by the header; six CRLF line ends
    // mean the header plus five rows.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF" + QStringLiteral("编号,名称,").toUtf8()));
    QCOMPARE(bytes.count("\r\n"), 6);

    const QString xlsx = dir.path() + QStringLiteral("/商品.xlsx");
    std::tie(code, out, err) = admin({"--export", "商品", "--xlsx", xlsx, "--home", demo});
    QCOMPARE(code, 0);
    // Both formats are zip containers, so zipPart reads one named entry to check that a sheet and
    // a Word table were written.
    QVERIFY(kesto::test::zipPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("数据表")));
    const QString docx = dir.path() + QStringLiteral("/商品.docx");
    std::tie(code, out, err) = admin({"--export", "商品", "--docx", docx, "--home", demo});
    QCOMPARE(code, 0);
    QVERIFY(kesto::test::zipPart(docx, QStringLiteral("word/document.xml")).contains(QStringLiteral("<w:tbl>")));

    // An unknown table ends with exit code 1 and an error naming it.
    std::tie(code, out, err) = admin({"--export", "没有", "--csv", csv, "--home", demo});
    QCOMPARE(code, 1);
    QVERIFY(err.contains(QStringLiteral("no table named 没有")));
    // A --csv target whose name ends in .xlsx also ends with exit code 1.
    std::tie(code, out, err) = admin({"--export", "商品", "--csv", dir.path() + "/x.xlsx", "--home", demo});
    QCOMPARE(code, 1);

    // Without --to, the backup goes to the home's Backup folder as SysDB.db together with sys.ini.
    std::tie(code, out, err) = admin({"--backup", "--home", demo});
    QVERIFY2(code == 0, qPrintable(err));
    QVERIFY(QFile::exists(demo + QStringLiteral("/Backup/SysDB.db")));
    QVERIFY(QFile::exists(demo + QStringLiteral("/Backup/sys.ini")));
    const QString elsewhere = dir.path() + QStringLiteral("/save/copy.db");
    // The "save" folder does not exist yet; the ini copy is named after the chosen database file,
    // so copy.db gets copy.sys.ini beside it.
    std::tie(code, out, err) = admin({"--backup", "--to", elsewhere, "--home", demo});
    QVERIFY2(code == 0, qPrintable(err));
    QVERIFY(QFile::exists(elsewhere));
    QVERIFY2(QFile::exists(dir.path() + QStringLiteral("/save/copy.sys.ini")), "named after its database");
    // Onto the live database, reached through another name of its folder: refused.
    QVERIFY(QFile::link(demo, dir.path() + QStringLiteral("/alias")));
    // Through the symbolic link this target is the live SysDB.db itself, so the program must see
    // through the alias and refuse.
    std::tie(code, out, err) = admin({"--backup", "--to", dir.path() + "/alias/SysDB.db", "--home", demo});
    QCOMPARE(code, 1);
    QVERIFY2(err.contains(QStringLiteral("原文件")), qPrintable(err));

    // A change after the backup is undone by the restore.
    QFile ini(demo + QStringLiteral("/sys.ini"));
    // The appended section exists only after the backup, so its absence after the restore proves
    // the old ini came back.
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("\r\n[Later]\r\nx=1\r\n");
    ini.close();
    std::tie(code, out, err) = admin({"--restore", elsewhere, "--home", demo});
    QVERIFY2(code == 0, qPrintable(err));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("[Later]"));
    ini.close();
    // The restore keeps exactly one SysDB.db.before-restore-* copy of the replaced database.
    QCOMPARE(QDir(demo).entryList({QStringLiteral("SysDB.db.before-restore-*")}).size(), 1);
    // An export after the restore shows that the restored database is usable.
    std::tie(code, out, err) = admin({"--export", "商品", "--csv", csv, "--home", demo});
    QCOMPARE(code, 0);

    // A restore from a missing file fails with exit code 1 and names that file.
    std::tie(code, out, err) = admin({"--restore", dir.path() + "/none.db", "--home", demo});
    QCOMPARE(code, 1);
    QVERIFY(err.contains(QStringLiteral("none.db")));
}

QTEST_MAIN(TestExchangeCommandLine)
#include "tst_exchangecommandline.moc"
