#pragma once

#include <QString>

namespace kesto::PlatformHelp {

// The platform's help page, shipped as HTML in help/ beside the program and the library.
QString helpFile();
// Opens it with the desktop's viewer; nothing happens when it is missing.
void open();

} // namespace kesto::PlatformHelp
