/*
 * Turns stored configuration entries into the lines the relation dialogs show, and turns a
 * selected line back into the key a delete removes. It also decides which column kinds each field
 * choice offers. All of these are pure functions that keep the order of their input.
 */
#include "core/metadata/RelationLists.h"

#include "core/metadata/RelationSections.h"

namespace kesto {
namespace RelationLists {

QString keyOfLine(const QString& line)
{
    // A line without "=" is all key, so bare-name lines such as detail order and cited fields give
    // back the whole line.
    return splitNames(line, QLatin1Char('=')).first;
}

QString valueOfLine(const QString& line)
{
    // Empty when the line has no "=".
    return splitNames(line, QLatin1Char('=')).second;
}

QStringList entryLines(const IniEntries& entries)
{
    QStringList lines;
    for (const IniEntry& e : entries)
        lines.append(e.key + QLatin1Char('=') + e.value);
    return lines;
}

QStringList keyLines(const IniEntries& entries)
{
    QStringList lines;
    for (const IniEntry& e : entries)
        lines.append(e.key);
    return lines;
}

QStringList linkLines(const std::optional<QString>& assoValue)
{
    return assoValue ? QStringList{*assoValue} : QStringList{};
}

QStringList citedFieldLines(const IniEntries& orientation, const QString& object)
{
    QStringList lines;
    for (const IniEntry& e : orientation) {
        if (e.value == object)
            lines.append(e.key);
    }
    return lines;
}

QStringList summationLines(const IniEntries& summation)
{
    QStringList lines;
    for (const IniEntry& e : summation)
        lines.append(e.value + QLatin1Char('=') + e.key);
    return lines;
}

QStringList relatedFieldLines(const IniEntries& related, const QString& object)
{
    QStringList lines;
    for (const IniEntry& e : related) {
        // Names cannot contain ".", so the first "." splits exactly. Example: with object Stock,
        // the entry Qty=Stock.Amount gives Qty=Amount, and entries of other object tables are
        // skipped.
        const NamePair target = splitNames(e.value, tableFieldSeparator);
        if (target.first == object)
            lines.append(e.key + QLatin1Char('=') + target.second);
    }
    return lines;
}

QStringList queryAssociationLines(const IniEntries& queryAsso)
{
    return entryLines(queryAsso);
}

} // namespace RelationLists

bool offersFieldKind(RelationFieldUse use, FieldKind kind)
{
    switch (use) {
    case RelationFieldUse::Link:
        return kind != FieldKind::Memo && kind != FieldKind::Graphic && kind != FieldKind::Blob;
    case RelationFieldUse::Summation:
        return kind == FieldKind::Integer || kind == FieldKind::Float || kind == FieldKind::Currency
            || kind == FieldKind::BCD;
    case RelationFieldUse::Related:
        return kind == FieldKind::Integer || kind == FieldKind::Float || kind == FieldKind::Currency
            || kind == FieldKind::BCD || kind == FieldKind::Date || kind == FieldKind::Time
            || kind == FieldKind::DateTime;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

QStringList relationFieldChoices(const QList<ColumnInfo>& columns, RelationFieldUse use)
{
    QStringList names;
    for (const ColumnInfo& c : columns) {
        if (offersFieldKind(use, c.kind))
            names.append(c.name);
    }
    return names;
}

} // namespace kesto
