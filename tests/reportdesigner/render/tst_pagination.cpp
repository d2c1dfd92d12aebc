/*
 * Tests paginate() by turning each page it returns into a compact string and comparing it with the
 * expected layout for given band heights, master-row counts and detail-row counts. Each Case
 * builds its PageHeights with page() for the sheet and margins and with() for the band heights.
 * Its detail-row counts reach paginate as a callback indexed by master row and table. A second
 * test runs one larger layout twice and requires equal pages, every detail row placed once, and no
 * part but the page footer starting below the footer's top.
 */
#include "reportdesigner/render/Pagination.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace kesto::report;

namespace {

// A page as "T@10 D0@30 h0.1@40 r0.1.2@50 f0.1@60 S@70": part, master row, table, detail
// row, top.
QString describe(const Page& page)
{
    QStringList out;
    // Placements are written in the order the page holds them, so the footer shows where paginate
    // puts it: in "T@10 C@30 F@170 D0@40" it comes before the detail bands.
    for (const Placement& p : page) {
        QString s;
        switch (p.part) {
        case PlacedPart::PageHeader: s = QStringLiteral("H"); break;
        case PlacedPart::Title: s = QStringLiteral("T"); break;
        case PlacedPart::ColumnHeader: s = QStringLiteral("C"); break;
        case PlacedPart::PageFooter: s = QStringLiteral("F"); break;
        case PlacedPart::Summary: s = QStringLiteral("S"); break;
        // Only the parts that belong to a master row or a detail table print those indices; the
        // page-level parts print just their letter.
        case PlacedPart::Detail: s = QStringLiteral("D%1").arg(p.masterRow); break;
        case PlacedPart::DetailHeader: s = QStringLiteral("h%1.%2").arg(p.masterRow).arg(p.table); break;
        case PlacedPart::DetailFooter: s = QStringLiteral("f%1.%2").arg(p.masterRow).arg(p.table); break;
        case PlacedPart::DetailRow: s = QStringLiteral("r%1.%2.%3").arg(p.masterRow).arg(p.table).arg(p.detailRow); break;
        }
        out << s + QLatin1Char('@') + QString::number(p.top);
    }
    return out.join(QLatin1Char(' '));
}

struct Case {
    const char* name;
    PageHeights heights;
    int masterRows;
    QList<QList<int>> counts; // [master row][table]
    QStringList pages;
};

// Only the sheet height and margins are set; every band height keeps the value PageHeights starts
// with.
PageHeights page(int height, int top, int bottom)
{
    PageHeights h;
    h.pageHeight = height;
    h.topMargin = top;
    h.bottomMargin = bottom;
    return h;
}

// Takes the heights by value and returns the changed copy, so a case can build its heights inside
// one initializer expression.
template <typename F>
PageHeights with(PageHeights h, F f)
{
    f(h);
    return h;
}

QList<Case> cases()
{
    // Worked example: at height 200 with margins 10 and a 20 footer, the footer sits at 170 and
    // the body starts at 40 below title and column header. With 62-high details, D1 runs from 102
    // to 164 and stays. With 63-high details, D1 would end at 166, and it moves to the next page.
    return {
        {"title, three details and the summary directly below them on one page",
         with(page(200, 10, 10), [](PageHeights& h) { h.title = 20; h.detail = 10; h.summary = 15; }), 3, {},
         {"T@10 D0@30 D1@40 D2@50 S@60"}},
        {"footer on every page; without the first-page header, later pages start with it; the column header "
         "repeats after a detail band moved on",
         with(page(200, 10, 10),
              [](PageHeights& h) { h.pageHeader = 10; h.title = 20; h.columnHeader = 10; h.detail = 50; h.footer = 20; }),
         4, {}, {"T@10 C@30 F@170 D0@40 D1@90", "H@10 C@20 F@170 D2@30 D3@80"}},
        {"a detail band needing the free space minus 4 goes to the next page",
         with(page(200, 10, 10), [](PageHeights& h) { h.title = 20; h.columnHeader = 10; h.detail = 63; h.footer = 20; }),
         3, {}, {"T@10 C@30 F@170 D0@40", "C@10 F@170 D1@20 D2@83"}},
        {"a detail band leaving exactly the reserve stays",
         with(page(200, 10, 10), [](PageHeights& h) { h.title = 20; h.columnHeader = 10; h.detail = 62; h.footer = 20; }),
         2, {}, {"T@10 C@30 F@170 D0@40 D1@102"}},
        {"detail rows overflow below the page header; nothing repeated or lost",
         with(page(200, 10, 10),
              [](PageHeights& h) {
                  // No footer here, so the body ends at 190: r0.0.3 ends at 180, and a fifth row
                  // would end at 210, so it starts page two at 20, under the page header.
                  h.firstPageHeader = true; h.pageHeader = 10; h.columnHeader = 10; h.detail = 20;
                  // Going by the expected tops, the three numbers are the table's header, row and
                  // footer heights: h0.0 at 50 is followed by r0.0.0 at 60, and rows step by 30.
                  h.tables = {{10, 30, 10}};
              }),
         1, {{7}},
         {"H@10 C@20 D0@30 h0.0@50 r0.0.0@60 r0.0.1@90 r0.0.2@120 r0.0.3@150",
          "H@10 r0.0.4@20 r0.0.5@50 r0.0.6@80 f0.0@110"}},
        {"a page resuming in the second table; the next master row prints both tables",
         with(page(100, 0, 0), [](PageHeights& h) { h.detail = 10; h.tables = {{AbsentBand, 10}, {AbsentBand, 10}}; }),
         2, {{3, 8}, {1, 1}},
         {"D0@0 r0.0.0@10 r0.0.1@20 r0.0.2@30 r0.1.0@40 r0.1.1@50 r0.1.2@60 r0.1.3@70 r0.1.4@80 r0.1.5@90",
          "r0.1.6@0 r0.1.7@10 D1@20 r1.0.0@30 r1.1.0@40"}},
        {"a master row without detail rows prints no header, rows or footer",
         with(page(500, 0, 0), [](PageHeights& h) { h.detail = 10; h.tables = {{10, 10, 10}}; }), 2, {{0}, {1}},
         {"D0@0 D1@10 h1.0@20 r1.0.0@30 f1.0@40"}},
        {"a detail table's footer that does not fit goes to the next page",
         with(page(50, 0, 0), [](PageHeights& h) { h.detail = 10; h.tables = {{AbsentBand, 10, 15}}; }), 1, {{3}},
         {"D0@0 r0.0.0@10 r0.0.1@20 r0.0.2@30", "f0.0@0"}},
        {"without a detail band the master rows still advance",
         with(page(500, 0, 0), [](PageHeights& h) { h.tables = {{AbsentBand, 10}}; }), 2, {{2}, {2}},
         {"r0.0.0@0 r0.0.1@10 r1.0.0@20 r1.0.1@30"}},
        {"without a detail band or tables the report still ends",
         with(page(500, 0, 0), [](PageHeights& h) { h.title = 10; h.summary = 10; }), 3, {}, {"T@0 S@10"}},
        {"a band taller than an empty page is placed once per page",
         with(page(100, 0, 0), [](PageHeights& h) { h.detail = 150; }), 2, {}, {"D0@0", "D1@0"}},
        {"a detail row taller than an empty page is placed once per page",
         with(page(100, 0, 0), [](PageHeights& h) { h.tables = {{AbsentBand, 150}}; }), 1, {{2}},
         {"r0.0.0@0", "r0.0.1@0"}},
        {"the summary goes to a page of its own when it does not fit",
         with(page(100, 0, 0), [](PageHeights& h) { h.detail = 40; h.summary = 30; }), 2, {},
         {"D0@0 D1@40", "S@0"}},
        {"an empty result makes no pages",
         with(page(100, 0, 0), [](PageHeights& h) { h.title = 10; h.detail = 10; h.summary = 10; }), 0, {}, {}},
    };
}

} // namespace

