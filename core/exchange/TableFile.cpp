/*
 * Turns database values into what a table file holds. cellKindOf maps a field kind to a cell kind,
 * and cellText, cellDateTime and cellTime convert a QVariant according to that kind. plainDate,
 * plainTime, plainDateTime and isWellFormedUtf8 let writers take stored text as it is when it is
 * already in cell form. storedValue rebuilds the QVariant a driver would give for a StoredCell,
 * and the base addStoredRow uses it to pass stored rows to addRow. Date-times built here use UTC,
 * so no conversion asks a time zone. openForSuffix picks the xlsx, docx or csv writer.
 */
#include "core/exchange/TableFile.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace kesto::exchange {

CellKind cellKindOf(FieldKind kind)
{
    // Text kinds leave the switch and end as Text, and so does any value outside the listed
    // enumerators.
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::AutoInc:
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::BCD:
        return CellKind::Number;
    case FieldKind::Date:
        return CellKind::Date;
    case FieldKind::DateTime:
        return CellKind::DateTime;
    case FieldKind::Time:
        return CellKind::Time;
    case FieldKind::Graphic:
    case FieldKind::Blob:
        return CellKind::Empty;
    case FieldKind::String:
    case FieldKind::WideString:
    case FieldKind::Memo:
        break;
    }
    return CellKind::Text;
}

