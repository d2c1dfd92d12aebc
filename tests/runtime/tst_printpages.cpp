// Printing pages of 96-dpi pixels: the true paper size at any printer resolution (a page
// is scaled once, also when it is a recorded picture), the range with its per-page
// question, one job when printing to a file, and errors raised.

#include "core/Error.h"
#include "runtime/reports/PrintPages.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kesto;

namespace {

// A4 paper in 96-dpi pixels, the unit pages are drawn in: 794 / 96 × 25.4 ≈ 210 mm and 1123 / 96 ×
// 25.4 ≈ 297 mm; the landscape cases swap the pair.
const QSize A4(794, 1123);

// A PDF printer at `dpi` writing `file`.
void toPdf(QPrinter& printer, const QString& file, int dpi, QSize page = A4)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(dpi);
    setPrinterPage(printer, page);
}

// A value of pdfinfo's report, e.g. "Pages" or "Page size"; empty without the tool.
QString pdfInfo(const QString& file, const QString& key)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    // If pdfinfo cannot start or does not finish within the default wait, the empty result makes
    // each comparison against it fail rather than pass.
    if (!p.waitForFinished())
        return {};
    // Each report line reads "Key: value". With the colon added, "Pages:          3" matches the
    // key "Pages", mid(6) leaves the padded count and trimmed() returns "3", while a "Page size"
    // line can never match "Pages".
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// Page 1 of `file` rasterised at 96 dpi; the bounding box of its dark pixels.
QRect inkAt96Dpi(const QString& file)
{
    const QString stem = file + QStringLiteral("-raster");
    // At -r 96 one raster pixel is one page pixel, so the ink box compares directly with the
    // rectangles drawn; -singlefile writes stem + ".png" with no page number appended.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                       file, stem});
    const QImage image(stem + QStringLiteral(".png"));
    // A null QRect united with a one-pixel rectangle gives just that pixel, so the first dark
    // pixel starts the box; a missing or blank image leaves it null and the callers' position
    // checks fail.
    QRect ink;
    // Grey below 128 counts as dark, so pale anti-aliased edge pixels stay out, which is why the
    // callers allow one or two pixels of slack.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

class TestPrintPages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void printedSizeFollowsTheResolution();
    void aPageKeepsItsPaperSizeAtThreeHundredDpi_data();
    void aPageKeepsItsPaperSizeAtThreeHundredDpi();
    void landscapePagesPrintLandscape();
    void theQuestionSkipsPagesOfTheRange();
    void printingToAFileIsOneJob();
    void skippingEveryPageStartsNoJob();
    void aPrinterThatCannotStartRaisesAnError();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    bool havePoppler_ = false;
};

void TestPrintPages::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    havePoppler_ = !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

void TestPrintPages::printedSizeFollowsTheResolution()
{
    // Each printed size is page size × dpi / 96, rounded: at 300 dpi 794 → 2481.25 → 2481 and 1123
    // → 3509.375 → 3509. At 96 dpi nothing changes, landscape swaps the pair and an empty page
    // stays empty.
    struct Case {
        QSize page;
        int dpi;
        QSize printed;
    } cases[] = {
        {A4, 96, A4},
        {A4, 300, QSize(2481, 3509)},
        {A4, 600, QSize(4962, 7019)}, // 4962.5 goes to the even neighbour
        {QSize(1123, 794), 300, QSize(3509, 2481)},
        {QSize(0, 0), 300, QSize(0, 0)},
    };
    for (const Case& c : cases)
        QCOMPARE(printedSize(c.page, c.dpi, c.dpi), c.printed);
}

void TestPrintPages::aPageKeepsItsPaperSizeAtThreeHundredDpi_data()
{
    // The column chooses whether the block is filled straight on the printer's painter or replayed
    // from a QPicture through drawPicturePage; both paths must scale exactly once.
    QTest::addColumn<bool>("recorded");
    QTest::newRow("drawn directly") << false;
    QTest::newRow("a recorded page picture") << true;
}

// A block one inch from the top left corner, two inches wide and one high, must come
// out there on paper; a page scaled twice lands three times too far and too large.
void TestPrintPages::aPageKeepsItsPaperSizeAtThreeHundredDpi()
{
    QFETCH(bool, recorded);
    if (!havePoppler_)
        QSKIP("pdfinfo and pdftoppm are not installed");
    const QRect block(96, 96, 192, 96);
    QPicture picture;
    {
        // The painter lives in its own scope so it ends, and the picture is complete, before
        // drawPicturePage replays it.
        QPainter p(&picture);
        p.fillRect(block, Qt::black);
    }
    const QString file = dir_->filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, file, 300);
    // Even at 300 dpi the callback gets the page in 96-dpi units. A failing QCOMPARE inside the
    // lambda returns from the lambda only, but QtTest still records the failure.
    const PrintOutcome out = printPages(printer, A4, 1, 1, [&](QPainter& p, int, const QRectF& page) {
        QCOMPARE(page, QRectF(0, 0, 794, 1123));
        if (recorded)
            drawPicturePage(p, picture);
        else
            p.fillRect(block, Qt::black);
    });
    QCOMPARE(out.pages, 1);
    QVERIFY2(pdfInfo(file, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")),
             qPrintable(pdfInfo(file, QStringLiteral("Page size"))));
    const QRect ink = inkAt96Dpi(file);
    // One pixel of slack on the corner and two on the size absorb edge rounding; a page scaled
    // twice would put the corner near 300 instead of 96, far outside them.
    QVERIFY2(std::abs(ink.left() - 96) <= 1 && std::abs(ink.top() - 96) <= 1, qPrintable(QDebug::toString(ink)));
    QVERIFY2(std::abs(ink.width() - 192) <= 2 && std::abs(ink.height() - 96) <= 2, qPrintable(QDebug::toString(ink)));
}

