#pragma once

#include <QPoint>
#include <QRect>
#include <QList>
#include <QString>
#include <Qt>
#include <optional>

namespace kesto::report {

// The eight handles of a selected element, numbered as the designer tests them, and
// the inside, which moves the whole element.
enum class Handle {
    None = -1,
    Inside = 0,
    TopMiddle = 1,
    TopRight = 2,
    RightMiddle = 3,
    BottomRight = 4,
    BottomMiddle = 5,
    BottomLeft = 6,
    LeftMiddle = 7,
    TopLeft = 8,
};

// Edges as the template stores them: left, top, right, bottom (right and bottom on the
// element, not one past it).
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Edges&) const = default;
};

// The handle under `p`, handles first (1 to 8), then the inside; `e` is already scaled.
Handle handleAt(const Edges& e, QPoint p);
Qt::CursorShape cursorFor(Handle h);

// The box after dragging `h` by `delta` with the mouse now at `mouse`. While resizing, a
// mouse less than 5 pixels right of the left edge or below the top edge changes nothing.
Edges dragged(const Edges& e, Handle h, QPoint delta, QPoint mouse);

// The nine little squares of the selection marks (corners and edge midpoints).
QList<QRect> handleSquares(const Edges& e);

// Lengths in the property panel: centimetres with two decimals.
QString centimetres(int pixels);
// The pixels of a centimetre text; nothing for text that is not a number.
std::optional<int> pixelsFromCentimetres(const QString& text);

} // namespace kesto::report
