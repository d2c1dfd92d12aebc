#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

namespace kesto {

struct DataSettings;

// Where the labels and boxes of a page go. Pure arithmetic over the layout variables,
// so that the window only applies the rectangles it is given.
struct PageGeometry {
    QList<QRect> labels; // in the page panel's coordinates, field order
    QList<QRect> boxes;
    QSize panel;         // the page panel's size
    int columns = 0;
    int rows = 0;        // rows per column
};

// The values a layout variable may take. Below them a page divides by zero or turns
// inside out; above them it needs more room than any screen has.
struct LayoutRange {
    int min;
    int max;
    int bounded(int v) const { return v < min ? min : v > max ? max : v; }
    bool contains(int v) const { return v >= min && v <= max; }
};
namespace LayoutRanges {
constexpr LayoutRange Length{0, 2000}; // widths, margins and gaps, in pixels
constexpr LayoutRange EditWidth{1, 2000};
constexpr LayoutRange RowInterval{1, 1000};
constexpr LayoutRange Columns{1, 50};
} // namespace LayoutRanges

struct PageMetrics {
    int leftMargin = 20;
    int topMargin = 20;
    int rowInterval = 23;
    int labelWidth = 60;
    int editWidth = 150;
    int labelEditInte = 10;
    int fixColCount = 2;
    int colInterval = 10;
    int labelHeight = 17; // a label is as high as its font
    int boxHeight = 21;

    // From the settings, each value brought into its range (LayoutRanges), whatever a
    // settings file holds.
    static PageMetrics from(const DataSettings& s);
    // This one with each value brought into its range.
    PageMetrics bounded() const;
};

namespace PageLayout {

// Every field under the one before it, from the top: the page as it is built, before a
// layout spreads it over columns. The panel is as wide as one column.
PageGeometry stacked(const PageMetrics& m, int count);

// The single-table layout: as many rows per column as the page area holds below the
// panel's top, as many columns as that needs. Nothing when the area is lower than two
// rows: the page then keeps its previous positions.
std::optional<PageGeometry> automatic(const PageMetrics& m, int count, int areaHeight, int panelTop);

// The master-detail layout: FixColCount columns. Nothing when there are no more fields
// than columns.
std::optional<PageGeometry> fixedColumns(const PageMetrics& m, int count);

} // namespace PageLayout
} // namespace kesto
