#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace kesto {

// What a workbook's number format makes of a stored number, for .xlsx and .xls alike: a
// number, a date (with the time of day when the number has a fraction) or a time of day.
enum class NumberShown : char { Number, Date, TimeOfDay };

// What a format code a workbook defines shows ("yyyy-mm-dd", "[h]:mm", "#,##0.00").
NumberShown formatCodeShows(const QString& code);

// What number format `id` shows: a built-in one, or `custom`, what the code the workbook
// gives that number shows.
NumberShown numberFormatShows(int id, NumberShown custom = NumberShown::Number);

// `serial` (days since `epoch`, the fraction the time of day) as the date, date and time
// or time of day the format shows; a null QVariant for a number, or for a serial past the
// dates a workbook can hold, which stays a number.
QVariant serialDateValue(double serial, NumberShown shown, const QDate& epoch);

} // namespace kesto
