// kesto --import FILE --table T: the command line and the program run as a script runs it.

#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"
#include "runtime/shell/CommandLine.h"
#include "support/KestoProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using kesto::CommandLine;
using Action = CommandLine::Action;
using namespace kesto::test;

class TestImportCommand : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void importsAllRowsOrNone();
};

// Each row gives the arguments, the expected Action stored as an int, and a piece the error
// message must contain; errorPart stays empty for rows that should parse to Import.
void TestImportCommand::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("errorPart");
    // The Action is stored as an int to match the int column; parse() casts the parsed action the
    // same way before comparing.
    auto row = [](const char* name, QStringList args, Action a, QString error = {}) {
        QTest::newRow(name) << args << int(a) << error;
    };
    row("import", {"--import", "a.csv", "--table", "货物", "--user", "u"}, Action::Import);
    // Options may be written as --name=value and in any order, and --home is accepted alongside
    // --import.
    row("import with home", {"--home", "/x", "--table=货物", "--user=u", "--import=a.csv"}, Action::Import);
    row("import without user", {"--import", "a.csv", "--table", "货物"}, Action::Error, "--import needs --user NAME");
    row("import without table", {"--import", "a.csv"}, Action::Error, "--import needs --table");
    row("table alone", {"--table", "货物"}, Action::Error, "--table is only used with --import");
    // A repeated option and a forbidden combination both give Error; only a substring of the
    // message is checked, so the words around it may change.
    row("import twice", {"--import", "a", "--import", "b", "--table", "t"}, Action::Error, "given twice");
    row("import and report", {"--import", "a", "--table", "t", "--report", "r", "--pdf", "p"}, Action::Error,
        "cannot be combined");
    row("import and devra", {"--import", "a", "--table", "t", "--devra"}, Action::Error, "cannot be combined");
    row("import a sheet", {"--import", "a.csv", "--table", "货物", "--user", "u", "--sheet", "表二"}, Action::Import);
    row("sheet alone", {"--sheet", "表二"}, Action::Error, "--sheet is only used with --import");
    // --sheet and --encoding alongside --export, with no --import, give the "each go alone"
    // message rather than the "only used with --import" one.
    row("sheet with export", {"--export", "t", "--csv", "f", "--sheet", "s"}, Action::Error, "each go alone");
    row("sheet twice", {"--import", "a", "--table", "t", "--sheet", "x", "--sheet", "y"}, Action::Error, "given twice");
    row("import with encoding", {"--import", "a.csv", "--table", "货物", "--encoding", "gbk", "--user", "u"}, Action::Import);
    row("encoding without import", {"--encoding", "gbk"}, Action::Error, "--encoding is only used with --import");
    row("encoding with export", {"--export", "t", "--csv", "x.csv", "--encoding", "gbk"}, Action::Error, "each go alone");
}

void TestImportCommand::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QString, errorPart);
    const CommandLine c = CommandLine::parse(args);
    QCOMPARE(int(c.action), action);
    if (c.action == Action::Error) {
        QVERIFY2(c.error.contains(errorPart), qPrintable(c.error));
        return;
    }
    // Every row that parses to Import uses a.csv and 货物, so these checks hold for each of them;
    // the sheet is 表二 only in the row that passes --sheet and is empty otherwise.
    QCOMPARE(c.importFile, QStringLiteral("a.csv"));
    QCOMPARE(c.table, QStringLiteral("货物"));
    QCOMPARE(c.sheet, args.contains(QStringLiteral("--sheet")) ? QStringLiteral("表二") : QString());
    // The usage text must show the whole form, including --user.
    QVERIFY(CommandLine::usage().contains(QStringLiteral("--import FILE --table T --user NAME")));
}

