#pragma once

#include "reportdesigner/template/ElementKind.h"

#include <QIcon>

namespace kesto::report {

enum class Command { New, Open, Save, Copy, Cut, Paste, Delete, Properties, Exit };

// Small pictures drawn on the spot, so the library needs no resource files.
QIcon toolIcon(ElementKind kind);
QIcon commandIcon(Command command);

} // namespace kesto::report
