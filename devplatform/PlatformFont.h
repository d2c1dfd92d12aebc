#pragma once

class QFont;
class QWidget;

namespace kesto::PlatformFont {

// "宋体" at size 9, mapped to an installed Song/Ming face when the caller has not
// mapped it already (the library may run without the runtime's font set-up).
QFont windowFont();
// For multi-line boxes: a Song face whose lines do not touch. The first Song face
// fills its whole 12-pixel line at size 9, so stacked lines of a memo run together.
QFont memoFont();
// Sets the window font on `w`.
void apply(QWidget* w);

} // namespace kesto::PlatformFont
