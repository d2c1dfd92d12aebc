/*
 * Cuts one line of text into column pieces, either at runs of blanks or at fixed widths. Fixed
 * widths can be counted in characters of a decoded line or in bytes of the raw line. The byte
 * splitter picks a per-encoding function that gives the length of the character at a position, so
 * every piece starts on a character start. The character-based splitters pass each piece through
 * trimmed.
 */
#include "core/importing/TextSplit.h"

namespace kesto::TextSplit {
namespace {

// Only space and tab separate pieces; any other character, a full-width space included, stays
// inside a piece.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The length of the character starting at `p` (with `left` bytes from it) in `encoding`.
using CharLength = qsizetype (*)(const unsigned char* p, qsizetype left);

qsizetype singleByte(const unsigned char*, qsizetype)
{
    return 1;
}

// The lead byte is not checked: a character runs up to the next byte that is not a continuation
// byte (10xxxxxx), at most 4 bytes and never past the line. Example: E4 B8 AD 41 gives 3.
qsizetype utf8Char(const unsigned char* p, qsizetype left)
{
    qsizetype n = 1;
    while (n < left && n < 4 && (p[n] & 0xC0) == 0x80)
        ++n;
    return n;
}

// Bytes below 0x81, and 0xFF, stand alone. A lead byte followed by a digit byte 0x30–0x39 starts a
// four-byte sequence, clipped to what is left; any other lead byte takes two. Example: 81 30 81 30
// gives 4, B0 A1 gives 2.
qsizetype gbChar(const unsigned char* p, qsizetype left)
{
    if (p[0] < 0x81 || p[0] == 0xFF || left < 2)
        return 1;
    if (p[1] >= 0x30 && p[1] <= 0x39)
        return std::min<qsizetype>(4, left);
    return 2;
}

qsizetype shiftJisChar(const unsigned char* p, qsizetype left)
{
    const bool lead = (p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFC);
    return lead && left >= 2 ? 2 : 1;
}

qsizetype doubleByteChar(const unsigned char* p, qsizetype left)
{
    return p[0] >= 0x81 && p[0] <= 0xFE && left >= 2 ? 2 : 1;
}

// The name is compared in upper case. An unknown or empty name counts each byte as one character,
// so the widths then cut at exact byte counts.
CharLength charLength(const QString& encoding)
{
    const QString e = encoding.toUpper();
    if (e == QLatin1String("UTF-8"))
        return utf8Char;
    if (e == QLatin1String("GB18030") || e == QLatin1String("GBK") || e == QLatin1String("CP936")
        || e == QLatin1String("GB2312"))
        return gbChar;
    if (e == QLatin1String("CP932") || e == QLatin1String("SHIFT_JIS") || e == QLatin1String("SJIS"))
        return shiftJisChar;
    if (e == QLatin1String("CP949") || e == QLatin1String("CP950") || e == QLatin1String("BIG5")
        || e == QLatin1String("EUC-KR") || e == QLatin1String("UHC") || e == QLatin1String("BIG5-HKSCS"))
        return doubleByteChar;
    return singleByte;
}

} // namespace

// Every code unit up to 0x20 counts as trimmable here, so tabs, CR and other controls go, but
// U+3000 does not.
QString trimmed(QStringView text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from).unicode() <= ' ')
        ++from;
    while (to > from && text.at(to - 1).unicode() <= ' ')
        --to;
    return text.mid(from, to - from).toString();
}

// Each round skips blanks, then takes the run up to the next blank. The loop ends after n pieces
// or at the line's end, so n <= 0 gives an empty list. Example: "  a\tbb  c" with n = 2 gives "a"
// and "bb".
QStringList blanks(QStringView line, int n)
{
    QStringList pieces;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (pieces.size() < n) {
        while (i < size && isBlank(line.at(i)))
            ++i;
        if (i >= size)
            break;
        const qsizetype start = i;
        while (i < size && !isBlank(line.at(i)))
            ++i;
        pieces << trimmed(line.mid(start, i - start));
    }
    return pieces;
}

QStringList fixedWidths(QStringView line, const QList<int>& widths)
{
    QStringList pieces;
    qsizetype at = 0;
    for (const int w : widths) {
        // A negative width counts as zero. It still yields an empty piece, so the list always has
        // one piece per width.
        const qsizetype width = std::max(0, w);
        // Example: widths {3, 4} on "ab" give "ab" and "".
        pieces << (at < line.size() ? trimmed(line.mid(at, std::min(width, line.size() - at))) : QString());
        at += width;
    }
    return pieces;
}

QList<QByteArrayView> fixedWidthBytes(QByteArrayView line, const QList<int>& widths, const QString& encoding)
{
    const CharLength length = charLength(encoding);
    const auto* data = reinterpret_cast<const unsigned char*>(line.data());
    const qsizetype size = line.size();
    QList<QByteArrayView> pieces;
    qsizetype at = 0;  // where the next piece starts (a character start)
    qsizetype end = 0; // where it should end by the widths
    for (const int w : widths) {
        // end is the byte boundary the widths ask for. stop moves forward by whole characters
        // until it reaches or passes end, so a character that straddles the boundary goes wholly
        // into this piece and the next piece is shorter. Example in UTF-8, "中A" with widths {2,
        // 1}: piece 0 is the three bytes of 中, and piece 1 is empty.
        end += std::max(0, w);
        qsizetype stop = at;
        while (stop < size && stop < end)
            stop += length(data + stop, size - stop);
        stop = std::min(stop, size);
        pieces << line.sliced(at, stop - at);
        at = stop;
    }
    return pieces;
}

} // namespace kesto::TextSplit
