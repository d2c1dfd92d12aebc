/*
 * Decides whether the stored values of a column can become another data type, and measures the
 * widest value as text. A value is first turned into text, with dates written in ISO-like form. It
 * is then tested for the target type: numbers must parse, and dates and times must fit one of a
 * short list of formats. `firstUnconvertibleValue` and `longestText` each read the column's
 * non-NULL values and feed each one through these helpers.
 */
#include "core/metadata/ValueConversion.h"

#include "core/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QTime>
#include <limits>

namespace kesto {
namespace {

bool isBinary(const QVariant& v)
{
    // Only a byte array counts as binary. Every other type goes through its text form.
    return v.typeId() == QMetaType::QByteArray;
}

// Date-times are written with a space between date and time so that `isDateTime` can split them
// there.
QString asText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return v.toString();
    }
}

bool isDate(const QString& text)
{
    // The formats are tried in order. "2007-9-1" fails "yyyy-MM-dd" but passes "yyyy-M-d".
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d"})
        if (QDate::fromString(text, QLatin1String(f)).isValid())
            return true;
    return false;
}

bool isTime(const QString& text)
{
    for (const char* f : {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hh:mm:ss.zzz"})
        if (QTime::fromString(text, QLatin1String(f)).isValid())
            return true;
    return false;
}

bool isDateTime(const QString& text)
{
    // The text is split at its first space. "2007-09-01 08:30:00" gives date "2007-09-01" and time
    // "08:30:00". A text with no space gives an empty time.
    const QString date = text.section(QLatin1Char(' '), 0, 0);
    const QString time = text.section(QLatin1Char(' '), 1).trimmed();
    // When the part before the space is no date, the whole text gets one more try as ISO 8601,
    // e.g. "2007-09-01T08:30:00".
    if (!isDate(date)) {
        const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
        return iso.isValid();
    }
    return time.isEmpty() || isTime(time);
}

// A date-time whose time part is midnight: the date alone keeps everything.
bool isWholeDay(const QString& text)
{
    const QString time = text.section(QLatin1Char(' '), 1).trimmed();
    // Only an exact "hh:mm:ss" midnight counts. "2007-09-01 00:00:00" is a whole day, but
    // "2007-09-01 0:00" is not, because "0:00" does not parse with that format.
    return isDateTime(text) && (time.isEmpty() || QTime::fromString(time, QStringLiteral("hh:mm:ss")) == QTime(0, 0));
}

} // namespace

bool convertsTo(const QVariant& value, DType target, int size)
{
    // NULL fits every type.
    if (value.isNull())
        return true;
    const bool binaryTarget = target == DType::Graphic || target == DType::Blob;
    // Bytes go only into picture or file columns, unless the array is empty.
    if (isBinary(value))
        return binaryTarget || value.toByteArray().isEmpty();
    const QString text = asText(value).trimmed();
    if (text.isEmpty())
        return true; // stored as no value
    if (binaryTarget)
        return false;
    switch (target) {
    // The width uses the untrimmed text, so surrounding blanks count. A size of zero or less means
    // no limit.
    case DType::String: return size <= 0 || asText(value).size() <= size;
    case DType::Memo: return true;
    case DType::AutoInc:
    case DType::Integer: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        // "12.0" passes, "12.5" fails the whole-number test, and "3000000000" fails the int range.
        return ok && d == qint64(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
    }
    case DType::Float:
    case DType::Currency:
    case DType::BCD: {
        bool ok = false;
        text.toDouble(&ok);
        return ok;
    }
    // A date column accepts a date-time only when its time part is midnight, so nothing is lost.
    case DType::Date: return isWholeDay(text);
    case DType::DateTime: return isDateTime(text);
    case DType::Time: return isTime(text);
    case DType::Graphic:
    case DType::Blob: return false;
    }
    return false;
}

std::optional<QString> firstUnconvertibleValue(Database& db, const QString& table, const QString& column,
                                               DType target, int size)
{
    const Dialect& d = db.dialect();
    // NULL rows are left out by the query itself. Table and column are spelled by the dialect.
    QSqlQuery q = db.query(QStringLiteral("SELECT ") + d.ident(column) + QStringLiteral(" FROM ") + d.ident(table)
                           + QStringLiteral(" WHERE ") + d.ident(column) + QStringLiteral(" IS NOT NULL"));
    while (q.next()) {
        const QVariant v = q.value(0);
        if (!convertsTo(v, target, size))
            return isBinary(v) ? QStringLiteral("(二进制数据)") : asText(v);
    }
    return std::nullopt;
}

int longestText(Database& db, const QString& table, const QString& column)
{
    const Dialect& d = db.dialect();
    QSqlQuery q = db.query(QStringLiteral("SELECT ") + d.ident(column) + QStringLiteral(" FROM ") + d.ident(table)
                           + QStringLiteral(" WHERE ") + d.ident(column) + QStringLiteral(" IS NOT NULL"));
    int longest = 0;
    while (q.next())
        longest = qMax(longest, int(asText(q.value(0)).size()));
    return longest;
}

} // namespace kesto
