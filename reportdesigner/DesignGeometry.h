#pragma once

#include "core/design/DesignHandles.h"

#include <QPoint>
#include <QRect>
#include <QList>
#include <QString>
#include <Qt>
#include <optional>

namespace kesto::report {

// The handles and their geometry are the two designers' common ones.
using kesto::Edges;
using kesto::Handle;
using kesto::cursorFor;
using kesto::handleAt;
using kesto::handleSquares;

// The box after dragging `h` by `delta` with the mouse now at `mouse`. While resizing, a
// mouse less than 5 pixels right of the left edge or below the top edge changes nothing.
Edges dragged(const Edges& e, Handle h, QPoint delta, QPoint mouse);

// Lengths in the property panel: centimetres with two decimals.
QString centimetres(int pixels);
// The pixels of a centimetre text; nothing for text that is not a number.
std::optional<int> pixelsFromCentimetres(const QString& text);

} // namespace kesto::report