void TestPrintPages::landscapePagesPrintLandscape()
{
    if (!havePoppler_)
        QSKIP("pdfinfo is not installed");
    const QString file = dir_->filePath(QStringLiteral("wide.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, file, 300, QSize(1123, 794));
    QRectF seen;
    printPages(printer, QSize(1123, 794), 1, 1, [&](QPainter& p, int, const QRectF& page) {
        seen = page;
        p.fillRect(QRect(1123 - 96, 794 - 96, 96, 96), Qt::black); // the far corner stays on the paper
    });
    QCOMPARE(seen, QRectF(0, 0, 1123, 794));
    const QString size = pdfInfo(file, QStringLiteral("Page size"));
    // PDF points are 1/72 inch: 1123 × 72 / 96 = 842.25 and 794 × 72 / 96 = 595.5, so a landscape
    // page reports its width first.
    QVERIFY2(size.startsWith(QStringLiteral("842 x 595")), qPrintable(size));
    const QRect ink = inkAt96Dpi(file);
    // QRect::right() is left + width − 1, so a block ending at the page edge of 1123 × 794 reports
    // 1122 and 793.
    QVERIFY2(std::abs(ink.right() - 1122) <= 2 && std::abs(ink.bottom() - 793) <= 2, qPrintable(QDebug::toString(ink)));
}

void TestPrintPages::theQuestionSkipsPagesOfTheRange()
{
    const QString file = dir_->filePath(QStringLiteral("range.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, file, 300);
    QList<int> asked, drawn;
    // The second callback is asked before each page of the range; returning false skips that page
    // only, and the pages after it are still asked and drawn.
    const PrintOutcome out = printPages(
        printer, A4, 2, 4, [&](QPainter&, int page, const QRectF&) { drawn.append(page); },
        [&](int page) {
            asked.append(page);
            return page != 3;
        });
    QCOMPARE(asked, (QList<int>{2, 3, 4}));
    QCOMPARE(drawn, (QList<int>{2, 4}));
    QCOMPARE(out.pages, 2);
    QCOMPARE(out.jobs, 1);
    if (havePoppler_)
        QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
}

// A job per page into one file would leave only the last page in it.
void TestPrintPages::printingToAFileIsOneJob()
{
    const QString file = dir_->filePath(QStringLiteral("jobs.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, file, 300);
    // The per-page job mode is asked for, yet output to a file still yields one job holding all
    // three pages.
    const PrintOutcome out =
        printPages(printer, A4, 1, 3, [](QPainter& p, int, const QRectF&) { p.drawLine(0, 0, 100, 100); }, {},
                   PrintJobs::PerPageOnPrinter);
    QCOMPARE(out.jobs, 1);
    QCOMPARE(out.pages, 3);
    if (havePoppler_)
        QCOMPARE(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("3"));
}

void TestPrintPages::skippingEveryPageStartsNoJob()
{
    const QString file = dir_->filePath(QStringLiteral("none.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, file, 300);
    int drawn = 0;
    const PrintOutcome out =
        printPages(printer, A4, 1, 5, [&](QPainter&, int, const QRectF&) { ++drawn; }, [](int) { return false; });
    QCOMPARE(out.jobs, 0);
    QCOMPARE(out.pages, 0);
    QCOMPARE(drawn, 0);
    // With every page refused no job starts, so the PDF file is never created.
    QVERIFY(!QFile::exists(file));
}

void TestPrintPages::aPrinterThatCannotStartRaisesAnError()
{
    QPrinter printer(QPrinter::HighResolution);
    // The folder does not exist inside the temporary one, so the printer has nowhere to open the
    // file.
    toPdf(printer, dir_->filePath(QStringLiteral("no/such/folder/out.pdf")), 300);
    bool raised = false;
    try {
        printPages(printer, A4, 1, 1, [](QPainter&, int, const QRectF&) {});
    } catch (const Error& e) {
        raised = true;
        // The error's message must name the file it could not write; a QVERIFY failing here
        // returns from the test function.
        QVERIFY(e.message().contains(QStringLiteral("out.pdf")));
    }
    QVERIFY(raised);
}

QTEST_MAIN(TestPrintPages)
#include "tst_printpages.moc"
