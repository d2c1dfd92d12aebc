/*
 * Tests PageLayout, which places label and edit box rectangles for a record page from PageMetrics.
 * automatic() chooses the rows per column from the available height, fixedColumns() spreads the
 * fields over a set number of columns, and stacked() builds one column from the top. columnSizes()
 * recovers how many fields went into each column from the label x positions, so tests can check
 * the split without listing every rectangle. The last test feeds extreme metrics and expects
 * bounded() and all three layouts to return without crashing.
 */
#include "core/editing/PageLayout.h"

#include <gtest/gtest.h>
#include <climits>

using namespace kesto;

namespace {

// These metrics are used by most tests; the column pitch is labelWidth + editWidth + labelEditInte
// + colInterval = 60 + 150 + 10 + 10 = 230.
PageMetrics metrics()
{
    PageMetrics m;
    m.leftMargin = 20;
    m.topMargin = 20;
    m.rowInterval = 23;
    m.labelWidth = 60;
    m.editWidth = 150;
    m.labelEditInte = 10;
    m.fixColCount = 2;
    m.colInterval = 10;
    return m;
}

// Fields per column, read from the label positions.
std::vector<int> columnSizes(const PageGeometry& g)
{
    std::vector<int> sizes;
    // Labels arrive column by column, so each change of x starts a new count; this relies on the
    // labels being ordered by column.
    int lastX = -1;
    for (const QRect& r : g.labels) {
        if (r.x() != lastX) {
            sizes.push_back(0);
            lastX = r.x();
        }
        ++sizes.back();
    }
    return sizes;
}

} // namespace

TEST(PageLayout, AutomaticSpreadsSevenFieldsOverThreeColumns)
{
    const PageMetrics m = metrics();
    // Three rows: (area - top) div 24 - 1 = 3 for an area of 20 + 96.
    const auto g = PageLayout::automatic(m, 7, 20 + 4 * 24, 20);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->rows, 3);
    EXPECT_EQ(g->columns, 3);
    EXPECT_EQ(columnSizes(*g), (std::vector<int>{3, 3, 1}));
    // One column's width: label, gap, box and column interval.
    const int pitch = 60 + 150 + 10 + 10;
    // The label sits 3 pixels below the top of its box, and the first box starts at y 0, not at
    // the top margin.
    EXPECT_EQ(g->labels[0], QRect(20, 3, 60, m.labelHeight));
    EXPECT_EQ(g->boxes[0], QRect(20 + 60 + 10, 0, 150, m.boxHeight));
    EXPECT_EQ(g->boxes[2].y(), 2 * 23);
    EXPECT_EQ(g->labels[3], QRect(20 + pitch, 3, 60, m.labelHeight));
    EXPECT_EQ(g->boxes[6].topLeft(), QPoint(20 + 2 * pitch + 70, 0));
    EXPECT_EQ(g->panel, QSize(pitch * 3 + 50, 23 * 3));
}

TEST(PageLayout, AutomaticFillsOneColumnWhenAllFit)
{
    const auto g = PageLayout::automatic(metrics(), 4, 600, 20);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->columns, 1);
    EXPECT_EQ(columnSizes(*g), (std::vector<int>{4}));
}

TEST(PageLayout, AutomaticIsSkippedBelowTwoRows)
{
    struct Case {
        int areaHeight;
        bool laidOut;
    };
    // Two rows of 24 pixels below a top of 20 give one row per column; less gives none.
    for (const Case& c : {Case{20 + 48, true}, Case{20 + 47, false}, Case{10, false}, Case{0, false}}) {
        SCOPED_TRACE(c.areaHeight);
        EXPECT_EQ(PageLayout::automatic(metrics(), 7, c.areaHeight, 20).has_value(), c.laidOut);
    }
}

TEST(PageLayout, FixedColumns)
{
    struct Case {
        int columns;
        int fields;
        std::vector<int> sizes; // empty: nothing moves
    };
    const Case cases[] = {
        {2, 5, {3, 2}},
        {2, 2, {}},
        {2, 1, {}},
        {3, 7, {3, 3, 1}},
        {4, 5, {2, 2, 1}}, // two rows per column: the fourth column stays empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns, " << c.fields << " fields");
        PageMetrics m = metrics();
        m.fixColCount = c.columns;
        m.colInterval = 30;
        const auto g = PageLayout::fixedColumns(m, c.fields);
        if (c.sizes.empty()) {
            EXPECT_FALSE(g);
            continue;
        }
        ASSERT_TRUE(g);
        EXPECT_EQ(columnSizes(*g), c.sizes);
        // The pitch here uses the colInterval of 30 set above.
        const int pitch = 60 + 150 + 10 + 30;
        // The panel height comes from the first, fullest column: its rows times 23.
        EXPECT_EQ(g->panel, QSize(pitch * c.columns + 20, 23 * int(c.sizes.front())));
        EXPECT_EQ(g->labels.back().x(), 20 + pitch * int(c.sizes.size() - 1));
    }
}

TEST(PageLayout, StackedBuildsOneColumnFromTheTop)
{
    const auto g = PageLayout::stacked(metrics(), 3);
    ASSERT_EQ(g.boxes.size(), 3);
    // The stacked layout starts at x 0 with no margin; box 2 is at y 2 × 23 = 46, and the panel is
    // 3 × 23 = 69 tall.
    EXPECT_EQ(g.labels[0], QRect(0, 3, 60, 17));
    EXPECT_EQ(g.boxes[2], QRect(70, 46, 150, 21));
    EXPECT_EQ(g.panel.height(), 69);
}

TEST(PageLayout, AbsurdMetricsNeverCrash)
{
    // RowInterval = -1 divided by zero; other values overflowed or turned the page inside out.
    const int values[] = {-1, 0, -2, INT_MIN, INT_MAX};
    for (int v : values) {
        SCOPED_TRACE(v);
        PageMetrics m = metrics();
        m.rowInterval = v;
        m.labelWidth = v;
        m.editWidth = v;
        m.labelEditInte = v;
        m.leftMargin = v;
        m.fixColCount = v;
        m.colInterval = v;
        // bounded() must put each value into its LayoutRanges range and keep editWidth at least 1.
        const PageMetrics b = m.bounded();
        EXPECT_TRUE(LayoutRanges::RowInterval.contains(b.rowInterval));
        EXPECT_TRUE(LayoutRanges::Columns.contains(b.fixColCount));
        EXPECT_GE(b.editWidth, 1);
        // automatic() is given the unbounded metrics; any layout it returns must have at least one
        // row and a panel of non-negative size.
        const auto g = PageLayout::automatic(m, 7, 600, 20);
        if (g) {
            EXPECT_GE(g->rows, 1);
            EXPECT_GE(g->panel.width(), 0);
            EXPECT_GE(g->panel.height(), 0);
        }
        // The result is ignored; only the return without a crash is checked.
        PageLayout::fixedColumns(m, 7);
        EXPECT_EQ(PageLayout::stacked(m, 3).boxes.size(), 3);
    }
}
