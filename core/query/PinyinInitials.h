#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kesto {

class Dialect;

// The first-letter search: a typed text such as "Z?G" finds values whose characters
// have those pinyin initials ("?" stands for any character). Only the characters of
// GB2312 level 1 have an initial; every other character (Latin letters, digits, rarer
// Chinese) matches only "?". Positions count characters, not bytes.
namespace PinyinInitials {

inline constexpr int MaxCharacters = 50; // the part of a value that takes part

// The capital initial of a character, or 0 when it has none.
char initialOf(char32_t character);
// One character per character of `text`: its initial, or "." when it has none.
QString of(const QString& text);
// The same for UTF-8 bytes, as the database hands them over.
QByteArray ofUtf8(const char* text, qsizetype size);
// Whether `value` begins with characters whose initials are `typed` (letter case of the
// typed letters ignored).
bool matches(const QString& value, const QString& typed);
// The LIKE pattern over of(value) that matches() describes ("Z_G%"), or nullopt when
// no value can match (an empty text, a character that is no initial, I, U or V).
std::optional<QString> likePattern(const QString& typed);
// The two texts of a character-for-character translation that gives of(value) where
// the backend has no function of ours: every character with an initial and every
// Latin letter, and what each becomes.
struct Translation {
    QString from, to;
};
const Translation& translation();
// A condition on the column (as the statement spells it) that holds where matches()
// does; "1=0" when nothing can match.
QString condition(const Dialect& d, const QString& column, const QString& typed);

} // namespace PinyinInitials
} // namespace kesto
