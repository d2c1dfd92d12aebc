#pragma once

#include "core/db/DataType.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace kesto {

class Database;

// Whether a stored value can become a value of `target` without loss: numbers from
// number text, dates and times from their usual spellings, text no wider than `size`
// for "字符型", bytes only into picture and file columns. Empty values always can.
bool convertsTo(const QVariant& value, DType target, int size);

// The first value of `column` that cannot become `target`, as text to show; nullopt
// when every value can.
std::optional<QString> firstUnconvertibleValue(Database& db, const QString& table, const QString& column,
                                               DType target, int size);

// The width of the longest value of `column` written as text (0 for an empty table).
int longestText(Database& db, const QString& table, const QString& column);

} // namespace kesto
