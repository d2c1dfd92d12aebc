#pragma once

#include "core/config/IniDocument.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kesto {

// A template read once: every section found by name in constant time. Windows rules:
// names match without regard to case and the first of two equal sections counts.
// (IniDocument looks each key up by a scan of the whole text, which is too slow for a
// template of thousands of sections.)
class TemplateSections {
public:
    // `keepRepeatedKeys`: a key given twice in one section is listed twice in entries()
    // (lists whose keys are names, where Windows reads every line); lookups still take
    // the first.
    static TemplateSections parse(const QString& text, bool keepRepeatedKeys = false);

    bool has(const QString& section) const;
    // Keys in file order; empty for a missing section.
    const IniEntries& entries(const QString& section) const;
    QString string(const QString& section, const QString& key, const QString& fallback = {}) const;
    int integer(const QString& section, const QString& key, int fallback) const;
    bool boolean(const QString& section, const QString& key, bool fallback) const;
    // Order of the section's first appearance in the text, or -1.
    int position(const QString& section) const;
    // Whether sections were set apart by blank lines.
    bool blankLineBetweenSections() const { return blankLines_; }

private:
    const IniEntry* find(const QString& section, const QString& key) const;
    QHash<QString, IniEntries> sections_; // by case-folded name
    QHash<QString, QHash<QString, int>> keys_; // position of each case-folded key's first entry
    QHash<QString, int> positions_;
    bool blankLines_ = false;
};

// Writes sections in the order of their first key, each key at the end of its section,
// in one pass: what writing key by key into a fresh file gives, without its cost.
class TemplateSectionWriter {
public:
    void set(const QString& section, const QString& key, const QString& value);
    void set(const QString& section, const QString& key, int value);
    void set(const QString& section, const QString& key, bool value);
    // A key already in the section takes the new value in its place, as writing an INI
    // key does; otherwise the key is added at the end.
    void assign(const QString& section, const QString& key, const QString& value);
    // CRLF lines; a blank line between sections when asked.
    QString text(bool blankLineBetweenSections) const;

private:
    struct Section {
        QString name;
        IniEntries entries;
    };
    QList<Section> sections_;
    QHash<QString, qsizetype> index_;
};

} // namespace kesto