QTime cellTime(const QVariant& value)
{
    // A QTime or QDateTime value is used directly; anything else is parsed from its trimmed text.
    if (value.metaType().id() == QMetaType::QTime)
        return value.toTime();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().time();
    const QString text = value.toString().trimmed();
    // Formats are tried in order and the first valid time wins: "12:29" fails both formats with
    // seconds and is read by "HH:mm".
    for (const auto* format : {"HH:mm:ss", "HH:mm:ss.zzz", "HH:mm", "H:mm:ss"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return {};
}

namespace {

QString numberText(const QVariant& value)
{
    // Integer values and strings are passed on as their own text, so a stored text such as "007"
    // keeps its leading zeros.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
        return value.toString();
    default:
        break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A value that is not a number shows its own text.
    if (!ok)
        return value.toString();
    // Whole doubles below 1e15 print as integers, so 42.0 gives "42". Others use 15 significant
    // digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
    if (std::trunc(d) == d && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

// Reads count ASCII digits from at as a decimal number, or returns -1 on any non-digit. Callers
// check the length first, so the range lies within text.
int digitsAt(QByteArrayView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool isWellFormedUtf8(QByteArrayView text)
{
    const auto byte = [&text](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    for (qsizetype i = 0; i < text.size();) {
        const unsigned char u = byte(i);
        // ASCII bytes stand alone.
        if (u < 0x80) {
            ++i;
            continue;
        }
        // The second byte's range depends on the first; the others are plain
        // continuation bytes.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 could only start overlong two-byte forms, so two-byte leads start at C2.
        if (u >= 0xC2 && u <= 0xDF) {
            length = 2;
        } else if (u >= 0xE0 && u <= 0xEF) {
            length = 3;
            // After E0 the second byte must be A0 or more, which rules out overlong forms. After
            // ED it must be 9F or less, which keeps surrogate code points out.
            low = u == 0xE0 ? 0xA0 : 0x80;
            high = u == 0xED ? 0x9F : 0xBF;
        } else if (u >= 0xF0 && u <= 0xF4) {
            length = 4;
            // After F0 the second byte must be 90 or more, which rules out overlong forms. After
            // F4 it must be 8F or less, so nothing lies above U+10FFFF. Leads from F5 up and stray
            // continuation bytes fail.
            low = u == 0xF0 ? 0x90 : 0x80;
            high = u == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length is checked before any byte beyond the lead is read, so a sequence cut off at
        // the end fails instead of reading past it.
        if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
            return false;
        for (int k = 2; k < length; ++k)
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
                return false;
        i += length;
    }
    return true;
}

QDate plainDate(QByteArrayView text)
{
    // Only the exact "yyyy-MM-dd" shape passes. "2000-02-30" has that shape but names no real day,
    // and a non-digit turns a part into -1; QDate::isValid rejects both.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    const int y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
    return QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
}

QTime plainTime(QByteArrayView text)
{
    // Only "HH:mm:ss" without a fraction passes; QTime::isValid rejects "24:00:00" and "12:60:00".
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return {};
    const int h = digitsAt(text, 0, 2), m = digitsAt(text, 3, 2), s = digitsAt(text, 6, 2);
    return QTime::isValid(h, m, s) ? QTime(h, m, s) : QTime();
}

QDateTime plainDateTime(QByteArrayView text)
{
    // Exactly 19 bytes with a blank at index 10, as in "2000-10-12 12:29:10". A "T" separator, a
    // fraction or a zone makes it invalid here and leaves it to cellDateTime.
    if (text.size() != 19 || text[10] != ' ')
        return {};
    const QDate date = plainDate(text.first(10));
    const QTime time = plainTime(text.sliced(11));
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

// Without a time zone: a local date-time asks the zone database on every conversion (slow
// on large exports) and loses the hour a clock change skips.
QDateTime cellDateTime(const QVariant& value)
{
    // A QDateTime value keeps its own time spec; only the values built below are UTC.
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    QString text = value.toString().trimmed();
    // Every "T" becomes a blank, so "2000-10-12T12:29:10" splits like the blank form.
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QDate date = QDate::fromString(blank < 0 ? text : text.left(blank), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return {};
    // A date alone stands for midnight of that day.
    if (blank < 0)
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    // "HH:mm", "HH:mm:ss" and a fraction of any length (a server gives up to six digits),
    // then perhaps the offset a server adds to a zoned value: the clock is taken as shown.
    static const QRegularExpression clock(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?(?:\\s*(?:Z|[+-]\\d{2}(?::?\\d{2})?))?$"));
    const QRegularExpressionMatch m = clock.match(text.mid(blank + 1).trimmed());
    if (!m.hasMatch())
        return {};
    // The fraction is padded and cut to three digits: ".5" gives 500 ms and ".123456" gives 123
    // ms. Missing seconds read as 0.
    const int ms = m.captured(4).isEmpty() ? 0 : (m.captured(4) + QStringLiteral("00")).left(3).toInt();
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    // The pattern lets hours up to 99 through; QTime rejects 24 and above, and the whole result is
    // then invalid.
    return t.isValid() ? QDateTime(date, t, Qt::UTC) : QDateTime();
}

QString cellText(const QVariant& value, CellKind kind)
{
    // A null or invalid value shows nothing, whatever its kind.
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Number:
        return numberText(value);
    case CellKind::Date: {
        const QDateTime dt = cellDateTime(value);
        // A value that cannot be read as a date shows its own text rather than nothing.
        return dt.isValid() ? dt.date().toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
    }
    case CellKind::DateTime: {
        const QDateTime dt = cellDateTime(value);
        return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toString();
    }
    case CellKind::Time: {
        const QTime t = cellTime(value);
        return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : value.toString();
    }
    case CellKind::Text:
        break;
    }
    // Bytes in a text column show nothing, as pictures and files do.
    if (value.metaType().id() == QMetaType::QByteArray)
        return {};
    return value.toString();
}

QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied whole before the surrogate test below, so that test
        // drops only unpaired halves.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        // Controls below 0x20 other than tab, line feed and carriage return are dropped.
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        out += c;
    }
    return out;
}

// As the SQLite driver gives it: a null is a null text.
QVariant storedValue(const StoredCell& cell)
{
    // A null comes back as a null QString variant, so isNull() holds for it as it does for the
    // driver's value.
    switch (cell.type) {
    case StoredCell::Type::Null:
        return QVariant(QMetaType::fromType<QString>());
    case StoredCell::Type::Integer:
        return QVariant(qlonglong(cell.integer));
    case StoredCell::Type::Real:
        return QVariant(cell.real);
    case StoredCell::Type::Text:
        return QString::fromUtf8(cell.bytes);
    case StoredCell::Type::Blob:
        // toByteArray copies the bytes, so the value stays valid after the row the view points
        // into has moved on.
        return cell.bytes.toByteArray();
    }
    // Reached only by a type value outside the enumerators.
    return {};
}

// Each cell becomes the driver-style value and the row goes through addRow, so a writer that
// overrides only addRow writes stored rows the same way.
void TableFileWriter::addStoredRow(std::span<const StoredCell> cells)
{
    QVariantList values;
    values.reserve(qsizetype(cells.size()));
    for (const StoredCell& c : cells)
        values << storedValue(c);
    addRow(values);
}

std::unique_ptr<TableFileWriter> openForSuffix(const QString& path, const TableLayout& layout,
                                               DocumentForm form)
{
    // The suffix after the last dot is compared lowercased: "Report.XLSX" opens a workbook, while
    // ".txt" or no suffix gives null.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return openXlsx(path, layout);
    if (suffix == QLatin1String("docx"))
        return openDocx(path, layout, form);
    if (suffix == QLatin1String("csv"))
        return openCsv(path, layout);
    return nullptr;
}

} // namespace kesto::exchange
