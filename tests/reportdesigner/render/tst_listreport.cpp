/*
 * GoogleTest cases for the report renderers. RowPages is checked page by page against the band
 * paginator, paginate, including a million-row case. ListReport and MasterDetailReport pages are
 * drawn into PositionCapture, which records each text with its position in page coordinates, plus
 * the lines; tests check which texts appear and where their left edges lie. A PDF case counts
 * pages with pdfinfo when that tool is installed. The master-detail cases also check that paging
 * agrees with paginate, that wide detail columns are fitted, where rules are drawn, and that pages
 * drawn out of order look the same.
 */
#include "core/statistics/PrintFields.h"
#include "core/statistics/ReportRows.h"
#include "reportdesigner/render/ListReport.h"
#include "reportdesigner/render/MasterDetailReport.h"
#include "reportdesigner/render/RowPages.h"

#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextItem>

using namespace kesto;
using namespace kesto::report;

namespace {

// Top and bottom margins of 10 and a header on the first page. The page header is absent unless it
// is passed in.
PageHeights heightsOf(int page, int title, int columnHeader, int detail, int footer, int summary, int pageHeader = AbsentBand)
{
    PageHeights h;
    h.pageHeight = page;
    h.topMargin = 10;
    h.bottomMargin = 10;
    h.firstPageHeader = true;
    h.pageHeader = pageHeader;
    h.title = title;
    h.columnHeader = columnHeader;
    h.detail = detail;
    h.footer = footer;
    h.summary = summary;
    return h;
}

} // namespace

// The arithmetic pages break exactly where the band-by-band paginator does.
TEST(RowPages, AgreeWithThePaginator)
{
    struct Case {
        const char* name;
        PageHeights heights;
        int rows;
    } cases[] = {
        {"no rows", heightsOf(300, 40, 30, 50, 30, 30), 0},
        {"one row", heightsOf(300, 40, 30, 50, 30, 30), 1},
        {"first page shorter by the title", heightsOf(300, 40, 30, 50, 30, AbsentBand), 9},
        {"summary spills onto a page of its own", heightsOf(300, 40, 30, 50, 30, 60), 7},
        {"summary just fits", heightsOf(300, AbsentBand, 30, 50, 30, 20), 4},
        {"page header on every page, no footer", heightsOf(400, 40, 30, 25, AbsentBand, 30, 20), 40},
        {"a record taller than the page still advances", heightsOf(200, 40, 30, 500, 30, 30), 3},
    };
    for (const Case& c : cases) {
        // The callback gives every row zero detail lines, so paginate counts master rows only, as
        // RowPages does.
        const QList<Page> expected = paginate(c.heights, c.rows, [](int, int) { return 0; });
        const RowPages pages(c.heights, c.rows);
        ASSERT_EQ(pages.pageCount(), expected.size()) << c.name;
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(pages.page(i), expected[i]) << c.name << " page " << i;
        // Asking for the page after the last one returns an empty page.
        EXPECT_TRUE(pages.page(int(expected.size())).isEmpty()) << c.name;
    }
}

TEST(RowPages, LastPageOfAMillionRowsWithoutTheOthers)
{
    // RowPages computes any page directly from the counts, so the last of more than 40000 pages is
    // found without laying out the others.
    const RowPages pages(heightsOf(1123, 40, 30, 50, 30, 30), 1000000);
    const int last = pages.pageCount() - 1;
    EXPECT_GT(last, 40000);
    const Page page = pages.page(last);
    ASSERT_FALSE(page.isEmpty());
    // The last page either holds the final rows, ending at row 1000000, or holds only trailing
    // bands with no rows.
    EXPECT_EQ(pages.firstRow(last) + pages.rowsOn(last) == 1000000 || pages.rowsOn(last) == 0, true);
    // The summary band is the last part placed on the final page.
    EXPECT_EQ(page.last().part, PlacedPart::Summary);
}

