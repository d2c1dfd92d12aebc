#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <Qt>

namespace kesto {

// The eight handles of a selected element in the two designers, numbered as they test
// them, and the inside, which moves the whole element.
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

// Edges as templates store them: left, top, right, bottom.
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Edges&) const = default;
};

// The handle under `p` (within about 3 pixels), handles first, then the inside.
Handle handleAt(const Edges& e, QPoint p);
Qt::CursorShape cursorFor(Handle h);
// The box after dragging `h` by `delta`: the inside moves it, a handle moves its edge or
// edges. Nothing stops an edge from passing the opposite one.
Edges movedBy(const Edges& e, Handle h, QPoint delta);
// The little squares of the selection marks (corners and edge midpoints).
QList<QRect> handleSquares(const Edges& e);

} // namespace kesto
