#pragma once

#include "core/metadata/Rules.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

class Database;
class Dialect;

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
// part is counted on and keeps its width, leading zeros included; a carry out of that
// width widens it (NO9999, NO10000). The "分类" styles start again at 1 when the date
// part changes. Raises Error when the tail is not a whole number. An unknown style
// gives "".
QString nextNumber(const AutoNumber& rule, const QString& last, const QDate& today);

// The greatest stored value of the field, as text: the longest first, then the greatest
// text, so NO10000 comes after NO9999. Values that begin with `prefix` are preferred;
// when none does, the greatest of all. nullopt when no row has one. Served by the index
// of numberIndexColumns().
std::optional<QString> lastNumber(Database& db, const QString& table, const QString& field,
                                  const QString& prefix = {});
// What the index of a numbered field holds, in this order.
QStringList numberIndexColumns(const Dialect& d, const QString& field);

// The number a new record gets from the table as it is now: the first number (and
// `isFirst`) on a table without numbers, else the next one. Raises Error as nextNumber.
QString proposedNumber(Database& db, const QString& table, const AutoNumber& rule, const QDate& today,
                       bool* isFirst = nullptr);

// While a new record is written: when its number (`proposed`) is taken already, for
// instance by another user who added at the same time, the next free one. Takes the
// table's numbering lock first, so two writers never get the same number; call it
// inside the write's transaction. Empty values and unknown styles are kept.
QString confirmedNumber(Database& db, const QString& table, const AutoNumber& rule, const QString& proposed,
                        const QDate& today);

// The numbers of many new records written at once, in their order: each as
// proposedNumber() would give it once the records before it were stored. The table's
// numbering lock is taken and the greatest stored numbers read once, at construction,
// inside the batch's transaction.
class NumberSequence {
public:
    NumberSequence(Database& db, const QString& table, AutoNumber rule, const QDate& today);
    // The number of the next record: `given` when it is not empty (it then counts as
    // stored), else the next one. Raises Error as nextNumber.
    QString take(const QString& given);

private:
    void stored(const QString& number);
    std::optional<QString> last() const;

    AutoNumber rule_;
    QDate today_;
    QString sameDay_;                     // prefix and today's date part ("分类" styles)
    std::optional<QString> all_, prefixed_, todays_;
};

} // namespace AutoNumbering
} // namespace kesto
