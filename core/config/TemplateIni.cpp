/*
 * TemplateSections parses INI text into per-section entry lists with case-folded indexes and
 * answers typed look-ups. `positions_` records the order in which sections first appear. `keys_`
 * maps each folded key to the index of its first entry, so `find` is two hash look-ups.
 * TemplateSectionWriter collects sections and entries in call order and renders them as CRLF text;
 * `assign` replaces a value in place where `set` always appends.
 */
#include "core/config/TemplateIni.h"

#include "core/config/ConfigFile.h"

namespace kesto {
namespace {

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

// Static, so `entries` can return a reference even for an unknown section.
const IniEntries& noEntries()
{
    static const IniEntries none;
    return none;
}

} // namespace

// Splits at '\n' only; a trailing '\r' goes with `trimmed`. `blankLines_` is set when a blank line
// lies between a key and a later header. "[A]\na=1\n\n[B]" sets it, but a blank line right after a
// header followed by a key does not, since that key clears `blankSinceKey`.
TemplateSections TemplateSections::parse(const QString& text, bool keepRepeatedKeys)
{
    TemplateSections out;
    IniEntries* current = nullptr;
    QHash<QString, int>* currentKeys = nullptr;
    bool sawKey = false;
    bool blankSinceKey = false;
    for (QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView t = raw.trimmed();
        if (t.isEmpty()) {
            blankSinceKey = sawKey;
            continue;
        }
        // Only a line both starting with '[' and ending with ']' is a header here, so "[A] ; c" is
        // not one.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            if (sawKey && blankSinceKey)
                out.blankLines_ = true;
            const QString name = folded(t.mid(1, t.size() - 2).trimmed().toString());
            // A repeated section: Windows reads the first, so the later one is dropped.
            if (out.sections_.contains(name)) {
                current = nullptr;
            } else {
                out.positions_.insert(name, int(out.positions_.size()));
                // Both pointers are taken right after the insert and are used only until the next
                // header replaces them.
                current = &out.sections_[name];
                currentKeys = &out.keys_[name];
            }
            continue;
        }
        blankSinceKey = false;
        // Lines before the first header and lines of a dropped repeated section have no `current`
        // and are skipped.
        if (t.startsWith(QLatin1Char(';')) || !current)
            continue;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // Lines with no '=' or with an empty key are skipped.
        if (eq <= 0)
            continue;
        IniEntry entry{t.left(eq).trimmed().toString(), t.mid(eq + 1).trimmed().toString()};
        sawKey = true;
        // The first of equal keys is the one lookups find; the index keeps parsing linear
        // in a section of many thousand keys.
        const QString key = folded(entry.key);
        // For "a=1" then "A=2", `find` always returns "a=1". The second entry is kept in the list
        // only when `keepRepeatedKeys` is true.
        const bool known = currentKeys->contains(key);
        if (!known)
            currentKeys->insert(key, int(current->size()));
        if (!known || keepRepeatedKeys)
            current->append(std::move(entry));
    }
    return out;
}

bool TemplateSections::has(const QString& section) const
{
    return sections_.contains(folded(section));
}

int TemplateSections::position(const QString& section) const
{
    return positions_.value(folded(section), -1);
}

const IniEntries& TemplateSections::entries(const QString& section) const
{
    const auto it = sections_.constFind(folded(section));
    return it == sections_.constEnd() ? noEntries() : *it;
}

const IniEntry* TemplateSections::find(const QString& section, const QString& key) const
{
    const QString name = folded(section);
    const auto keys = keys_.constFind(name);
    if (keys == keys_.constEnd())
        return nullptr;
    const auto at = keys->constFind(folded(key));
    // The stored index points into the section's entry list, at its first entry of that key.
    return at == keys->constEnd() ? nullptr : &sections_.constFind(name)->at(*at);
}

QString TemplateSections::string(const QString& section, const QString& key, const QString& fallback) const
{
    const IniEntry* e = find(section, key);
    return e ? e->value : fallback;
}

int TemplateSections::integer(const QString& section, const QString& key, int fallback) const
{
    const IniEntry* e = find(section, key);
    return e ? ConfigFile::parseInteger(e->value, fallback) : fallback;
}

bool TemplateSections::boolean(const QString& section, const QString& key, bool fallback) const
{
    // The fallback goes in as 0 or 1, and any nonzero integer reads as true.
    return integer(section, key, fallback ? 1 : 0) != 0;
}

// Always appends, even for a repeated key; a section keeps the spelling of its first `set`.
void TemplateSectionWriter::set(const QString& section, const QString& key, const QString& value)
{
    const QString name = folded(section);
    auto it = index_.constFind(name);
    if (it == index_.constEnd()) {
        it = index_.insert(name, sections_.size());
        sections_.append({section, {}});
    }
    sections_[*it].entries.append({key, value});
}

// Replaces the value of the first entry with a matching key, else appends as `set` does.
void TemplateSectionWriter::assign(const QString& section, const QString& key, const QString& value)
{
    const auto it = index_.constFind(folded(section));
    if (it != index_.constEnd())
        for (IniEntry& e : sections_[*it].entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                return;
            }
    set(section, key, value);
}

void TemplateSectionWriter::set(const QString& section, const QString& key, int value)
{
    set(section, key, QString::number(value));
}

void TemplateSectionWriter::set(const QString& section, const QString& key, bool value)
{
    set(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Always CRLF. With the flag, sections A and B give "[A]\r\n…\r\n\r\n[B]\r\n…", with no blank line
// before the first section or after the last.
QString TemplateSectionWriter::text(bool blankLineBetweenSections) const
{
    const QString crlf = QStringLiteral("\r\n");
    QString out;
    for (qsizetype i = 0; i < sections_.size(); ++i) {
        if (i > 0 && blankLineBetweenSections)
            out += crlf;
        out += QLatin1Char('[') + sections_[i].name + QLatin1Char(']') + crlf;
        for (const IniEntry& e : sections_[i].entries)
            out += e.key + QLatin1Char('=') + e.value + crlf;
    }
    return out;
}

} // namespace kesto
