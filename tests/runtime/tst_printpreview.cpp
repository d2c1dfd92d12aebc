// "打印预览": pages generated once into a private folder that goes with the window, the
// caption, page moves and zooms, and an error that leaves an empty preview.

#include "controls/Messenger.h"
#include "core/db/Database.h"
#include "reportdesigner/template/TemplateFile.h"
#include "runtime/reports/TPrintReporForm.h"
#include "runtime/reports/TProgressForm.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kesto;

// Each slot opens TPrintReporForm over a new SQLite database and a template from writeTemplate;
// the recording messenger catches every message the form would show.
class TestPrintPreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void movesBetweenPagesAndRemovesThemOnClose();
    void zoomsFitTheView();
    void anErrorLeavesAnEmptyPreview();
    void aFileThatIsNoTemplateSaysSo();
    void generationShowsItsProgress();
    void printsARangeAskingBeforeEachPage_data();
    void printsARangeAskingBeforeEachPage();
    void printingWithoutPagesDoesNothing();

private:
    // A template of `rows` detail bands per page over a table of ten rows.
    QString writeTemplate(const QString& table, int rowsPerPage);
    // The expected window title: the page count fills %1 and the current page fills %2.
    QString caption(int pages, int page) const
    {
        return QStringLiteral("打印预览，共%1页，现在是%2页").arg(pages).arg(page);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    // The recorder lives as long as the test object, so init clears what earlier slots left in it.
    RecordingMessenger messages_;
};

void TestPrintPreview::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    ConnectionSettings s;
    s.sqliteFile = dir_->filePath(QStringLiteral("SysDB.db"));
    s.createIfMissing = true;
    db_ = Database::open(s);
    db_->exec(QStringLiteral("CREATE TABLE 单据 (编号 VARCHAR(10))"));
    // Ten rows, numbered 0 to 9, split over writeTemplate's four-row pages as 4 + 4 + 2, which
    // gives the three pages the tests expect.
    for (int i = 0; i < 10; ++i)
        db_->insertRow(QStringLiteral("单据"), {QStringLiteral("编号")}, {QString::number(i)});
    messages_.shown.clear();
}

QString TestPrintPreview::writeTemplate(const QString& table, int rowsPerPage)
{
    report::ReportTemplate t;
    t.tableName = table;
    t.page.topMargin = t.page.bottomMargin = 0;
    // With both margins zero a page is rowsPerPage × 20 + 5 high: for 4 that is 85, room for four
    // 20-high detail bands (80) but not a fifth (100).
    t.page.height = rowsPerPage * 20 + 5;
    report::ReportBand& detail = t.fixedBand(report::BandKind::Detail);
    detail.present = true;
    detail.height = 20;
    // The path is the same on every call, so a later write replaces the earlier template;
    // aFileThatIsNoTemplateSaysSo overwrites it this way.
    const QString path = dir_->filePath(QStringLiteral("单据.prn"));
    report::writeTemplateFile(t, path);
    return path;
}

void TestPrintPreview::movesBetweenPagesAndRemovesThemOnClose()
{
    ScopedMessenger installed(&messages_);
    auto form = std::make_unique<TPrintReporForm>(*db_, writeTemplate(QStringLiteral("单据"), 4), report::ReportSource{},
                                                  dir_->path());
    form->show();
    QCOMPARE(form->pageCount(), 3);
    QCOMPARE(form->windowTitle(), caption(3, 1));
    const QString folder = form->pageFolder();
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    // The page files go to a folder of the form's own, not into the folder passed as its last
    // argument.
    QVERIFY(!folder.startsWith(dir_->path()));

    // Moving before the first page or past the last leaves the current page where it was.
    form->priorPage();
    QCOMPARE(form->currentPage(), 1);
    form->nextPage();
    form->nextPage();
    QCOMPARE(form->windowTitle(), caption(3, 3));
    form->nextPage();
    QCOMPARE(form->currentPage(), 3);
    form->firstPage();
    QCOMPARE(form->currentPage(), 1);
    form->lastPage();
    QCOMPARE(form->currentPage(), 3);
    form->generate(); // once only
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);

    // Destroying the form deletes its page folder, and nothing was reported along the way.
    form.reset();
    QVERIFY(!QDir(folder).exists());
    QVERIFY(messages_.shown.isEmpty());
}

