// kesto --report NAME --pdf FILE: the command line and the program run as a script runs it.

#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"
#include "reportdesigner/template/TemplateFile.h"
#include "runtime/shell/CommandLine.h"
#include "support/KestoProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using kesto::CommandLine;
using Action = CommandLine::Action;
using namespace kesto::test;

class TestReportCommand : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void writesThePdfOfEveryRow();
    void pdfTextReadsAsDrawn();
    void warnsWhenNoFontDrawsChinese();
};

// Each row holds the arguments, the expected action as an int so the column needs no metatype for
// Action, and a fragment the error text must contain. Rows that should succeed leave the fragment
// empty.
void TestReportCommand::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("errorPart");
    // The error defaults to an empty string, so success rows give only a name, the arguments and
    // Action::Report.
    auto row = [](const char* name, QStringList args, Action a, QString error = {}) {
        QTest::newRow(name) << args << int(a) << error;
    };
    row("report", {"--report", "入库单", "--pdf", "a.pdf", "--user", "u"}, Action::Report);
    // The --opt=value form, any order and a .prn path in place of a registered name all parse the
    // same as the spaced form.
    row("report with home", {"--home", "/x", "--pdf=a.pdf", "--user=u", "--report=b.prn"}, Action::Report);
    row("report without user", {"--report", "入库单", "--pdf", "a.pdf"}, Action::Error, "--report needs --user NAME");
    row("report without pdf", {"--report", "入库单"}, Action::Error, "--report needs --pdf");
    row("pdf alone", {"--pdf", "a.pdf"}, Action::Error, "--pdf is only used with --report");
    row("pdf without value", {"--report", "r", "--pdf"}, Action::Error, "--pdf needs a value");
    // The fragment is matched with contains, so a row needs only the distinctive part of the
    // message, here that an option came twice.
    row("report twice", {"--report", "r", "--report", "s", "--pdf", "a"}, Action::Error, "given twice");
    row("report and devra", {"--report", "r", "--pdf", "a", "--devra"}, Action::Error, "--report cannot");
    row("report and reset", {"--report", "r", "--pdf", "a", "--reset-password", "u"}, Action::Error, "--report cannot");
    // --admin with --report is refused as an option that only belongs with other commands, not as
    // a conflict.
    row("report with admin", {"--report", "r", "--pdf", "a", "--admin", "u"}, Action::Error, "only used with");
}

void TestReportCommand::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QString, errorPart);
    const CommandLine c = CommandLine::parse(args);
    QCOMPARE(int(c.action), action);
    // Error rows end after the message check. Only successful parses go on to require a report and
    // a pdf and the usage line that documents the form.
    if (c.action == Action::Error) {
        QVERIFY2(c.error.contains(errorPart), qPrintable(c.error));
        return;
    }
    QVERIFY(!c.report.isEmpty() && !c.pdf.isEmpty());
    QVERIFY(CommandLine::usage().contains(QStringLiteral("--report NAME --pdf FILE --user NAME")));
}

