#pragma once

#include <QDate>

namespace kesto::test {

// The day tests make the demo on: its dated rows and order numbers follow from it
// (inbound orders on 2026-12-01 and 12-05, the outbound order due on 12-10).
inline QDate demoDay() { return QDate(2026, 12, 8); }

} // namespace kesto::test
