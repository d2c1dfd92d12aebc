#pragma once

#include "core/metadata/Rules.h"

#include <QDate>
#include <QString>

namespace kesto {

class Database;

// The automatic numbers "增加" fills in: first numbers for an empty table, next numbers
// from the last one stored. The number is read from the table each time, so several
// users share one sequence through the database.
namespace AutoNumbering {

// "yyyy", "yyyymm", "yyyymmdd" or nothing, by the numbering style (1..7).
QString datePart(int styleNumber, const QDate& today);

// An empty table: "000001" for style 1, the date part followed by "000001" for the
// dated styles, empty for an unknown style. The prefix is left out: the user types the
// first number, later numbers follow its pattern.
QString firstNumber(const AutoNumber& rule, const QDate& today);
// The message shown after the first number was proposed (caption "警告  ").
QString firstNumberHint();

// The number after `last` (the greatest stored value): the tail after prefix and date
// part is counted on and keeps its width, leading zeros included (a carry out of that
// width is lost). The "分类" styles start again at 1 when the date part changes.
// Raises Error when the tail is not a whole number. An unknown style gives "".
QString nextNumber(const AutoNumber& rule, const QString& last, const QDate& today);

// The greatest stored value of the field, as text; nullopt when no row has one.
std::optional<QString> lastNumber(Database& db, const QString& table, const QString& field);

} // namespace AutoNumbering
} // namespace kesto
