#pragma once

#include <QString>

namespace kesto::PlatformHelp {

// The platform's help page, shipped beside the program as HTML.
QString helpFile();
// Opens it with the desktop's viewer; nothing happens when it is missing.
void open();

} // namespace kesto::PlatformHelp
