#pragma once

#include <QString>
#include <QStringList>

namespace kesto {

// The statement of a multi-table query with a condition: the join's lines with the
// condition added to its WHERE line in parentheses (so an "or" stays inside), or as a
// WHERE line of its own when the join has none. An empty condition gives the plain join.
QString joinWithCondition(const QStringList& joinLines, const QString& condition);

} // namespace kesto
