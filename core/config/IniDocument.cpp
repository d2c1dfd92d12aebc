/*
 * Parses INI text into one Line record per physical line and serves look-ups and edits on that
 * list. `parse` splits at every break kind, and `classify` marks each line as a section header, a
 * key or other. `toText` joins each `raw` and `eol` back, so untouched lines come out as they were
 * read. Look-ups find the first header of a name and search for the key only up to the next
 * header. Edits replace or insert single lines, and `insertLine` and `removeLines` keep a missing
 * final break missing.
 */
#include "core/config/IniDocument.h"

#include "core/Error.h"

#include <QSet>

namespace kesto {
namespace {

// Case-insensitive, so "form" matches a "[Form]" header and "netpath" matches "NetPath".
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The error message names the section and key but not the value.
void refuseLineBreaks(const QString& section, const QString& key, const QString& value)
{
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw Error(QStringLiteral("配置文件的节名、键名和值不能含有换行：[%1] %2").arg(section, key));
}

} // namespace

IniDocument::Line IniDocument::classify(const QString& raw)
{
    Line line;
    line.raw = raw;
    const QString t = raw.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        // "[name]", or "[name] ; comment" as Windows reads it.
        qsizetype close = t.endsWith(QLatin1Char(']')) ? t.size() - 1 : -1;
        if (close < 0) {
            const qsizetype first = t.indexOf(QLatin1Char(']'));
            // This accepts "[Form] ; note" as a section. "[Form" without any ']' falls through to
            // the key test, so "[a=b" becomes a key named "[a".
            if (first > 0 && QStringView(t).mid(first + 1).trimmed().startsWith(QLatin1Char(';')))
                close = first;
        }
        if (close > 0) {
            line.kind = Line::Section;
            line.name = t.mid(1, close - 1).trimmed();
            return line;
        }
    }
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c". "=x" has `eq` 0 and
    // stays Other, as do comment lines starting with ';'.
    if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))) {
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0) {
            line.kind = Line::Key;
            line.name = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
        }
    }
    return line;
}

IniDocument::Line IniDocument::keyLine(const QString& key, const QString& value)
{
    Line line;
    line.kind = Line::Key;
    line.name = key;
    line.value = value.trimmed();
    // `raw` keeps the value as given while `value` is trimmed: value " 5" gives raw "k= 5" and
    // value "5".
    line.raw = key + QLatin1Char('=') + value;
    return line;
}

// Empty text gives no lines and leaves `newline_` at CR LF. "a\n" gives one line with eol "\n" and
// no empty line after it, while "a" gives one line with an empty eol.
IniDocument IniDocument::parse(const QString& text)
{
    IniDocument doc;
    bool breakSeen = false;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        Line line = classify(text.mid(start, end - start));
        start = end;
        if (end < n) {
            // Shared strings: one allocation per kind of break, not one per line.
            static const QString crlf = QStringLiteral("\r\n"), lf = QStringLiteral("\n"), cr = QStringLiteral("\r");
            if (text[end] == QLatin1Char('\n'))
                line.eol = lf;
            else
                line.eol = end + 1 < n && text[end + 1] == QLatin1Char('\n') ? crlf : cr;
            start = end + line.eol.size();
            if (!breakSeen) {
                doc.newline_ = line.eol;
                breakSeen = true;
            }
        }
        doc.lines_.append(std::move(line));
    }
    return doc;
}

QString IniDocument::toText() const
{
    qsizetype size = 0;
    for (const Line& l : lines_)
        size += l.raw.size() + l.eol.size();
    QString out;
    out.reserve(size);
    for (const Line& l : lines_) {
        out += l.raw;
        out += l.eol;
    }
    return out;
}

// Only the first header of a name is found, so `value`, `findKey` and `setValue` never see a later
// repeat of that section.
int IniDocument::findSection(const QString& section) const
{
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].name, section))
            return i;
    return -1;
}

// Lines before the first header belong to no section and are never searched.
int IniDocument::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section)
        ++i;
    return i;
}

int IniDocument::findKey(int header, const QString& key) const
{
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Key && sameName(lines_[i].name, key))
            return i;
    return -1;
}

// When appending after a last line that has no break, the two eols swap. For "[A]" plus a new key
// this gives "[A]\r\nk=v", still without a final break.
void IniDocument::insertLine(int at, Line line)
{
    line.eol = newline_;
    // A file that ends without a line break keeps ending without one.
    if (at == lines_.size() && !lines_.isEmpty() && lines_.last().eol.isEmpty())
        std::swap(lines_.last().eol, line.eol);
    lines_.insert(at, std::move(line));
}

