/*
 * Maps characters to their pinyin initials through an entry table included at build time. The
 * table is expanded once into a lookup over the whole basic plane. On top of that lookup it
 * converts QString and raw UTF-8 text, builds LIKE patterns, matches in memory and writes SQL
 * conditions. `likePattern` is the single gate that `matches` and `condition` both pass through,
 * so they refuse the same inputs.
 */
#include "core/query/PinyinInitials.h"

#include "core/db/Dialect.h"

#include <algorithm>
#include <array>

namespace kesto::PinyinInitials {
namespace {

struct Entry {
    char16_t character;
    char initial;
};

constexpr Entry Table[] = {
#include "core/query/PinyinTable.inc"
};

// Every code point of the basic plane to its initial, built once: one lookup per
// character, as the SQL function runs for every row it scans.
const std::array<char, 0x10000>& initials()
{
    // The static local is built on first use only. A zero entry means the character has no
    // initial.
    static const std::array<char, 0x10000> table = [] {
        std::array<char, 0x10000> made{};
        for (const Entry& e : Table)
            made[e.character] = e.initial;
        return made;
    }();
    return table;
}

} // namespace

char initialOf(char32_t character)
{
    // Characters beyond the basic plane are outside the lookup and have no initial.
    return character > 0xFFFF ? 0 : initials()[character];
}

QByteArray ofUtf8(const char* text, qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    const auto& table = initials();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + size;
    while (p < end) {
        // Example: "中" is E4 B8 AD. The lead byte gives length 3 and c=0x04, then 0x138, then
        // 0x4E2D. A lone continuation byte is taken as one character.
        char32_t c = *p;
        int length = 1;
        if (c >= 0xF0)
            length = 4;
        else if (c >= 0xE0)
            length = 3, c &= 0x0F;
        else if (c >= 0xC0)
            length = 2, c &= 0x1F;
        // A four-byte or cut-off sequence gives one "." and skips only the bytes that are present,
        // so the output stays one byte per character.
        if (length == 4 || p + length > end) {
            out += '.';
            p += std::min<qsizetype>(length, end - p);
            continue;
        }
        for (int i = 1; i < length; ++i)
            c = (c << 6) | (p[i] & 0x3F);
        p += length;
        // ASCII always gives ".", as in `of()`, so both outputs agree.
        const char initial = length > 1 ? table[c] : 0;
        out += initial ? initial : '.';
    }
    return out;
}

QString of(const QString& text)
{
    QString out;
    // `toUcs4` makes a surrogate pair one character, matching the UTF-8 path.
    for (const char32_t c : text.toUcs4()) {
        const char initial = initialOf(c);
        out += initial ? QLatin1Char(initial) : QLatin1Char('.');
    }
    return out;
}

std::optional<QString> likePattern(const QString& typed)
{
    // An empty text or one over 50 characters is refused.
    if (typed.isEmpty() || typed.size() > MaxCharacters)
        return std::nullopt;
    QString pattern;
    for (const QChar c : typed) {
        const QChar upper = c.toUpper();
        if (c == QLatin1Char('?'))
            pattern += QLatin1Char('_');
        else if (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z') && upper != QLatin1Char('I')
                 && upper != QLatin1Char('U') && upper != QLatin1Char('V'))
            pattern += upper;
        else
            return std::nullopt; // no character has it as its initial
    }
    return pattern + QLatin1Char('%');
}

bool matches(const QString& value, const QString& typed)
{
    if (!likePattern(typed))
        return false;
    // The value is cut to 100 UTF-16 units before counting, which covers 50 characters even if
    // each is a surrogate pair.
    const QList<uint> chars = value.left(MaxCharacters * 2).toUcs4();
    if (chars.size() < typed.size())
        return false;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (typed.at(i) == QLatin1Char('?'))
            continue;
        // Positions are compared by code point index, with the typed letter upper-cased.
        if (initialOf(chars.at(i)) != typed.at(i).toUpper().toLatin1())
            return false;
    }
    return true;
}

const Translation& translation()
{
    static const Translation t = [] {
        Translation made;
        for (const Entry& e : Table) {
            made.from += QChar(e.character);
            made.to += QLatin1Char(e.initial);
        }
        // Latin letters map to "." so that a Latin "Z" in a value cannot match the capital
        // initials of the pattern.
        for (char c = 'A'; c <= 'Z'; ++c) {
            made.from += QLatin1Char(c) + QChar(QLatin1Char(c)).toLower();
            made.to += QStringLiteral("..");
        }
        return made;
    }();
    return t;
}

QString condition(const Dialect& d, const QString& column, const QString& typed)
{
    const auto pattern = likePattern(typed);
    if (!pattern)
        return QStringLiteral("1=0");
    // The CAST lets numeric columns go through the text function. "1=0" keeps the statement valid
    // while matching no row.
    return d.pinyinInitials(QStringLiteral("CAST(") + column + QStringLiteral(" AS TEXT)")) + QStringLiteral(" like ")
           + d.stringLiteral(*pattern);
}

} // namespace kesto::PinyinInitials