void TestPrintPreview::zoomsFitTheView()
{
    ScopedMessenger installed(&messages_);
    TPrintReporForm form(*db_, writeTemplate(QStringLiteral("单据"), 4), report::ReportSource{}, dir_->path());
    form.resize(900, 700);
    form.show();
    form.setZoom(150);
    QCOMPARE(form.zoom().zoom, 150);
    // A zoom of 3000 is not taken; the zoom stays at 150.
    form.setZoom(3000);
    QCOMPARE(form.zoom().zoom, 150);
    form.fitWidth();
    QCOMPARE(form.zoom().mode, report::ZoomMode::FitWidth);
    const int wide = form.zoom().zoom;
    // In fit-width mode a narrower window gives a smaller zoom, recomputed from the resize alone.
    form.resize(500, 700);
    QVERIFY(form.zoom().zoom < wide);
}

void TestPrintPreview::anErrorLeavesAnEmptyPreview()
{
    ScopedMessenger installed(&messages_);
    // The template names a table the database lacks, so generation fails: no pages, a title of 0
    // of 0 and one message naming the table.
    TPrintReporForm form(*db_, writeTemplate(QStringLiteral("无此表"), 4), report::ReportSource{}, dir_->path());
    form.show();
    QCOMPARE(form.pageCount(), 0);
    QCOMPARE(form.windowTitle(), caption(0, 0));
    QCOMPARE(messages_.shown.size(), 1);
    QVERIFY(messages_.lastText().contains(QStringLiteral("无此表")));
    form.nextPage();
    form.lastPage();
    QCOMPARE(form.currentPage(), 0);
    QVERIFY(QDir(form.pageFolder()).entryList(QDir::Files).isEmpty());
}

// An empty or foreign file is named as no report template, in the window's language;
// damaged sizes are refused by their key. The preview opens maximized either way.
void TestPrintPreview::aFileThatIsNoTemplateSaysSo()
{
    ScopedMessenger installed(&messages_);
    const QString empty = dir_->filePath(QStringLiteral("空.prn"));
    // Opening for writing creates a zero-length file; the temporary QFile closes it at once.
    QFile(empty).open(QIODevice::WriteOnly);
    TPrintReporForm form(*db_, empty, report::ReportSource{}, dir_->path());
    form.show();
    QVERIFY(form.windowState().testFlag(Qt::WindowMaximized));
    QCOMPARE(form.pageCount(), 0);
    QCOMPARE(messages_.lastText(), QStringLiteral("“空.prn”不是报表模板文件。  "));

    // The template is read back for design, given a negative detail height and written over the
    // same path, so the second form loads damaged sizes.
    report::ReportTemplate t = report::readTemplateFile(writeTemplate(QStringLiteral("单据"), 4), report::ReadPurpose::Design);
    t.fixedBand(report::BandKind::Detail).height = -20;
    report::writeTemplateFile(t, dir_->filePath(QStringLiteral("单据.prn")));
    TPrintReporForm damaged(*db_, dir_->filePath(QStringLiteral("单据.prn")), report::ReportSource{}, dir_->path());
    damaged.show();
    QCOMPARE(damaged.pageCount(), 0);
    // The message names the section and key of the rejected value.
    QVERIFY2(messages_.lastText().contains(QStringLiteral("[DetailBand] DetailH=-20 is out of range")),
             qPrintable(messages_.lastText()));
}

// The progress window stays on top while both passes run, its caption naming the page
// in work; it goes when the pages are done. Its steps let timers run, so a timer
// watches it.
void TestPrintPreview::generationShowsItsProgress()
{
    ScopedMessenger installed(&messages_);
    QStringList captions;
    bool onTop = true;
    int maximum = 0;
    // With interval 0 the timer fires whenever events are processed, that is, during each progress
    // step while show() generates. Each sample records a changed caption, whether the stay-on-top
    // flag held and the bar's maximum.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TProgressForm*>(w); p && p->isVisible()) {
                // A caption is appended only when it differs from the last one recorded, so
                // repeated samples of one step collapse into a single entry.
                if (captions.isEmpty() || captions.last() != p->windowTitle())
                    captions.append(p->windowTitle());
                onTop = onTop && p->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                maximum = p->maximum();
            }
    });
    watcher.start(0);
    TPrintReporForm form(*db_, writeTemplate(QStringLiteral("单据"), 4), report::ReportSource{}, dir_->path());
    form.show();
    watcher.stop();
    QCOMPARE(form.pageCount(), 3);
    const QString working = QStringLiteral("正在生成报表，请稍后... 第%1页");
    // Pass 1, then pass 2, each naming the next page after each page.
    QCOMPARE(captions, (QStringList{QStringLiteral("正在生成报表，请稍后......"), working.arg(2), working.arg(3),
                                    working.arg(4), working.arg(2), working.arg(3), working.arg(4)}));
    QVERIFY(onTop);
    // The bar's maximum equals the ten rows of the table.
    QCOMPARE(maximum, 10);
    // Once show() returns no progress window is left among the top-level widgets at all, not
    // merely hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TProgressForm*>(w));
}

