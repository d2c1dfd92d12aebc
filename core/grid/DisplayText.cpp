/*
 * Turns stored values into grid cell text. displayText picks a rendering by field kind. Floating,
 * currency and BCD values go through numberText to one of two hashDotHash overloads. A double is
 * first printed as 15 significant decimal digits; decimal text is parsed by a pattern. Both hand a
 * digit string and its count of integer digits to roundToCents, which rounds in decimal, never in
 * binary.
 */
#include "core/grid/DisplayText.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstdio>

namespace kesto {
namespace {

// Rounds the decimal number  sign 0.digits × 10^intDigits  to two decimals, half away
// from zero, and writes it without trailing zeros.
QString roundToCents(bool negative, QString digits, int intDigits)
{
    // A value below 0.1 has fewer integer digits than zero. For 0.005, the digits are "500…" and
    // intDigits is -2, so "00" is prepended and intDigits becomes 0.
    if (intDigits < 0) {
        digits.prepend(QString(-intDigits, QLatin1Char('0')));
        intDigits = 0;
    }
    // A large value has fewer digits than integer places. For 1e20, the 15 digits and intDigits 21
    // need six zeros appended.
    if (digits.size() < intDigits)
        digits.append(QString(intDigits - digits.size(), QLatin1Char('0')));
    const int keep = intDigits + 2;
    if (digits.size() > keep) {
        // For 2.675, the digits are "2675" and keep is 3. The fourth digit '5' rounds up, giving
        // "268", which prints as "2.68".
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits.at(i) == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                    break;
                }
            }
            // The carry ran off the front: all kept digits were 9. For 9.999, "999" becomes "000",
            // then "1000" with two integer digits, which prints as "10".
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++intDigits;
            }
        }
    }
    QString whole = digits.left(intDigits);
    QString fraction = digits.mid(intDigits);
    int lead = 0;
    while (lead < whole.size() && whole.at(lead) == QLatin1Char('0'))
        ++lead;
    whole = lead == whole.size() ? QStringLiteral("0") : whole.mid(lead);
    while (!fraction.isEmpty() && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    // A negative value that rounds to zero, such as -0.001, shows "0" and not "-0".
    if (negative && out != QLatin1String("0"))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString blobText(const QVariant& value, const char* empty, const char* filled)
{
    // A null value and an empty byte array both show the empty text.
    const bool none = value.isNull() || value.toByteArray().isEmpty();
    return QString::fromLatin1(none ? empty : filled);
}

QString dateText(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString text = value.toString();
    // Text only has to start with a date. Its first ten characters are parsed, and text that does
    // not parse comes back unchanged.
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : text;
}

QString numberText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Binary numbers go through the double overload. Other values, such as the decimal text of
        // exact numerics, keep all their digits through the text overload.
        return hashDotHash(value.toDouble());
    default:
        return hashDotHash(value.toString());
    }
}

} // namespace

QString hashDotHash(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits, as many as a double holds reliably: rounding the
    // binary value itself would turn 2.675 into 2.67.
    char buf[40];
    // "%.14e" gives one digit, a point, 14 digits and the exponent. The first digit and the 14
    // after the point make the 15 significant digits. Since d.ddd × 10^e is 0.dddd × 10^(e+1), the
    // exponent plus one is the count of integer digits.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    const QByteArray text(buf);
    const int e = int(text.indexOf('e'));
    QString digits = QString::fromLatin1(text.left(1) + text.mid(2, e - 2));
    const int exponent = text.mid(e + 1).toInt();
    return roundToCents(value < 0, digits, exponent + 1);
}

QString hashDotHash(const QString& decimalText)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = plain.match(decimalText);
    // Text with a sign or point but no digits, such as "." or "-", is not a number. Neither is
    // exponent notation.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return decimalText;
    const QString whole = m.captured(2);
    // For "-12.345", whole is "12", the digits are "12345" with 2 integer digits, and the result
    // is "-12.35". For ".5", whole is empty and the result is "0.5".
    return roundToCents(m.captured(1) == QLatin1String("-"), whole + m.captured(3), int(whole.size()));
}

QString displayText(const QVariant& value, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Graphic:
        // Picture and file kinds are handled before the null test, so a null picture shows
        // "(graphic)" rather than an empty cell.
        return blobText(value, "(graphic)", "(GRAPHIC)");
    case FieldKind::Blob:
        return blobText(value, "(blob)", "(BLOB)");
    default:
        break;
    }
    if (value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::BCD:
        return numberText(value);
    case FieldKind::Date:
        return dateText(value);
    case FieldKind::DateTime:
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    {
        QString text = value.toString();
        // ISO date-time text has a 'T' between date and time. It is shown as a space.
        if (text.size() > 10 && text.at(10) == QLatin1Char('T'))
            text[10] = QLatin1Char(' ');
        return text;
    }
    case FieldKind::Time:
        if (value.metaType().id() == QMetaType::QTime)
            return value.toTime().toString(QStringLiteral("hh:mm:ss"));
        return value.toString();
    case FieldKind::Memo: {
        // One line per cell; the whole text stays in the record.
        QString text = value.toString().left(255);
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    }
    default:
        break;
    }
    // Booleans show as "True" and "False", not as Qt's lowercase text.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

} // namespace kesto