// Runs the program as a child process against a demo folder; count() opens a fresh connection
// after each run, so it sees what the child committed.
void TestImportCommand::importsAllRowsOrNone()
{
    QTemporaryDir dir;
    const QString demo = dir.path() + QStringLiteral("/demo");
    QVERIFY(makeDemo(demo));

    // Points Folders at the demo on every call and counts only order numbers that begin with IMP,
    // so rows already in the demo do not affect the figures.
    const auto count = [&] {
        kesto::Folders::setProgramFolder(demo);
        const std::unique_ptr<kesto::Database> db = kesto::connectSystemDatabase();
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库单 WHERE 单号 LIKE 'IMP%'")).toLongLong();
    };
    const QString csv = dir.filePath(QStringLiteral("in.csv"));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The column 不相干 matches no field, and the quoted "乙,丙" must stay one value; the two data rows
    // give the expected count of 2.
    f.write("单号,供应商,不相干\nIMP1,甲,x\nIMP2,\"乙,丙\",y\n");
    f.close();
    KestoRun r = runAsAdmin({"--import", csv, "--table", "入库单", "--home", demo});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), QStringLiteral("kesto: 2 rows imported into 入库单"));
    QCOMPARE(count(), 2);

    // A bad value in the second row: nothing of the file is written.
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    QFile b(bad);
    QVERIFY(b.open(QIODevice::WriteOnly));
    // IMP3 is valid on its own, so a count still at 2 afterwards shows that the first row was
    // dropped along with the failing second one.
    b.write("单号,合计金额\nIMP3,12\nIMP4,abc\n");
    b.close();
    r = runAsAdmin({"--import", bad, "--table", "入库单", "--home", demo});
    QCOMPARE(r.exitCode, 1);
    // The message must name the row, the column and the offending value, each checked separately.
    QVERIFY2(r.err.contains(QStringLiteral("第2行")) && r.err.contains(QStringLiteral("“合计金额”列"))
                 && r.err.contains(QStringLiteral("“abc”")),
             qPrintable(r.err));
    QCOMPARE(count(), 2);

    // An unknown table ends with exit code 1 and writes nothing to standard output.
    r = runAsAdmin({"--import", csv, "--table", "没有这张表", "--home", demo});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(QStringLiteral("没有这张表")), qPrintable(r.err));

    // A file that does not exist also ends with exit code 1.
    r = runAsAdmin({"--import", dir.filePath(QStringLiteral("missing.csv")), "--table", "入库单", "--home", demo});
    QCOMPARE(r.exitCode, 1);

    // A file in a single-byte code page, read as the user names it.
    const QString latin = dir.filePath(QStringLiteral("latin.csv"));
    QFile l(latin);
    QVERIFY(l.open(QIODevice::WriteOnly));
    l.write("\xB5\xA5\xBA\xC5,\xB9\xA9\xD3\xA6\xC9\xCC\nIMP5,caf\xE9\n");
    l.close();
    r = runAsAdmin({"--import", latin, "--table", "入库单", "--home", demo});
    QCOMPARE(r.exitCode, 1); // neither UTF-8 nor GB18030 on its second line
    QVERIFY2(r.err.contains(QStringLiteral("第2行")), qPrintable(r.err));
    QCOMPARE(count(), 2);

    // Without --table the command line itself is refused, which shows as exit code 2 rather than
    // the 1 of a failed import.
    r = runAsAdmin({"--import", csv, "--home", demo});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(count(), 2);

    // A workbook that crashes its parser (in the child reader), and a sheet it does not
    // have: a message naming the file, nothing written.
    const QString crash = dir.filePath(QStringLiteral("crash.xls"));
    // KESTO_IMPORT_TEST_DATA is a string macro joined to the literal at compile time to form the
    // path.
    QVERIFY(QFile::copy(QStringLiteral(KESTO_IMPORT_TEST_DATA "/../../../fuzz/crashers/xls/freexl-segv-1.xls"), crash));
    r = runAsAdmin({"--import", crash, "--table", "入库单", "--home", demo});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("crash.xls")), qPrintable(r.err));
    r = runAsAdmin({"--import", QStringLiteral(KESTO_IMPORT_TEST_DATA "/formulas.xls"), "--table", "入库单", "--home", demo,
                    "--sheet", "没有"});
    QCOMPARE(r.exitCode, 1);
    // The expected text is the fixed phrase followed directly by the sheet name 没有 as it was
    // given.
    QVERIFY2(r.err.contains(QStringLiteral("没有工作表没有")), qPrintable(r.err));
    // After every failed run the count is still the 2 rows of the first import.
    QCOMPARE(count(), 2);
}

QTEST_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
