#include "core/config/IniDocument.h"

namespace kesto {
namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniDocument IniDocument::parse(const QString& text)
{
    IniDocument doc;
    if (text.isEmpty())
        return doc;
    const int firstBreak = int(text.indexOf(QLatin1Char('\n')));
    if (firstBreak >= 0)
        doc.newline_ = (firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r'))
                           ? QStringLiteral("\r\n")
                           : QStringLiteral("\n");
    doc.endsWithNewline_ = text.endsWith(QLatin1Char('\n'));

    QStringList raws = text.split(QLatin1Char('\n'));
    if (doc.endsWithNewline_)
        raws.removeLast();
    for (QString raw : raws) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        Line line;
        line.raw = raw;
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            line.kind = Line::Section;
            line.name = t.mid(1, t.size() - 2).trimmed();
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))) {
            const int eq = int(t.indexOf(QLatin1Char('=')));
            if (eq > 0) {
                line.kind = Line::Key;
                line.name = t.left(eq).trimmed();
                line.value = t.mid(eq + 1).trimmed();
            }
        }
        doc.lines_.append(line);
    }
    return doc;
}

QString IniDocument::toText() const
{
    QString out;
    for (int i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        if (i + 1 < lines_.size() || endsWithNewline_)
            out += newline_;
    }
    return out;
}

int IniDocument::findSection(const QString& section) const
{
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && sameName(lines_[i].name, section))
            return i;
    return -1;
}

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
    for (int i = header + 1; i < end; ++i) {
        if (lines_[i].kind != Line::Key)
            continue;
        // A key repeated inside one section counts once, with its first value.
        bool seen = false;
        for (const IniEntry& e : out)
            if (sameName(e.key, lines_[i].name)) {
                seen = true;
                break;
            }
        if (!seen)
            out.append({lines_[i].name, lines_[i].value});
    }
    return out;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    Line line;
    line.kind = Line::Key;
    line.value = value.trimmed();

    int header = findSection(section);
    if (header < 0) {
        Line head;
        head.kind = Line::Section;
        head.name = section;
        head.raw = QLatin1Char('[') + section + QLatin1Char(']');
        lines_.append(head);
        header = int(lines_.size()) - 1;
    }
    const int k = findKey(header, key);
    if (k >= 0) {
        line.name = lines_[k].name;
        line.raw = line.name + QLatin1Char('=') + value;
        lines_[k] = line;
        return;
    }
    line.name = key;
    line.raw = key + QLatin1Char('=') + value;
    // After the last key of the section, so blank lines and comments that separate it
    // from the next section stay where they are.
    int insertAt = header + 1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[i].kind == Line::Key)
            insertAt = i + 1;
    lines_.insert(insertAt, line);
}

void IniDocument::removeKey(const QString& section, const QString& key)
{
    const int header = findSection(section);
    if (header < 0)
        return;
    int k;
    while ((k = findKey(header, key)) >= 0)
        lines_.removeAt(k);
}

void IniDocument::eraseSection(const QString& section)
{
    int header;
    while ((header = findSection(section)) >= 0) {
        const int end = sectionEnd(header);
        lines_.remove(header, end - header);
    }
}

void IniDocument::rewriteSection(const QString& section, const IniEntries& entries)
{
    eraseSection(section);
    for (const IniEntry& e : entries)
        setValue(section, e.key, e.value);
}

} // namespace kesto