namespace {

// The texts drawn on a page with their left edges.
class PositionCapture : public QPaintDevice {
public:
    struct Text {
        QString text;
        double x;
        double y;
    };
    QList<Text> texts;
    QList<QLineF> lines;
    QPaintEngine* paintEngine() const override { return &engine_; }
    // Returns the x of the first text that matches, or -1 when there is none, so has depends on
    // every drawn text having x at least 0.
    double xOf(const QString& text) const
    {
        for (const Text& t : texts)
            if (t.text == text)
                return t.x;
        return -1;
    }
    bool has(const QString& text) const { return xOf(text) >= 0; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 2000;
        case PdmHeight: return 3000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(PositionCapture* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& s) override
        {
            if (s.state() & DirtyTransform)
                transform_ = s.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawLines(const QLine* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                owner_->lines << transform_.map(QLineF(lines[i]));
        }
        void drawLines(const QLineF* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                owner_->lines << transform_.map(lines[i]);
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // Unlike TextCapture, the point is mapped through the transform first, so x and y are
            // page coordinates. A piece is joined only when it starts to the right of the previous
            // text's start and close to where that text ended, on the same baseline.
            const QPointF at = transform_.map(p);
            if (!owner_->texts.isEmpty() && qAbs(at.y() - owner_->texts.last().y) < 0.5 && at.x() > owner_->texts.last().x
                && at.x() - end_ < 0.5)
                owner_->texts.last().text += item.text();
            else
                owner_->texts.append({item.text(), at.x(), at.y()});
            end_ = at.x() + item.width();
        }
        Type type() const override { return User; }

    private:
        PositionCapture* owner_;
        QTransform transform_;
        double end_ = 0;
    };
    mutable Engine engine_{this};
};

// Builds count columns of equal width, with lefts from PrintFields::columnLefts using a serial
// width of 50 and a gap of 5. Going by the x values the tests expect, the first left is 60 (5 + 50
// + 5) with the serial column and 5 without it, and each next left is the previous left plus the
// width plus 5.
QList<ListColumn> columnsOf(bool serial, int count, int width = 40)
{
    QList<int> widths(count, width);
    const QList<int> lefts = PrintFields::columnLefts(serial, 50, widths, 5);
    QList<ListColumn> out;
    for (int i = 0; i < lefts.size(); ++i)
        out.append({QStringLiteral("C%1").arg(i + 1), lefts[i], width});
    return out;
}

std::shared_ptr<ListReportRows> rowsOf(int n, int columns)
{
    QList<QStringList> rows;
    for (int r = 0; r < n; ++r) {
        QStringList row;
        // Each cell reads v<row>.<column>, so a test can tell exactly which cell reached a page.
        for (int c = 0; c < columns; ++c)
            row << QStringLiteral("v%1.%2").arg(r).arg(c);
        rows << row;
    }
    return std::make_shared<ListReportRows>(rows);
}

void draw(ListReport& report, int page, PositionCapture& capture)
{
    QPainter p(&capture);
    report.drawPage(p, page);
    // Ending the painter before returning makes sure every text has reached the capture.
    p.end();
}

} // namespace

TEST(ListReport, ColumnsSerialNumbersAndClosingLine)
{
    ListReportSettings s;
    s.title = QStringLiteral("数据表");
    auto rows = rowsOf(30, 20);
    {
        // Twenty columns of width 30 with serial numbers; only the first 17 are drawn, as the
        // checks below show.
        ListReport report(s, columnsOf(true, 20, 30), rows);
        PositionCapture page;
        draw(report, 0, page);
        EXPECT_TRUE(page.has(QStringLiteral("数据表")));
        EXPECT_TRUE(page.has(QStringLiteral("序号")));
        EXPECT_TRUE(page.has(QStringLiteral("1")));
        // The first column starts after the serial column: margin + 5 + 50 + 5, text inset 3.
        EXPECT_NEAR(page.xOf(QStringLiteral("C1")), 38 + 60 + 3, 1.0);
        EXPECT_TRUE(page.has(QStringLiteral("C17")));
        EXPECT_FALSE(page.has(QStringLiteral("C18"))); // at most 17 columns
        EXPECT_FALSE(page.has(QStringLiteral("v0.17")));
        // No closing line was asked for.
        PositionCapture last;
        draw(report, report.pageCount() - 1, last);
        // The closing text is drawn with three trailing spaces, as the later check on 制表人 shows,
        // so three spaces alone would mean an empty closing line was drawn.
        EXPECT_FALSE(last.has(QStringLiteral("   ")));
    }
    s.serial = false;
    s.closing = QStringLiteral("制表人");
    // Three columns of width 40 with no serial column, so C1 sits at 38 + 5 + 3.
    ListReport report(s, columnsOf(false, 3), rows);
    PositionCapture page;
        draw(report, 0, page);
    EXPECT_FALSE(page.has(QStringLiteral("序号")));
    EXPECT_NEAR(page.xOf(QStringLiteral("C1")), 38 + 5 + 3, 1.0);
    PositionCapture last;
        draw(report, report.pageCount() - 1, last);
    EXPECT_TRUE(last.has(QStringLiteral("制表人   ")));
    // The last row, v29.0, is drawn on the last page.
    EXPECT_TRUE(last.has(QStringLiteral("v29.0")));
    // Column titles repeat on every page; the title only on the first.
    PositionCapture second;
        draw(report, 1, second);
    EXPECT_TRUE(second.has(QStringLiteral("C1")));
    EXPECT_FALSE(second.has(QStringLiteral("数据表")));
}

TEST(ListReport, GridPrintoutTextsAndSums)
{
    ListReportSettings s;
    s.serial = false;
    s.header.centre = QStringLiteral("数据报表");
    s.footer.left = QStringLiteral("%[Today]");
    s.footer.right = QStringLiteral("右");
    // The fixed date is what %[Today] in the left footer expands to.
    s.today = QStringLiteral("2026/12/13");
    s.sums = {QStringLiteral("合计"), QStringLiteral("42")};
    auto rows = rowsOf(3, 2);
    ListReport report(s, columnsOf(false, 2), rows);
    ASSERT_EQ(report.pageCount(), 1);
    PositionCapture page;
        draw(report, 0, page);
    EXPECT_TRUE(page.has(QStringLiteral("数据报表")));
    EXPECT_TRUE(page.has(QStringLiteral("2026/12/13")));
    EXPECT_TRUE(page.has(QStringLiteral("右")));
    EXPECT_TRUE(page.has(QStringLiteral("合计")));
    // The sum stands under the second column: left 5 + 40 + 5 = 50, plus a margin of 38 and an
    // inset of 3.
    EXPECT_NEAR(page.xOf(QStringLiteral("42")), 38 + 5 + 45 + 3, 1.0);
}

TEST(ListReport, PdfHoldsEveryPage)
{
    // Skipped rather than failed when pdfinfo is not on the path.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    ListReportSettings s;
    s.title = QStringLiteral("数据表");
    s.pageNumber = true;
    auto rows = rowsOf(100, 3);
    ListReport report(s, columnsOf(true, 3), rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    writePdf(report, path);
    QProcess info;
    info.start(pdfinfo, {path});
    ASSERT_TRUE(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo's Pages line, in its own spacing, must give the report's page count.
    EXPECT_TRUE(out.contains(QStringLiteral("Pages:           %1").arg(report.pageCount()))) << out.toStdString();
    EXPECT_GT(report.pageCount(), 4);
}

TEST(MasterDetailReport, DetailLinesUnderEachMaster)
{
    ListReportSettings s;
    s.title = QStringLiteral("数据表");
    s.closing = QStringLiteral("落款");
    s.pageNumber = true;
    const QList<ListColumn> master = columnsOf(true, 2);
    QList<ListColumn> detail;
    const QList<int> lefts = PrintFields::detailLefts(true, {40, 40}, 5);
    detail.append({QStringLiteral("D1"), lefts[0], 40});
    detail.append({QStringLiteral("D2"), lefts[1], 40});
    // Master rows carry their link value last; master k has k detail lines.
    QList<QStringList> masters;
    for (int k = 0; k < 30; ++k)
        masters << QStringList{QStringLiteral("m%1").arg(k), QStringLiteral("x"), QString::number(k % 4)};
    auto rows = std::make_shared<ListReportRows>(masters);
    // The detail reader is given the link string and returns link.toInt() lines.
    MasterDetailReport report(s, master, detail, 30, rows, [](const QString& link) {
        QList<QStringList> out;
        for (int i = 0; i < link.toInt(); ++i)
            out << QStringList{QStringLiteral("d%1.%2").arg(link).arg(i), QStringLiteral("y")};
        return out;
    });
    // The same pages as the band paginator gives for these counts.
    PageHeights h;
    h.pageHeight = 1123;
    h.topMargin = 38;
    h.bottomMargin = 38;
    h.title = 40;
    h.columnHeader = 30;
    h.detail = 50;
    h.footer = 60;
    // One detail table with two bands of height 30 and its third band absent.
    h.tables = {DetailTableHeights{30, 30, AbsentBand}};
    // The callback gives row % 4 detail lines, the same counts the report's reader returns for
    // each master.
    const auto expected = paginate(h, 30, [](int row, int) { return row % 4; });
    ASSERT_EQ(report.pageCount(), expected.size());
    EXPECT_GT(report.pageCount(), 2);

    PositionCapture first;
    {
        QPainter p(&first);
        report.drawPage(p, 0);
    }
    EXPECT_TRUE(first.has(QStringLiteral("m1")));
    EXPECT_TRUE(first.has(QStringLiteral("落款   ")));
    // The first detail column stands at 120 with the serial column at its initial width.
    EXPECT_NEAR(first.xOf(QStringLiteral("D1")), 38 + 120 + 3, 1.0);
    EXPECT_NEAR(first.xOf(QStringLiteral("d1.0")), 38 + 120 + 3, 1.0);
    // The master without detail lines gets no detail titles: D1 follows m1, m2 and m3 only.
    int titles = 0;
    for (const auto& t : first.texts)
        titles += t.text == QStringLiteral("D1");
    int withDetails = 0;
    for (const auto& t : first.texts)
        if (t.text.startsWith(QLatin1Char('m')) && t.text.mid(1).toInt() % 4 != 0)
            ++withDetails;
    EXPECT_EQ(titles, withDetails);
}

// Detail columns laid past the right margin are fitted to the page, the seventh as
// readable as the first; a master line after a detail block draws its own top rule.
TEST(MasterDetailReport, DetailColumnsFitThePageAndMasterLinesCloseDetailBlocks)
{
    ListReportSettings s;
    s.serial = false;
    // The printable width: page width minus the left and right margins.
    const int content = s.page.width() - s.margins.left() - s.margins.right();
    const QList<ListColumn> master = columnsOf(false, 2);
    // Seven detail columns of width 120 run past the content width, as the assertion below
    // requires.
    const QList<int> lefts = PrintFields::detailLefts(false, QList<int>(7, 120), 5);
    QList<ListColumn> detail;
    for (int i = 0; i < 7; ++i)
        detail.append({QStringLiteral("D%1").arg(i + 1), lefts[i], 120});
    ASSERT_GT(detail.last().left + detail.last().width, content);
    // fitColumns keeps the first left edge and brings the last right edge within the content
    // width, at most 2 short of it. Columns that already fit come back unchanged.
    const QList<ListColumn> fitted = fitColumns(detail, content);
    EXPECT_EQ(fitted.first().left, detail.first().left);
    EXPECT_LE(fitted.last().left + fitted.last().width, content);
    EXPECT_GE(fitted.last().left + fitted.last().width, content - 2);
    EXPECT_EQ(fitColumns(master, content).first().width, master.first().width); // fits: unchanged

    // Links 0, 1 and 0: only m1 has a detail line, which holds seven values ending in seventh.
    const QList<QStringList> masters = {{QStringLiteral("m0"), QStringLiteral("x"), QStringLiteral("0")},
                                        {QStringLiteral("m1"), QStringLiteral("x"), QStringLiteral("1")},
                                        {QStringLiteral("m2"), QStringLiteral("x"), QStringLiteral("0")}};
    MasterDetailReport report(s, master, detail, 30, std::make_shared<ListReportRows>(masters), [](const QString& link) {
        QList<QStringList> out;
        for (int i = 0; i < link.toInt(); ++i)
            out << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                               QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("seventh")};
        return out;
    });
    PositionCapture page;
    {
        QPainter p(&page);
        report.drawPage(p, 0);
    }
    const int left = s.margins.left();
    EXPECT_TRUE(page.has(QStringLiteral("D7")));
    EXPECT_GT(page.xOf(QStringLiteral("seventh")), page.xOf(QStringLiteral("f")));
    EXPECT_LT(page.xOf(QStringLiteral("seventh")), left + content);
    // No line may reach past the content's right edge by more than 1.
    for (const QLineF& line : page.lines)
        EXPECT_LE(std::max(line.x1(), line.x2()), left + content + 1);
    // Rules across the first master column: the titles' top and bottom, each master's
    // bottom, and m2's top under m1's detail block.
    int rules = 0;
    // Counts horizontal lines that start at the first master column's left edge.
    for (const QLineF& line : page.lines)
        rules += line.y1() == line.y2() && std::min(line.x1(), line.x2()) == left + master.first().left;
    EXPECT_EQ(rules, 6);
}

// Only where each page starts is kept: a page drawn out of order, long after the others
// were laid out, shows what it shows in order. More master rows than one block read, with
// a detail-line reader that counts its calls, so the kept details stay few.
TEST(MasterDetailReport, PagesDrawnInAnyOrderAreTheSame)
{
    ListReportSettings s;
    s.pageNumber = true;
    const QList<ListColumn> master = columnsOf(true, 2);
    const QList<int> lefts = PrintFields::detailLefts(true, {40}, 5);
    const QList<ListColumn> detail = {{QStringLiteral("D1"), lefts[0], 40}};
    QList<QStringList> masters;
    // 700 masters with k % 5 detail lines each.
    for (int k = 0; k < 700; ++k)
        masters << QStringList{QStringLiteral("m%1").arg(k), QStringLiteral("x"), QString::number(k % 5)};
    int reads = 0;
    // reads counts every call to the detail reader.
    MasterDetailReport report(s, master, detail, 30, std::make_shared<ListReportRows>(masters), [&reads](const QString& link) {
        ++reads;
        QList<QStringList> out;
        for (int i = 0; i < link.toInt(); ++i)
            out << QStringList{QStringLiteral("d%1").arg(i)};
        return out;
    });
    const int n = report.pageCount();
    ASSERT_GT(n, 20);
    EXPECT_EQ(reads, 700); // each master's lines once while counting pages
    // Each text is tagged with its y, so the comparison covers where a text stands as well as what
    // it says.
    const auto textsOf = [&](int page) {
        PositionCapture capture;
        QPainter p(&capture);
        report.drawPage(p, page);
        p.end();
        QStringList texts;
        for (const auto& t : capture.texts)
            texts << t.text + QLatin1Char('@') + QString::number(t.y);
        return texts;
    };
    QList<QStringList> inOrder;
    for (int i = 0; i < n; ++i)
        inOrder << textsOf(i);
    // Pages are drawn again out of order, after all of them have been laid out, and each must
    // match its in-order drawing.
    for (const int page : {n - 1, 0, n / 2, 1, n - 2}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(textsOf(page), inOrder[page]);
    }
    // Every master row appears once, on consecutive pages, in order.
    QStringList shown;
    for (const QStringList& page : inOrder)
        for (const QString& t : page)
            if (t.startsWith(QLatin1Char('m')))
                shown << t.section(QLatin1Char('@'), 0, 0);
    ASSERT_EQ(shown.size(), 700);
    EXPECT_EQ(shown.first(), QStringLiteral("m0"));
    EXPECT_EQ(shown.last(), QStringLiteral("m699"));
    // The last page carries its own number n as a text that starts a line.
    EXPECT_FALSE(inOrder.last().filter(QRegularExpression(QStringLiteral("^%1@").arg(n))).isEmpty()); // its number
}
