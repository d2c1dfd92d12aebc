#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

struct IniEntry {
    QString key;
    QString value;
    bool operator==(const IniEntry&) const = default;
};
using IniEntries = QList<IniEntry>;

// An INI text with Windows semantics: section and key names match without regard to
// case, and the order of sections and keys is kept exactly, because every list of the
// catalogue is the key order of a section. Lines we do not touch are kept byte for
// byte (comments, blank lines, spelling of names), each with its own line break: CR LF,
// LF or a lone CR, mixed as the file has them. New lines take the file's first break.
// `[name] ; comment` is a section line. Every operation is one pass over the lines, so
// templates of many thousands of keys stay fast.
class IniDocument {
public:
    IniDocument() = default;
    static IniDocument parse(const QString& text);
    QString toText() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    IniEntries entries(const QString& section) const;

    // A rewritten key keeps its place; a new key goes to the end of its section; a new
    // section goes to the end of the text. A section, key or value holding a line break
    // is refused (kesto::Error): it would write lines of its own into the file.
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    // Erase the section, then write every entry again in the given order (at the end).
    void rewriteSection(const QString& section, const IniEntries& entries);

private:
    struct Line {
        enum Kind { Section, Key, Other } kind = Other;
        QString raw;   // the line without its break
        QString eol;   // its break: "\r\n", "\n", "\r", or empty for a last line without one
        QString name;  // section name or key name, trimmed
        QString value; // key lines only, trimmed
    };
    static Line classify(const QString& raw);
    static Line keyLine(const QString& key, const QString& value);
    // Index of the first header line of the section, or -1.
    int findSection(const QString& section) const;
    // One past the last line that belongs to the section starting at `header`.
    int sectionEnd(int header) const;
    int findKey(int header, const QString& key) const;
    void insertLine(int at, Line line);
    // Drops, in one pass, every line whose index the predicate picks.
    template <class Drop>
    void removeLines(Drop drop);

    QList<Line> lines_;
    QString newline_ = QStringLiteral("\r\n"); // for new lines: the file's first break
};

} // namespace kesto
