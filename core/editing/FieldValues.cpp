/*
 * Checks and normalises typed field values before they are bound into statements, and turns stored
 * values back into editable text. readDate and readTime accept only the numeric forms of their
 * patterns and reject impossible dates and times. The normalize functions build on them, and
 * storable picks the parser by field kind, raising Error with the offending value when parsing
 * fails. editText goes the other way, printing typed dates and times in the same forms the
 * normalizers produce.
 */
#include "core/editing/FieldValues.h"

#include "core/Error.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <QTime>

namespace kesto::FieldValues {
namespace {

std::optional<QDate> readDate(const QString& text)
{
    // A four-digit year, then a month and a day of one or two digits, separated by '-', '/' or
    // '.'. "2007-9-1" becomes 2007-09-01, while "2007-2-30" matches the pattern but QDate rejects
    // it.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QTime> readTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Seconds are optional: an empty third capture reads as 0, so "9:5" is 09:05:00; "25:00"
    // matches the pattern but is no valid time.
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

QString shown(const QVariant& v)
{
    return v.toString();
}

} // namespace

std::optional<QString> normalizeDate(const QString& text)
{
    const auto d = readDate(text);
    if (!d)
        return std::nullopt;
    return d->toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> normalizeTime(const QString& text)
{
    const auto t = readTime(text);
    if (!t)
        return std::nullopt;
    return t->toString(QStringLiteral("hh:mm:ss"));
}

std::optional<QString> normalizeDateTime(const QString& text)
{
    QString s = text.trimmed();
    // A 'T' separator is treated as a blank. The text before the first blank is the date and the
    // rest is the time; a date alone means midnight. Example: "2007-9-1T8:30" gives "2007-09-01
    // 08:30:00".
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    const auto d = readDate(blank < 0 ? s : s.left(blank));
    if (!d)
        return std::nullopt;
    QTime t(0, 0, 0);
    if (blank >= 0) {
        const auto read = readTime(s.mid(blank + 1));
        if (!read)
            return std::nullopt;
        t = *read;
    }
    return d->toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
}

std::optional<double> parseNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // "inf", "nan" and "1e400" read as numbers but no column can hold them: a stock sum
    // that met one would become NULL.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QString> exactCurrency(const QString& text)
{
    // Up to 15 whole digits and 4 decimals, with an optional sign; a trailing dot is dropped
    // below, so "12." is stored as "12".
    static const QRegularExpression plain(QStringLiteral("^[+-]?\\d{1,15}(\\.\\d{0,4})?$"));
    const QString t = text.trimmed();
    // As typed when it is exact already, so that the server's numeric column gets the
    // digits themselves and never a double's nearest value.
    if (plain.match(t).hasMatch())
        return t.endsWith(QLatin1Char('.')) ? t.chopped(1) : t;
    // Other forms, such as "1e3" or "3.14159", go through a double and are rounded to four
    // decimals, so "3.14159" becomes "3.1416".
    const auto v = parseNumber(t);
    if (!v || std::fabs(*v) >= 1e15)
        return std::nullopt;
    return QString::number(std::round(*v * 10000.0) / 10000.0, 'f', 4);
}

std::optional<qlonglong> parseInteger(const QString& text)
{
    bool ok = false;
    // Only whole numbers within qlonglong range are accepted; "5.0" and "1e3" are refused.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool isDateLike(FieldKind k)
{
    return k == FieldKind::Date || k == FieldKind::Time || k == FieldKind::DateTime;
}

bool isTextual(FieldKind k)
{
    return k == FieldKind::String || k == FieldKind::WideString || k == FieldKind::Memo;
}

bool isNumeric(FieldKind k)
{
    return k == FieldKind::Integer || k == FieldKind::AutoInc || k == FieldKind::Float || k == FieldKind::Currency
           || k == FieldKind::BCD;
}

bool isBinary(FieldKind k)
{
    return k == FieldKind::Graphic || k == FieldKind::Blob;
}

QVariant storable(FieldKind k, const QVariant& value)
{
    // The order matters: null passes as null, bytes pass before the NUL check, and a typed QDate
    // or QDateTime is formatted before the value is read as text.
    if (value.isNull())
        return {};
    if (isBinary(k))
        return value.toByteArray();
    // A typed date stays a date for kinds that are not date-like, while a typed date-time always
    // becomes text.
    if (value.typeId() == QMetaType::QDate)
        return isDateLike(k) ? QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd"))) : value;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString text = value.toString();
    // A NUL would cut the text short in one backend and be refused by the other.
    if (text.contains(QChar(0)))
        throw Error(QStringLiteral("值中含有不能保存的空字符（NUL）"));
    if (isTextual(k))
        return text;
    // Blank text for any non-text kind is NULL, never an error.
    if (text.trimmed().isEmpty())
        return {};
    switch (k) {
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        if (const auto n = parseInteger(text))
            return *n;
        throw Error(QStringLiteral("“%1”不是有效的整数值").arg(shown(value)));
    case FieldKind::Currency:
        if (const auto n = exactCurrency(text))
            return *n;
        throw Error(QStringLiteral("“%1”不是有效的金额").arg(shown(value)));
    case FieldKind::Float:
    case FieldKind::BCD:
        if (const auto n = parseNumber(text))
            return *n;
        throw Error(QStringLiteral("“%1”不是有效的数值").arg(shown(value)));
    case FieldKind::Date:
        if (const auto d = normalizeDate(text))
            return *d;
        throw Error(QStringLiteral("“%1”不是有效的日期").arg(shown(value)));
    case FieldKind::Time:
        if (const auto t = normalizeTime(text))
            return *t;
        throw Error(QStringLiteral("“%1”不是有效的时间").arg(shown(value)));
    case FieldKind::DateTime:
        if (const auto t = normalizeDateTime(text))
            return *t;
        throw Error(QStringLiteral("“%1”不是有效的日期时间").arg(shown(value)));
    // Any other kind keeps the text unchanged.
    default:
        return text;
    }
}

QString editText(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::QDateTime:
        return stored.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return stored.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return stored.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return stored.toString();
    }
}

QString appendChoice(const QString& current, const QString& item)
{
    // An empty field takes the item alone, so the value never starts with the separator; "红" then
    // "蓝" gives "红、蓝".
    return current.isEmpty() ? item : current + ChoiceSeparator + item;
}

} // namespace kesto::FieldValues
