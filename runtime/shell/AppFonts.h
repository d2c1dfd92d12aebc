#pragma once

class QFont;

namespace kesto::AppFonts {

// "宋体" at size 9 for every window, mapped to an installed Song/Ming face.
void apply();
QFont windowFont();
// The larger face of window titles (the logon header).
QFont titleFont();

} // namespace kesto::AppFonts
