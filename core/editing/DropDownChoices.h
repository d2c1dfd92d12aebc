#pragma once

#include <QString>
#include <QStringList>

namespace kesto {

class Database;

// The drop-down choices of a field, kept in `FSelect` of its dictionary row.
namespace DropDownChoices {

// The choices of the row whose FName is `field`; empty without a dictionary or row.
QStringList read(Database& db, const QString& table, const QString& field);
// Replaces the choices of that row (lines joined by CR LF).
void write(Database& db, const QString& table, const QString& field, const QStringList& lines);

// The fields whose style is a drop-down, in dictionary order.
QStringList dropDownFields(Database& db, const QString& table);

// "自动搜寻": adds the distinct values of the column as new lines, an empty value as an
// empty line; values already among the lines are not added, and at most MaxSearched
// are (a list longer than that is no choice). Returns the new lines.
constexpr int MaxSearched = 1000;
QStringList autoSearch(Database& db, const QString& table, const QString& field);
inline const QString AutoSearchDone = QStringLiteral("搜寻完毕！  ");
inline const QString AutoSearchCaption = QStringLiteral("搜寻   ");

} // namespace DropDownChoices
} // namespace kesto
