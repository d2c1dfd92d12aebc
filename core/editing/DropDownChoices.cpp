/*
 * Reads and rewrites the drop-down choices kept in a table's field dictionary, and fills them from
 * the values the column holds. read and dropDownFields check for the dictionary table first and
 * give an empty list without one. write encodes the lines through FieldEntry and updates the row
 * found by FName. autoSearch chains read, one bounded DISTINCT query and write.
 */
#include "core/editing/DropDownChoices.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/metadata/FieldDictionary.h"

#include <QSet>

namespace kesto::DropDownChoices {

QStringList read(Database& db, const QString& table, const QString& field)
{
    if (!db.tableExists(FieldDictionary::dictionaryName(table)))
        return {};
    // The first entry whose FName matches wins.
    for (const FieldEntry& e : FieldDictionary(db).entries(table))
        if (e.FName == field)
            return e.choices();
    return {};
}

void write(Database& db, const QString& table, const QString& field, const QStringList& lines)
{
    FieldEntry e;
    // FieldEntry does the encoding into FSelect, so write and read agree on the format.
    e.setChoices(lines);
    const Dialect& d = db.dialect();
    QSqlQuery q = db.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                 .arg(d.ident(FieldDictionary::dictionaryName(table)), d.ident(QStringLiteral("FSelect")),
                                      d.ident(QStringLiteral("FName"))));
    q.bindValue(0, e.FSelect);
    q.bindValue(1, field);
    Database::run(q);
}

QStringList dropDownFields(Database& db, const QString& table)
{
    QStringList out;
    if (!db.tableExists(FieldDictionary::dictionaryName(table)))
        return out;
    for (const FieldEntry& e : FieldDictionary(db).entries(table))
        if (FStyles::isDropDown(e.FStyle))
            out << e.FName;
    return out;
}

QStringList autoSearch(Database& db, const QString& table, const QString& field)
{
    QStringList lines = read(db, table, field);
    const QSet<QString> before(lines.cbegin(), lines.cend());
    const Dialect& d = db.dialect();
    // Enough distinct values to find MaxSearched new ones among them; the database
    // stops there instead of listing a column of a million different values.
    QSqlQuery q = db.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2 LIMIT ?").arg(d.ident(field), d.ident(table)));
    // Up to before.size() rows can be skipped as known lines, and NULL and '' are two distinct
    // rows that read as one empty line, so this many rows still leave room for MaxSearched new
    // ones.
    q.bindValue(0, qint64(MaxSearched) + before.size() + 1);
    Database::run(q);
    QSet<QString> added;
    while (q.next() && added.size() < MaxSearched) {
        const QString v = q.value(0).toString(); // NULL and '' both read as an empty line
        if (before.contains(v) || added.contains(v))
            continue;
        added.insert(v);
        lines << v;
    }
    // The whole list is written back and returned, old lines first and then the new values in
    // query order, even when nothing was added.
    write(db, table, field, lines);
    return lines;
}

} // namespace kesto::DropDownChoices