namespace {

// The page count as a PDF reader sees it, or -1 without pdfinfo.
int pdfPages(const QString& file)
{
    // Returns -1 when pdfinfo is not on the PATH, so the caller can skip. Returns 0 when the
    // output has no Pages line, for example when pdfinfo could not read the file.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        return -1;
    QProcess p;
    p.start(pdfinfo, {file});
    p.waitForFinished(60000);
    // MultilineOption lets ^ match at the start of each line of pdfinfo's output, not only at the
    // start of the text.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromLocal8Bit(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text layer of a PDF as a reader extracts it, or a null string without pdftotext.
QString pdfText(const QString& file)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {};
    QProcess p;
    // "-" as the output file sends the text to standard output, and -enc UTF-8 matches the
    // fromUtf8 decoding below.
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Drawn once per face in sampleReport, so a correct text layer holds this exact string twice.
const QString HanSample = QStringLiteral("日 入 金 页 人 文 日期 入库单");

// The demo report with the sample in the windows' face and in a face that shares its
// glyphs with the radicals, each on its own line of the page header.
QString sampleReport(const QString& demo, const QString& folder)
{
    using namespace kesto::report;
    ReportTemplate t = readTemplateFile(demo + QStringLiteral("/入库单.prn"), ReadPurpose::Design);
    ReportBand& header = t.fixedBand(BandKind::PageHeader);
    header.present = true;
    // Two labels start at y 30 and 60 and are 24 high, so the second ends at 84. A height of at
    // least 90 keeps both inside the band.
    header.height = std::max(header.height, 90);
    int y = 30;
    // y advances by 30 per face: 30 for the first label, 60 for the second.
    for (const QString& face : {QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")}) {
        ReportElement& e = t.addElement(ElementKind::Label, header.id, 0, y, {});
        e.setEdges(0, y, 500, y + 24);
        e.text = HanSample;
        e.font.name = face;
        e.font.size = 12;
        y += 30;
    }
    const QString path = folder + QStringLiteral("/sample.prn");
    // The returned path is what the caller passes to --report, which accepts a .prn path as well
    // as a name.
    writeTemplateFile(t, path);
    return path;
}

} // namespace

// Searching the PDF for what the report shows finds it: the text layer holds the
// characters drawn, not look-alike radicals.
void TestReportCommand::pdfTextReadsAsDrawn()
{
    QTemporaryDir dir;
    const QString demo = dir.path() + QStringLiteral("/demo");
    QVERIFY(makeDemo(demo));
    const QString pdf = dir.path() + QStringLiteral("/sample.pdf");
    const KestoRun ok = runAsAdmin({"--report", sampleReport(demo, dir.path()), "--pdf", pdf, "--home", demo});
    QVERIFY2(ok.exitCode == 0, qPrintable(ok.err));
    const QString text = pdfText(pdf);
    if (text.isNull())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Exactly 2: one copy per label. A face that maps a character to a look-alike code point would
    // break the match and lower the count.
    QCOMPARE(text.count(HanSample), 2);
    // None of these radical code points may appear anywhere in the extracted text. On failure the
    // whole text is printed.
    for (QChar radical : {QChar(0x2F47), QChar(0x2F0A), QChar(0x2FA6), QChar(0x2EDA), QChar(0x2F08), QChar(0x2F42)})
        QVERIFY2(!text.contains(radical), qPrintable(text));
}

// Without a face for Chinese the PDF is still written, with a warning naming the package.
void TestReportCommand::warnsWhenNoFontDrawsChinese()
{
    QTemporaryDir dir;
    const QString demo = dir.path() + QStringLiteral("/demo");
    QVERIFY(makeDemo(demo));
    // This folder is the only font directory the child process will see.
    const QString latinOnly = QStringLiteral("/usr/share/fonts/truetype/dejavu");
    if (!QFileInfo::exists(latinOnly))
        QSKIP("no DejaVu fonts to stand for a machine without Chinese fonts");
    const QString conf = dir.path() + QStringLiteral("/fonts.conf");
    QFile f(conf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A fontconfig file that lists only the DejaVu folder, so no Chinese face is visible. Its
    // cache goes into the temporary folder.
    f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                .arg(latinOnly, dir.path() + QStringLiteral("/fc-cache"))
                .toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FONTCONFIG_FILE is set only in the child's environment, so the test process keeps its own
    // fonts.
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
    p.setProcessEnvironment(env);
    const QString pdf = dir.path() + QStringLiteral("/boxes.pdf");
    // The binary beside the test executable is started directly, not through runAsAdmin, because
    // it needs the changed environment.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kesto"),
            {"--report", "入库单", "--pdf", pdf, "--home", demo, "--user", "boss"});
    // Supplies one line on standard input and closes it, so a read from stdin ends instead of
    // blocking the run.
    p.write("pw\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // The missing font is a warning, not a failure: exit 0, the package named on stderr and a
    // non-empty PDF.
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(err.contains(QStringLiteral("warning: No installed font can draw Chinese")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("fonts-noto-cjk")), qPrintable(err));
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestReportCommand::writesThePdfOfEveryRow()
{
    QTemporaryDir dir;
    const QString demo = dir.path() + QStringLiteral("/demo");
    QVERIFY(makeDemo(demo));

    // Enough inbound orders with their lines to run over several pages; the lines lose
    // their indexes, as in a database made by another program.
    const auto lineIndexes = [&] {
        kesto::Folders::setProgramFolder(demo);
        const std::unique_ptr<kesto::Database> db = kesto::connectSystemDatabase();
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='入库明细'")).toInt();
    };
    QVERIFY(lineIndexes() > 0);
    {
        kesto::Folders::setProgramFolder(demo);
        const std::unique_ptr<kesto::Database> db = kesto::connectSystemDatabase();
        // Asks again for the first remaining index after each DROP, because dropping changes
        // sqlite_master; the loop ends when the query yields null.
        for (QVariant name; !(name = db->scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='入库明细'"))).isNull();)
            db->exec(QStringLiteral("DROP INDEX \"%1\"").arg(name.toString()));
        // All 160 inserts run in one transaction: 40 orders and 3 lines each.
        db->begin();
        for (int i = 0; i < 40; ++i) {
            // Order numbers are zero-padded to two digits, e.g. i = 7 gives X'07, so numbers run
            // X'00 to X'39.
            const QString no = QStringLiteral("X'%1").arg(i, 2, 10, QLatin1Char('0'));
            db->insertRow(QStringLiteral("入库单"), {QStringLiteral("单号"), QStringLiteral("供应商")}, {no, QStringLiteral("甲")});
            for (int k = 0; k < 3; ++k)
                db->insertRow(QStringLiteral("入库明细"), {QStringLiteral("单号"), QStringLiteral("数量")}, {no, k + 1});
        }
        db->commit();
    }

    const QString pdf = dir.path() + QStringLiteral("/入库单.pdf");
    const KestoRun ok = runAsAdmin({"--report", "入库单", "--pdf", pdf, "--home", demo});
    QVERIFY2(ok.exitCode == 0, qPrintable(ok.err));
    // Stderr must be empty too: not even a warning on a successful run.
    QVERIFY2(ok.err.isEmpty(), qPrintable(ok.err));
    QVERIFY(lineIndexes() > 0); // the report's link is indexed again
    // Without MultilineOption, ^ and the \n before $ require stdout to be exactly this one line.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^kesto: (\\d+) pages written to (.*)\\n$")).match(ok.out);
    QVERIFY2(m.hasMatch(), qPrintable(ok.out));
    const int pages = m.captured(1).toInt();
    // 40 orders with 120 lines must run past one page; the count printed is then checked against
    // what pdfinfo reads.
    QVERIFY(pages > 1);
    const int read = pdfPages(pdf);
    // QSKIP ends the test here, so without pdfinfo the .prn, error and overwrite checks below do
    // not run either.
    if (read < 0)
        QSKIP("pdfinfo (poppler-utils) is not installed");
    QCOMPARE(read, pages);

    // A .prn path works as well as a registered name.
    const QString again = dir.path() + QStringLiteral("/again.pdf");
    QCOMPARE(runAsAdmin({"--report", demo + QStringLiteral("/入库单.prn"), "--pdf", again, "--home", demo}).exitCode, 0);
    QCOMPARE(pdfPages(again), pages);

    // A report whose table is gone, and a name nobody registered: a message, exit 1, no file.
    kesto::report::ReportTemplate bad = kesto::report::readTemplateFile(demo + QStringLiteral("/入库单.prn"),
                                                                        kesto::report::ReadPurpose::Design);
    // A copy of the demo template pointed at a table that does not exist; its name must appear in
    // the message.
    bad.tableName = QStringLiteral("无此表");
    kesto::report::writeTemplateFile(bad, dir.path() + QStringLiteral("/bad.prn"));
    const QString none = dir.path() + QStringLiteral("/none.pdf");
    const KestoRun missingTable = runAsAdmin({"--report", dir.path() + QStringLiteral("/bad.prn"), "--pdf", none, "--home", demo});
    QCOMPARE(missingTable.exitCode, 1);
    QVERIFY2(missingTable.err.contains(QStringLiteral("无此表")), qPrintable(missingTable.err));
    const KestoRun missingName = runAsAdmin({"--report", "无此报表", "--pdf", none, "--home", demo});
    QCOMPARE(missingName.exitCode, 1);
    QVERIFY2(missingName.err.contains(QStringLiteral("no report named 无此报表")), qPrintable(missingName.err));
    // After both failed runs neither the target nor a .part file beside it exists.
    QVERIFY(!QFile::exists(none));
    QVERIFY(!QFile::exists(none + QStringLiteral(".part")));

    // An empty file is no report template, and says so.
    const QString empty = dir.path() + QStringLiteral("/empty.prn");
    // Opening for writing creates a zero-byte file. The temporary QFile closes at the end of the
    // statement.
    QFile(empty).open(QIODevice::WriteOnly);
    const KestoRun notTemplate = runAsAdmin({"--report", empty, "--pdf", none, "--home", demo});
    QCOMPARE(notTemplate.exitCode, 1);
    QVERIFY2(notTemplate.err.contains(QStringLiteral("empty.prn is not a report template")), qPrintable(notTemplate.err));

    // An existing PDF is replaced whole; a target that cannot be written is named as given.
    QVERIFY(QFile::exists(again));
    // Writing over an existing PDF succeeds, gives the same page count and leaves no .part file.
    QCOMPARE(runAsAdmin({"--report", "入库单", "--pdf", again, "--home", demo}).exitCode, 0);
    QCOMPARE(pdfPages(again), pages);
    QVERIFY(!QFile::exists(again + QStringLiteral(".part")));
    const QString nowhere = dir.path() + QStringLiteral("/no-such-folder/out.pdf");
    const KestoRun unwritable = runAsAdmin({"--report", "入库单", "--pdf", nowhere, "--home", demo});
    QCOMPARE(unwritable.exitCode, 1);
    // The message is "cannot write " followed by the path exactly as given and a newline.
    QVERIFY2(unwritable.err.contains(QStringLiteral("cannot write ") + nowhere + QLatin1Char('\n')), qPrintable(unwritable.err));
}

QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