using Answer = Messenger::Answer;

void TestPrintPreview::printsARangeAskingBeforeEachPage_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Answers are handed out in order, one per question the form asks.
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("removedPage"); // 0: none
    QTest::addColumn<QList<int>>("askedPages");
    QTest::addColumn<int>("printed");
    QTest::newRow("pages 2 to 3 of 3: two questions, two pages")
        << 2 << 3 << QList<Answer>{Answer::Yes, Answer::Yes} << 0 << QList<int>{2, 3} << 2;
    QTest::newRow("No at the first question prints nothing")
        << 1 << 3 << QList<Answer>{Answer::No} << 0 << QList<int>{1} << 0;
    QTest::newRow("No at the second stops the rest")
        << 1 << 3 << QList<Answer>{Answer::Yes, Answer::No} << 0 << QList<int>{1, 2} << 1;
    // Page 2's file is removed after generation; the form finds it missing before asking about
    // page 2, so only page 1 is asked and printed.
    QTest::newRow("a missing page file stops, the page before stays printed")
        << 1 << 3 << QList<Answer>{Answer::Yes, Answer::Yes, Answer::Yes} << 2 << QList<int>{1} << 1;
}

// Printed into a file: one job for the range, asking before each page.
void TestPrintPreview::printsARangeAskingBeforeEachPage()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<Answer>, answers);
    QFETCH(int, removedPage);
    QFETCH(QList<int>, askedPages);
    QFETCH(int, printed);
    ScopedMessenger installed(&messages_);
    messages_.answers = answers;
    TPrintReporForm form(*db_, writeTemplate(QStringLiteral("单据"), 4), report::ReportSource{}, dir_->path());
    form.show();
    QCOMPARE(form.pageCount(), 3);
    // Page files are named by number with a .trp suffix, e.g. "2.trp" for page 2.
    if (removedPage > 0)
        QVERIFY(QFile::remove(QDir(form.pageFolder()).filePath(QString::number(removedPage) + QStringLiteral(".trp"))));
    const QString pdf = dir_->filePath(QStringLiteral("out.pdf"));
    // A file name ending in .pdf makes Qt's printer write a PDF instead of going to a device.
    form.printer().setOutputFileName(pdf);

    const PrintOutcome out = form.printRange(first, last);

    QList<int> asked;
    for (const RecordingMessenger::Shown& m : messages_.shown)
        if (m.kind == Messenger::Kind::Question) {
            QCOMPARE(m.caption, QStringLiteral("警告  "));
            // The page number is the text after "第" less its last character: "共3页，现在要打印第2页" gives
            // "2页", then "2", then 2.
            asked.append(m.text.mid(m.text.indexOf(QStringLiteral("第")) + 1).chopped(1).toInt());
            QCOMPARE(m.text, QStringLiteral("共3页，现在要打印第%1页").arg(asked.last()));
        }
    QCOMPARE(asked, askedPages);
    QCOMPARE(out.pages, printed);
    // A job is counted only when at least one page was printed; without one the PDF is never
    // created.
    QCOMPARE(out.jobs, printed > 0 ? 1 : 0);
    if (removedPage > 0) {
        QCOMPARE(messages_.lastText(), QStringLiteral("没有该页  "));
        QCOMPARE(messages_.lastCaption(), QStringLiteral("没有该页名   "));
    }
    QCOMPARE(QFile::exists(pdf), printed > 0);
    if (printed > 0 && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        // \s+ absorbs pdfinfo's column padding between "Pages:" and the count.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(printed))));
    }
}

void TestPrintPreview::printingWithoutPagesDoesNothing()
{
    ScopedMessenger installed(&messages_);
    TPrintReporForm form(*db_, writeTemplate(QStringLiteral("无此表"), 4), report::ReportSource{}, dir_->path());
    form.show();
    // Generation already reported the missing table; clearing leaves only what printRange might
    // show.
    messages_.shown.clear();
    const QString pdf = dir_->filePath(QStringLiteral("none.pdf"));
    form.printer().setOutputFileName(pdf);
    const PrintOutcome out = form.printRange(1, 1);
    QCOMPARE(out.pages, 0);
    QVERIFY(messages_.shown.isEmpty());
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
