/*
 * Converts one value read from an outside file into what a field of a given kind stores, or throws
 * Error with a reason. storable sorts the value by its runtime type and hands numbers, date-times
 * and text to the helpers below. Dates and times come out as text in the three fixed formats. Text
 * goes through FieldValues, after a date-time has been cut down for a date or time field.
 */
#include "core/importing/ImportValues.h"

#include "core/Error.h"
#include "core/editing/FieldValues.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace kesto::ImportValues {
namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("hh:mm:ss");
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Marked noreturn so the helpers can end a branch with it without a return.
[[noreturn]] void refuse(const QString& why)
{
    throw Error(why);
}

QVariant fromDateTime(FieldKind kind, const QDateTime& dt)
{
    if (kind == FieldKind::Date)
        return dt.date().toString(DateFormat);
    if (kind == FieldKind::Time)
        return dt.time().toString(TimeFormat);
    // Textual fields get the full date-time text; any kind left over is numeric and refused.
    if (kind == FieldKind::DateTime || FieldValues::isTextual(kind))
        return dt.toString(DateTimeFormat);
    refuse(QStringLiteral("日期时间不能存入数值字段"));
}

QVariant fromNumber(FieldKind kind, const QVariant& value)
{
    if (FieldValues::isTextual(kind))
        return value.toString();
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::AutoInc: {
        // Int and LongLong values pass unchanged; only a double is checked to be whole.
        if (value.typeId() != QMetaType::Double)
            return value.toLongLong();
        const double d = value.toDouble();
        // The bound keeps the double where whole numbers are exact: 3.0 becomes 3, while 2.5,
        // 1e16, NaN and infinity are refused.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return qlonglong(d);
        refuse(QStringLiteral("不是整数"));
    }
    case FieldKind::Currency:
        // Money is kept to 4 decimals, as every other write of it.
        return FieldValues::storable(kind, value);
    case FieldKind::Float:
    case FieldKind::BCD:
        // NaN and infinity are refused; any finite number, integer or not, is stored as a double.
        if (!std::isfinite(value.toDouble()))
            refuse(QStringLiteral("不是有效的数值"));
        return value.toDouble();
    default:
        refuse(QStringLiteral("数值不能存入日期或时间字段"));
    }
}

QVariant fromText(FieldKind kind, const QString& text)
{
    // Only when the text is not already a valid date; then a valid date-time keeps the first 10
    // characters of its normalised form.
    if (kind == FieldKind::Date && !FieldValues::normalizeDate(text)) {
        // A date-time keeps its date.
        if (const auto dt = FieldValues::normalizeDateTime(text))
            return dt->left(10);
    }
    if (kind == FieldKind::Time && !FieldValues::normalizeTime(text)) {
        // The time part is the normalised date-time from character 11 on, past the date and its
        // separator.
        if (const auto dt = FieldValues::normalizeDateTime(text))
            return dt->mid(11);
    }
    // Anything not rescued above, including text for numeric fields, is judged by
    // FieldValues::storable.
    return FieldValues::storable(kind, text);
}

} // namespace

QVariant storable(FieldKind kind, const QVariant& value)
{
    // A null of any type becomes NULL before the byte and type checks, so an empty cell fits every
    // field, byte fields included.
    if (value.isNull())
        return {};
    const bool binaryField = FieldValues::isBinary(kind);
    // Bytes and byte fields pair only with each other; both directions are refused before any
    // kind-specific conversion.
    if (value.typeId() == QMetaType::QByteArray) {
        if (!binaryField)
            refuse(QStringLiteral("图像或文件内容只能存入图像或文件字段"));
        return value;
    }
    if (binaryField)
        refuse(QStringLiteral("图像或文件字段只能接受图像或文件内容"));
    switch (value.typeId()) {
    case QMetaType::Bool:
        // true becomes 1 and false 0 in numeric fields; date and time fields refuse truth values.
        if (FieldValues::isNumeric(kind))
            return qlonglong(value.toBool() ? 1 : 0);
        if (FieldValues::isTextual(kind))
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        refuse(QStringLiteral("逻辑值不能存入日期或时间字段"));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return fromNumber(kind, value);
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (kind == FieldKind::Date || FieldValues::isTextual(kind))
            return d.toString(DateFormat);
        if (kind == FieldKind::DateTime)
            return d.toString(DateFormat) + QStringLiteral(" 00:00:00");
        refuse(QStringLiteral("日期不能存入此字段"));
    }
    case QMetaType::QDateTime:
        return fromDateTime(kind, value.toDateTime());
    case QMetaType::QTime:
        if (kind == FieldKind::Time || FieldValues::isTextual(kind))
            return value.toTime().toString(TimeFormat);
        refuse(QStringLiteral("时间不能存入此字段"));
    // Strings and every other type are turned into text and parsed by fromText.
    default:
        return fromText(kind, value.toString());
    }
}

} // namespace kesto::ImportValues
