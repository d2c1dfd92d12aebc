/*
 * Decides whether a workbook number format shows a number, a date or a time of day, from its
 * built-in id or from the text of a custom code. It then turns a day serial into the matching
 * QDate, QDateTime or QTime.
 */
#include "core/importing/NumberFormats.h"

#include <QDateTime>
#include <QTime>
#include <cmath>

namespace kesto {
namespace {

bool isBuiltInDate(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isBuiltInTimeOnly(int id)
{
    return (id >= 18 && id <= 21) || (id >= 45 && id <= 47);
}

} // namespace

// Read from the code with quoted text, escapes and colour or locale brackets left out.
NumberShown formatCodeShows(const QString& code)
{
    // Letters are collected lower-cased outside quotes and brackets. "[h]:mm" yields "h:mm", which
    // has a time letter and no y or d, so it gives TimeOfDay; "mmm" on its own counts as a date.
    QString tokens;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (bracket) {
            if (c == QLatin1Char(']'))
                bracket = false;
            else if (QStringLiteral("hHmMsS").contains(c))
                tokens += c.toLower(); // [h]:mm elapsed time
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The character after an escape, padding or fill mark is skipped along with it.
            ++i;
        } else if (c == QLatin1Char(';')) {
            break; // the format for positive numbers decides
        } else {
            tokens += c.toLower();
        }
    }
    if (tokens.contains(QLatin1String("general")))
        return NumberShown::Number;
    const bool date = tokens.contains(QLatin1Char('y')) || tokens.contains(QLatin1Char('d'));
    const bool time = tokens.contains(QLatin1Char('h')) || tokens.contains(QLatin1Char('s'));
    if (time && !date)
        return NumberShown::TimeOfDay;
    if (date || time || tokens.contains(QLatin1Char('m')))
        return NumberShown::Date;
    return NumberShown::Number;
}

NumberShown numberFormatShows(int id, NumberShown custom)
{
    // The time-only ranges lie inside the date ranges, so they are tested first.
    if (isBuiltInTimeOnly(id) || custom == NumberShown::TimeOfDay)
        return NumberShown::TimeOfDay;
    if (isBuiltInDate(id) || custom == NumberShown::Date)
        return NumberShown::Date;
    return NumberShown::Number;
}

QVariant serialDateValue(double serial, NumberShown shown, const QDate& epoch)
{
    if (shown == NumberShown::Number || !std::isfinite(serial) || serial < 0 || serial > 2958465) // past 9999-12-31
        return {};
    const qint64 days = qint64(std::floor(serial));
    // Seconds are rounded and a full day is carried: a fraction that rounds to 86400 seconds gives
    // midnight of the next day.
    const qint64 seconds = std::llround((serial - double(days)) * 86400.0);
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    const QDate day = epoch.addDays(days + seconds / 86400);
    if (shown == NumberShown::TimeOfDay)
        return time;
    if (seconds == 0 && serial == std::floor(serial))
        return day;
    return QDateTime(day, time);
}

} // namespace kesto
