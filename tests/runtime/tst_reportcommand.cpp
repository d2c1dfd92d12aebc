// kesto --report NAME --pdf FILE: the command line and the program run as a script runs it.

#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"
#include "reportdesigner/template/TemplateFile.h"
#include "runtime/shell/CommandLine.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using kesto::CommandLine;
using Action = CommandLine::Action;

class TestReportCommand : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void writesThePdfOfEveryRow();
};

void TestReportCommand::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("errorPart");
    auto row = [](const char* name, QStringList args, Action a, QString error = {}) {
        QTest::newRow(name) << args << int(a) << error;
    };
    row("report", {"--report", "入库单", "--pdf", "a.pdf", "--user", "u"}, Action::Report);
    row("report with home", {"--home", "/x", "--pdf=a.pdf", "--user=u", "--report=b.prn"}, Action::Report);
    row("report without user", {"--report", "入库单", "--pdf", "a.pdf"}, Action::Error, "--report needs --user NAME");
    row("report without pdf", {"--report", "入库单"}, Action::Error, "--report needs --pdf");
    row("pdf alone", {"--pdf", "a.pdf"}, Action::Error, "--pdf is only used with --report");
    row("pdf without value", {"--report", "r", "--pdf"}, Action::Error, "--pdf needs a value");
    row("report twice", {"--report", "r", "--report", "s", "--pdf", "a"}, Action::Error, "given twice");
    row("report and devra", {"--report", "r", "--pdf", "a", "--devra"}, Action::Error, "--report cannot");
    row("report and reset", {"--report", "r", "--pdf", "a", "--reset-password", "u"}, Action::Error, "--report cannot");
    row("report with admin", {"--report", "r", "--pdf", "a", "--admin", "u"}, Action::Error, "only used with");
}

void TestReportCommand::parse()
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
    QVERIFY(!c.report.isEmpty() && !c.pdf.isEmpty());
    QVERIFY(CommandLine::usage().contains(QStringLiteral("--report NAME --pdf FILE --user NAME")));
}

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// As the demo's administrator, whose password is the first line of standard input.
Result run(QStringList args)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kesto"), args << "--user" << "boss");
    p.write("pw\n");
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

// The page count as a PDF reader sees it, or -1 without pdfinfo.
int pdfPages(const QString& file)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        return -1;
    QProcess p;
    p.start(pdfinfo, {file});
    p.waitForFinished(60000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromLocal8Bit(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

void TestReportCommand::writesThePdfOfEveryRow()
{
    QTemporaryDir dir;
    const QString demo = dir.path() + QStringLiteral("/demo");
    QProcess make;
    make.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kesto"), {"--demo", demo, "--admin", "boss"});
    make.write("pw\n");
    make.closeWriteChannel();
    QVERIFY(make.waitForFinished(120000));
    QCOMPARE(make.exitCode(), 0);

    // Enough inbound orders with their lines to run over several pages.
    {
        kesto::Folders::setProgramFolder(demo);
        const std::unique_ptr<kesto::Database> db = kesto::connectSystemDatabase();
        db->begin();
        for (int i = 0; i < 40; ++i) {
            const QString no = QStringLiteral("X'%1").arg(i, 2, 10, QLatin1Char('0'));
            db->insertRow(QStringLiteral("入库单"), {QStringLiteral("单号"), QStringLiteral("供应商")}, {no, QStringLiteral("甲")});
            for (int k = 0; k < 3; ++k)
                db->insertRow(QStringLiteral("入库明细"), {QStringLiteral("单号"), QStringLiteral("数量")}, {no, k + 1});
        }
        db->commit();
    }

    const QString pdf = dir.path() + QStringLiteral("/入库单.pdf");
    const Result ok = run({"--report", "入库单", "--pdf", pdf, "--home", demo});
    QVERIFY2(ok.exitCode == 0, qPrintable(ok.err));
    QVERIFY2(ok.err.isEmpty(), qPrintable(ok.err));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^kesto: (\\d+) pages written to (.*)\\n$")).match(ok.out);
    QVERIFY2(m.hasMatch(), qPrintable(ok.out));
    const int pages = m.captured(1).toInt();
    QVERIFY(pages > 1);
    const int read = pdfPages(pdf);
    if (read < 0)
        QSKIP("pdfinfo (poppler-utils) is not installed");
    QCOMPARE(read, pages);

    // A .prn path works as well as a registered name.
    const QString again = dir.path() + QStringLiteral("/again.pdf");
    QCOMPARE(run({"--report", demo + QStringLiteral("/入库单.prn"), "--pdf", again, "--home", demo}).exitCode, 0);
    QCOMPARE(pdfPages(again), pages);

    // A report whose table is gone, and a name nobody registered: a message, exit 1, no file.
    kesto::report::ReportTemplate bad = kesto::report::readTemplateFile(demo + QStringLiteral("/入库单.prn"),
                                                                        kesto::report::ReadPurpose::Design);
    bad.tableName = QStringLiteral("无此表");
    kesto::report::writeTemplateFile(bad, dir.path() + QStringLiteral("/bad.prn"));
    const QString none = dir.path() + QStringLiteral("/none.pdf");
    const Result missingTable = run({"--report", dir.path() + QStringLiteral("/bad.prn"), "--pdf", none, "--home", demo});
    QCOMPARE(missingTable.exitCode, 1);
    QVERIFY2(missingTable.err.contains(QStringLiteral("无此表")), qPrintable(missingTable.err));
    const Result missingName = run({"--report", "无此报表", "--pdf", none, "--home", demo});
    QCOMPARE(missingName.exitCode, 1);
    QVERIFY2(missingName.err.contains(QStringLiteral("no report named 无此报表")), qPrintable(missingName.err));
    QVERIFY(!QFile::exists(none));
    QVERIFY(!QFile::exists(none + QStringLiteral(".part")));
}

QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
