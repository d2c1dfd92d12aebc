#pragma once

#include <QStringList>

namespace kesto {

// The field-pick grids (general statistics, printed lists): rows fill from the top
// without gaps, and each field appears once.
enum class PickResult { Accepted, Dropped, Duplicate };
// `names` holds the field name of each data row ("" when empty); `row` is 0-based.
// Dropped: a row above is still empty (the choice is undone without a word).
// Duplicate: some row, this one included, already holds the name ("此字段已被设置！  ").
PickResult pickField(const QStringList& names, int row, const QString& picked);

} // namespace kesto
