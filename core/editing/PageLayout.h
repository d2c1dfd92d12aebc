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

    static PageMetrics from(const DataSettings& s);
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