TEST(Pagination, CasesGiveTheirPages)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto counts = c.counts;
        const QList<Page> pages = paginate(c.heights, c.masterRows,
                                           [&](int row, int table) { return counts.value(row).value(table); });
        QStringList got;
        for (const Page& p : pages)
            got << describe(p);
        // Joining the pages into one string checks the page count and every placement at once, and
        // a mismatch prints the whole layout.
        EXPECT_EQ(got.join(QStringLiteral("\n")).toStdString(), c.pages.join(QStringLiteral("\n")).toStdString());
    }
}

TEST(Pagination, TwoRunsBreakPagesAlike)
{
    PageHeights h = page(300, 10, 10);
    h.pageHeader = 15; h.columnHeader = 12; h.detail = 17; h.footer = 13; h.summary = 40;
    h.tables = {{9, 11, 14}, {AbsentBand, 7, AbsentBand}};
    // Counts fall in 0..22 and vary by row and table; row 0 of table 0 gives 0, so empty detail
    // tables are mixed in.
    auto count = [](int row, int table) { return (row * 7 + table * 3) % 23; };
    const QList<Page> first = paginate(h, 60, count);
    EXPECT_EQ(paginate(h, 60, count), first);
    // More than three pages ensures the checks below cross several page breaks.
    ASSERT_GT(first.size(), 3);
    // Every detail row of every master row is placed exactly once.
    int rows = 0;
    for (const Page& p : first)
        for (const Placement& pl : p) {
            rows += pl.part == PlacedPart::DetailRow;
            if (pl.part != PlacedPart::PageFooter) {
                // 277 is the footer's top: height 300 minus bottom margin 10 minus footer 13.
                EXPECT_LE(pl.top, 300 - 10 - 13);
            }
        }
    int expected = 0;
    for (int r = 0; r < 60; ++r)
        expected += count(r, 0) + count(r, 1);
    EXPECT_EQ(rows, expected);
}
