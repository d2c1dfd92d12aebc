/*
 * Scans rows from the top, and the first row that is either empty above `row` or already holds
 * `picked` decides the result.
 */
#include "core/statistics/PickRows.h"

namespace kesto {

PickResult pickField(const QStringList& names, int row, const QString& picked)
{
    for (int r = 0; r < names.size(); ++r) {
        if (names.at(r).isEmpty() && r < row)
            return PickResult::Dropped;
        if (names.at(r) == picked)
            return PickResult::Duplicate;
    }
    return PickResult::Accepted;
}

} // namespace kesto
