/*
 * Binds a text cell straight to a RowInserter when it is in a plain form, so most cells skip
 * general conversion. Each binder checks the cell's exact shape and returns false, binding
 * nothing, for any other shape. plainBinder maps a field kind to its binder.
 */
#include "core/importing/TextCells.h"

#include "core/importing/RowInserter.h"

#include <QDate>
#include <charconv>

namespace kesto::TextCells {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits from `p` on, at most `most`; their count.
qsizetype digits(const char* p, const char* end, qsizetype most)
{
    qsizetype n = 0;
    // Counting stops at `most`, so callers pass one more than the longest run they accept and can
    // tell too long from just right.
    while (p + n < end && n < most && isDigit(p[n]))
        ++n;
    return n;
}

bool bindText(QByteArrayView cell, RowInserter& out, int column)
{
    out.setText(column, cell);
    return true;
}

bool bindInteger(QByteArrayView cell, RowInserter& out, int column)
{
    const char* p = cell.data();
    const char* end = p + cell.size();
    // The minus is skipped only for counting digits; from_chars below reads from p, sign included.
    // A bare - or +5 has no digits here and is refused.
    const char* first = p < end && *p == '-' ? p + 1 : p;
    // 18 digits always fit; longer numbers take the general way.
    const qsizetype n = digits(first, end, 19);
    // 123456789012345678 (18 digits) passes; any 19-digit value goes the general way, even one
    // that would fit.
    if (n == 0 || n > 18 || first + n != end)
        return false;
    qint64 value = 0;
    std::from_chars(p, end, value);
    out.setInteger(column, value);
    return true;
}

bool bindDecimal(QByteArrayView cell, RowInserter& out, int column)
{
    const char* p = cell.data();
    const char* end = p + cell.size();
    const char* at = p < end && *p == '-' ? p + 1 : p;
    // Up to 20 whole digits and, after a dot, up to 20 fraction digits; 12. and .5 and 1e3 are all
    // refused.
    const qsizetype whole = digits(at, end, 21);
    if (whole == 0 || whole > 20)
        return false;
    at += whole;
    if (at < end && *at == '.') {
        const qsizetype fraction = digits(at + 1, end, 21);
        if (fraction == 0 || fraction > 20)
            return false;
        at += 1 + fraction;
    }
    if (at != end)
        return false;
    double value = 0;
    std::from_chars(p, end, value); // correctly rounded, as the general reading is
    out.setDouble(column, value);
    return true;
}

bool isDateSeparator(char c)
{
    return c == '-' || c == '/' || c == '.';
}

int number(const char* p, qsizetype n)
{
    int v = 0;
    for (qsizetype i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

bool bindDate(QByteArrayView cell, RowInserter& out, int column)
{
    const char* p = cell.data();
    const char* end = p + cell.size();
    // Four year digits then a separator; month and day take one or two digits. Each separator is
    // checked on its own, so 2024/1.5 is taken too.
    if (digits(p, end, 5) != 4 || p + 4 == end || !isDateSeparator(p[4]))
        return false;
    const char* m = p + 5;
    const qsizetype mn = digits(m, end, 3);
    if (mn == 0 || mn > 2 || m + mn == end || !isDateSeparator(m[mn]))
        return false;
    const char* d = m + mn + 1;
    const qsizetype dn = digits(d, end, 3);
    if (dn == 0 || dn > 2 || d + dn != end)
        return false;
    const int year = number(p, 4);
    const int month = number(m, mn);
    const int day = number(d, dn);
    // Years before 1000 take the general way, which writes them as it writes them.
    if (year < 1000 || !QDate(year, month, day).isValid())
        return false;
    // Rewritten as YYYY-MM-DD, so 2024.1.5 becomes 2024-01-05; the local array ends with this
    // call, hence setTextCopy.
    const char text[10] = {p[0], p[1], p[2], p[3], '-', char('0' + month / 10), char('0' + month % 10),
                           '-', char('0' + day / 10), char('0' + day % 10)};
    out.setTextCopy(column, QByteArrayView(text, 10));
    return true;
}

} // namespace

PlainBinder plainBinder(FieldKind kind)
{
    switch (kind) {
    case FieldKind::String:
    case FieldKind::WideString:
    case FieldKind::Memo:
        return bindText;
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        return bindInteger;
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::BCD:
        return bindDecimal;
    case FieldKind::Date:
        return bindDate;
    default:
        return nullptr;
    }
}

} // namespace kesto::TextCells