// The predicate is called once per index, in increasing order, before that line is moved out. It
// may therefore read `lines_[i]` and keep state, which `eraseSection` relies on.
template <class Drop>
void IniDocument::removeLines(Drop drop)
{
    if (lines_.isEmpty())
        return;
    const bool endedWithoutBreak = lines_.last().eol.isEmpty();
    QList<Line> kept;
    kept.reserve(lines_.size());
    for (int i = 0; i < lines_.size(); ++i)
        if (!drop(i))
            kept.append(std::move(lines_[i]));
    // If the last line dropped was the only one without a break, the new last line loses its
    // break: dropping "b" from "a\nb" leaves "a".
    if (endedWithoutBreak && !kept.isEmpty())
        kept.last().eol.clear();
    lines_ = std::move(kept);
}

// nullopt means the section or key is absent; a present empty value gives an empty string.
std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const int header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const int k = findKey(header, key);
    if (k < 0)
        return std::nullopt;
    return lines_[k].value;
}

bool IniDocument::hasSection(const QString& section) const
{
    return findSection(section) >= 0;
}

bool IniDocument::hasKey(const QString& section, const QString& key) const
{
    return value(section, key).has_value();
}

QStringList IniDocument::sections() const
{
    QStringList out;
    for (const Line& l : lines_)
        if (l.kind == Line::Section)
            out.append(l.name);
    return out;
}

QStringList IniDocument::keys(const QString& section) const
{
    QStringList out;
    for (const IniEntry& e : entries(section))
        out.append(e.key);
    return out;
}

IniEntries IniDocument::entries(const QString& section) const
{
    IniEntries out;
    const int header = findSection(section);
    if (header < 0)
        return out;
    const int end = sectionEnd(header);
    QSet<QString> seen;
    for (int i = header + 1; i < end; ++i) {
        if (lines_[i].kind != Line::Key)
            continue;
        // A key repeated inside one section counts once, with its first value.
        const qsizetype before = seen.size();
        seen.insert(lines_[i].name.toCaseFolded());
        if (seen.size() != before)
            out.append({lines_[i].name, lines_[i].value});
    }
    return out;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    // The check comes before any change, so a refused call leaves the document as it was.
    refuseLineBreaks(section, key, value);
    int header = findSection(section);
    if (header < 0) {
        Line head;
        head.kind = Line::Section;
        head.name = section;
        // A new header is written bare as "[name]", without any comment.
        head.raw = QLatin1Char('[') + section + QLatin1Char(']');
        header = int(lines_.size());
        insertLine(header, std::move(head));
    }
    const int k = findKey(header, key);
    if (k >= 0) {
        Line line = keyLine(lines_[k].name, value); // the stored spelling of the name stays
        // The replaced line keeps its own break, so a CR-only or last line without a break stays
        // that way.
        line.eol = lines_[k].eol;
        lines_[k] = std::move(line);
        return;
    }
    // After the last key of the section, so blank lines and comments that separate it
    // from the next section stay where they are.
    int insertAt = header + 1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Key)
            insertAt = i + 1;
    insertLine(insertAt, keyLine(key, value));
}

void IniDocument::removeKey(const QString& section, const QString& key)
{
    const int header = findSection(section);
    if (header < 0)
        return;
    const int end = sectionEnd(header);
    // Every copy of the key is removed, but only inside the first section of that name.
    removeLines([&](int i) {
        return i > header && i < end && lines_[i].kind == Line::Key && sameName(lines_[i].name, key);
    });
}

void IniDocument::eraseSection(const QString& section)
{
    // Every section of that name, each up to the next section line.
    bool inside = false;
    // `inside` starts false, so lines before the first header stay. Each header resets it, so only
    // lines of matching sections drop.
    removeLines([&](int i) {
        if (lines_[i].kind == Line::Section)
            inside = sameName(lines_[i].name, section);
        return inside;
    });
}

void IniDocument::rewriteSection(const QString& section, const IniEntries& entries)
{
    // All entries are checked before anything is erased, so a refusal leaves the document
    // unchanged. An empty list only erases the section.
    for (const IniEntry& e : entries)
        refuseLineBreaks(section, e.key, e.value);
    eraseSection(section);
    if (entries.isEmpty())
        return;
    Line head;
    head.kind = Line::Section;
    head.name = section;
    head.raw = QLatin1Char('[') + section + QLatin1Char(']');
    insertLine(int(lines_.size()), std::move(head));
    // A key given twice is written once, at its first place, with its last value.
    QHash<QString, int> written;
    for (const IniEntry& e : entries) {
        const QString folded = e.key.toCaseFolded();
        const auto at = written.constFind(folded);
        if (at != written.cend()) {
            Line line = keyLine(lines_[*at].name, e.value);
            line.eol = lines_[*at].eol;
            lines_[*at] = std::move(line);
            continue;
        }
        written.insert(folded, int(lines_.size()));
        insertLine(int(lines_.size()), keyLine(e.key, e.value));
    }
}

} // namespace kesto
