#pragma once

#include <QString>

namespace kesto {

// The demo's designed screen: the staff card of "员工" with its photo, saved in the
// program folder and assigned to the table's single-table view.
void addDemoScreen(const QString& programFolder);

} // namespace kesto
