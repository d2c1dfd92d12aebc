/*
 * Hit-tests, drags and draws the selection handles of a box held as four edges: handleAt picks the
 * handle under the mouse, cursorFor gives its cursor shape, movedBy applies a drag to the matching
 * edges and handleSquares gives the squares to paint.
 */
#include "core/design/DesignHandles.h"

namespace kesto {

Handle handleAt(const Edges& e, QPoint p)
{
    const int x = p.x(), y = p.y();
    // Integer midpoints: left 10 and right 21 give mid 15.
    const int mid = e.left + (e.right - e.left) / 2;
    const int vmid = e.top + (e.bottom - e.top) / 2;
    // Bands are open: with top 10, y from 8 to 12 counts as the top edge.
    const bool atTop = e.top - 3 < y && y < e.top + 3;
    const bool atBottom = e.bottom - 3 < y && y < e.bottom + 3;
    // The middle band runs unevenly from mid-1 to mid+2; the corner bands run from right-2 to
    // right+1 and from left-2 to left+1.
    const bool atMidX = mid - 2 < x && x < mid + 3;
    const bool atMidY = vmid - 2 < y && y < vmid + 3;
    const bool atRightCorner = e.right - 3 < x && x < e.right + 2;
    const bool atLeftCorner = e.left - 3 < x && x < e.left + 2;
    // The tests run in the enum's order, so where bands overlap on a small box the lower-numbered
    // handle wins, and any handle wins over the inside.
    if (atMidX && atTop)
        return Handle::TopMiddle;
    if (atRightCorner && atTop)
        return Handle::TopRight;
    if (e.right - 3 < x && x < e.right + 3 && atMidY)
        return Handle::RightMiddle;
    if (atRightCorner && atBottom)
        return Handle::BottomRight;
    if (atMidX && atBottom)
        return Handle::BottomMiddle;
    if (atLeftCorner && atBottom)
        return Handle::BottomLeft;
    if (e.left - 3 < x && x < e.left + 3 && atMidY)
        return Handle::LeftMiddle;
    if (atLeftCorner && atTop)
        return Handle::TopLeft;
    // The inside is strictly between the edges, so a point on an edge away from any handle gives
    // None.
    if (e.left < x && x < e.right && e.top < y && y < e.bottom)
        return Handle::Inside;
    return Handle::None;
}

Qt::CursorShape cursorFor(Handle h)
{
    switch (h) {
    case Handle::TopMiddle:
    case Handle::BottomMiddle: return Qt::SizeVerCursor;
    case Handle::TopRight:
    case Handle::BottomLeft: return Qt::SizeBDiagCursor;
    case Handle::RightMiddle:
    case Handle::LeftMiddle: return Qt::SizeHorCursor;
    case Handle::BottomRight:
    case Handle::TopLeft: return Qt::SizeFDiagCursor;
    case Handle::Inside: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

Edges movedBy(const Edges& e, Handle h, QPoint delta)
{
    Edges out = e;
    const int dx = delta.x(), dy = delta.y();
    switch (h) {
    case Handle::Inside:
        out.left += dx;
        out.right += dx;
        out.top += dy;
        out.bottom += dy;
        break;
    case Handle::TopMiddle: out.top += dy; break;
    case Handle::TopRight: out.top += dy; out.right += dx; break;
    case Handle::RightMiddle: out.right += dx; break;
    case Handle::BottomRight: out.bottom += dy; out.right += dx; break;
    case Handle::BottomMiddle: out.bottom += dy; break;
    case Handle::BottomLeft: out.bottom += dy; out.left += dx; break;
    case Handle::LeftMiddle: out.left += dx; break;
    case Handle::TopLeft: out.top += dy; out.left += dx; break;
    default: break;
    }
    return out;
}

QList<QRect> handleSquares(const Edges& e)
{
    const int mid = e.left + (e.right - e.left) / 2;
    const int vmid = e.top + (e.bottom - e.top) / 2;
    QList<QRect> out;
    // Squares are 5 by 5 pixels centred on each point, listed from the top-left corner clockwise.
    for (QPoint c : {QPoint(e.left, e.top), QPoint(mid, e.top), QPoint(e.right, e.top), QPoint(e.right, vmid),
                     QPoint(e.right, e.bottom), QPoint(mid, e.bottom), QPoint(e.left, e.bottom), QPoint(e.left, vmid)})
        out.append(QRect(c.x() - 2, c.y() - 2, 5, 5));
    return out;
}

} // namespace kesto
