/*
 * Computes where each field's label and edit box go on a page, from layout settings clamped into
 * LayoutRanges. stacked puts every field in one column, automatic derives the rows per column from
 * the available height, and fixedColumns uses the configured column count. Both multi-column
 * layouts call place, which fills each column top to bottom before moving right by one pitch.
 */
#include "core/editing/PageLayout.h"

#include "core/config/FormSettings.h"

namespace kesto {

PageMetrics PageMetrics::from(const DataSettings& s)
{
    PageMetrics m;
    m.leftMargin = s.leftMargin;
    m.topMargin = s.topMargin;
    m.rowInterval = s.rowInterval;
    m.labelWidth = s.labelWidth;
    m.editWidth = s.editWidth;
    m.labelEditInte = s.labelEditInte;
    m.fixColCount = s.fixColCount;
    m.colInterval = s.colInterval;
    // labelHeight and boxHeight are not taken from the settings and keep their defaults.
    return m.bounded();
}

PageMetrics PageMetrics::bounded() const
{
    using namespace LayoutRanges;
    PageMetrics m = *this;
    m.leftMargin = Length.bounded(leftMargin);
    m.topMargin = Length.bounded(topMargin);
    m.rowInterval = RowInterval.bounded(rowInterval);
    m.labelWidth = Length.bounded(labelWidth);
    m.editWidth = EditWidth.bounded(editWidth);
    m.labelEditInte = Length.bounded(labelEditInte);
    m.fixColCount = Columns.bounded(fixColCount);
    m.colInterval = Length.bounded(colInterval);
    m.labelHeight = Length.bounded(labelHeight);
    m.boxHeight = Length.bounded(boxHeight);
    return m;
}

namespace PageLayout {
namespace {

// Places `count` fields in columns of `rows`, the first column at x = LeftMargin.
void place(const PageMetrics& m, int count, int rows, int pitch, PageGeometry& g)
{
    int x = m.leftMargin;
    int field = 0;
    while (field < count) {
        int y = 0;
        // Each label sits 3 pixels below the top of its box, and the last column may be shorter
        // than the others.
        for (int r = 0; r < rows && field < count; ++r, ++field) {
            g.labels.append(QRect(x, y + 3, m.labelWidth, m.labelHeight));
            g.boxes.append(QRect(x + m.labelWidth + m.labelEditInte, y, m.editWidth, m.boxHeight));
            y += m.rowInterval;
        }
        x += pitch;
    }
}

int columnsFor(int count, int rows)
{
    // Ceiling division, so 5 fields over 2 gives 3. rows must be at least 1, which both callers
    // ensure.
    return count / rows + (count % rows > 0 ? 1 : 0);
}

} // namespace

PageGeometry stacked(const PageMetrics& given, int count)
{
    const PageMetrics m = given.bounded();
    PageGeometry g;
    int y = 0;
    for (int i = 0; i < count; ++i) {
        // Stacked labels start at x = 0; only place applies the left margin.
        g.labels.append(QRect(0, y + 3, m.labelWidth, m.labelHeight));
        g.boxes.append(QRect(m.labelWidth + m.labelEditInte, y, m.editWidth, m.boxHeight));
        y += m.rowInterval;
    }
    g.columns = count > 0 ? 1 : 0;
    g.rows = count;
    g.panel = QSize(m.labelWidth + m.labelEditInte + m.editWidth, y);
    return g;
}

std::optional<PageGeometry> automatic(const PageMetrics& given, int count, int areaHeight, int panelTop)
{
    const PageMetrics m = given.bounded();
    // rowInterval is at least 1 after bounded, so the divisor is never zero. Example: area 500,
    // top 40, interval 23 gives 460 / 24 = 19, less one is 18 rows; 40 fields then need 3 columns,
    // and a pitch of 230 gives a panel of 740 by 414.
    const int rows = (areaHeight - panelTop) / (m.rowInterval + 1) - 1;
    if (rows < 1)
        return std::nullopt;
    PageGeometry g;
    g.rows = rows;
    g.columns = columnsFor(count, rows);
    const int pitch = m.labelWidth + m.editWidth + m.labelEditInte + 10;
    place(m, count, rows, pitch, g);
    g.panel = QSize(pitch * g.columns + 50, m.rowInterval * rows);
    return g;
}

std::optional<PageGeometry> fixedColumns(const PageMetrics& given, int count)
{
    const PageMetrics m = given.bounded();
    const int columns = m.fixColCount;
    // Having more fields than columns also means at least 2 rows, so place always gets a positive
    // row count.
    if (columns < 1 || count <= columns)
        return std::nullopt;
    PageGeometry g;
    g.columns = columns;
    // Fields still fill column by column: with 2 columns and 5 fields there are 3 rows, so the
    // first column holds 3 fields and the second holds 2.
    g.rows = columnsFor(count, columns);
    const int pitch = m.labelWidth + m.editWidth + m.labelEditInte + m.colInterval;
    g.panel = QSize(pitch * columns + 20, m.rowInterval * g.rows);
    place(m, count, g.rows, pitch, g);
    return g;
}

} // namespace PageLayout
} // namespace kesto
