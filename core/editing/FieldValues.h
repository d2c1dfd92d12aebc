#pragma once

#include "core/db/DataType.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace kesto {

// Typed text on its way into a statement. Dates and times are stored as ISO text, so a
// date the user types ("2007-9-1") is normalised first: comparisons and sorting then
// work on the text. Each function gives nullopt for text it cannot read.
namespace FieldValues {

std::optional<QString> normalizeDate(const QString& text);     // "yyyy-MM-dd"
std::optional<QString> normalizeTime(const QString& text);     // "hh:mm:ss"
std::optional<QString> normalizeDateTime(const QString& text); // "yyyy-MM-dd hh:mm:ss"
// A finite number; "inf", "nan" and overflowing text are no numbers.
std::optional<double> parseNumber(const QString& text);
// A currency value as exact decimal text with at most 4 decimals (more are rounded);
// nullopt for text that is no number or beyond 15 whole digits.
std::optional<QString> exactCurrency(const QString& text);
std::optional<qlonglong> parseInteger(const QString& text);

bool isDateLike(FieldKind k); // date, time, date-time
bool isTextual(FieldKind k);  // string, wide string, memo
bool isNumeric(FieldKind k);
bool isBinary(FieldKind k);   // picture, file

// The value a statement binds for what was typed or picked for a field of kind `k`:
// empty text is NULL for every kind but text; numbers are checked; dates normalised;
// bytes pass. Raises Error with a readable text when the value does not fit.
QVariant storable(FieldKind k, const QVariant& value);

// A stored value as the user types it: dates and times in the forms above, whichever
// backend read them (a server hands back typed values, the embedded file its text).
QString editText(const QVariant& stored);

// A multi-choice field: the chosen item alone when the field is empty, else appended
// after "、".
QString appendChoice(const QString& current, const QString& item);
inline const QString ChoiceSeparator = QStringLiteral("、");

} // namespace FieldValues
} // namespace kesto
