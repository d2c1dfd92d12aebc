/*
 * Builds the column lists of one table for the query dialogs, and fetches sample values of one
 * column for a choice list. `ofTable` fills names, display names, types and dialect-spelled
 * columns index by index, so every list lines up with the table's field order. `valueList` reads
 * distinct non-NULL values of one column and turns them into display text.
 */
#include "core/query/QueryFields.h"

#include "core/db/Database.h"
#include "core/grid/DisplayText.h"
#include "core/workspace/TableFields.h"

namespace kesto {

QueryFields QueryFields::ofTable(const Dialect& d, const QString& table, const TableFields& fields)
{
    QueryFields q;
    q.names = fields.names;
    for (int i = 0; i < fields.count(); ++i) {
        // A missing or empty alias falls back to the field's name.
        const QString alias = fields.aliases.value(i);
        q.displayNames << (alias.isEmpty() ? fields.names.at(i) : alias);
        q.typeNames << fields.typeNames.value(i);
        q.columns << d.ident(fields.names.at(i));
    }
    // Sorting starts from the same spelled columns as filtering.
    q.sortColumns = q.columns;
    q.from = d.ident(table);
    return q;
}

QStringList valueList(Database& db, const QueryFields& fields, int field, int limit, int scanned)
{
    // An index out of range, or a picture or file column, gives no values.
    if (field < 0 || field >= fields.count() || fields.typeClass(field) == QueryCondition::TypeClass::Binary)
        return {};
    const QString col = fields.columns.at(field);
    // The inner LIMIT bounds the rows scanned before DISTINCT. With scanned 1000 and limit 50, at
    // most 50 distinct values come from the first 1000 rows.
    const QString sql = QStringLiteral("SELECT DISTINCT v FROM (SELECT %1 AS v FROM %2 LIMIT %3) s WHERE v IS NOT NULL LIMIT %4")
                            .arg(col, fields.from)
                            .arg(scanned)
                            .arg(limit);
    QStringList out;
    QSqlQuery q = db.query(sql);
    while (q.next()) {
        // Memo values are formatted as String, and any value whose text is empty is dropped.
        const QString text = displayText(q.value(0), fields.kind(field) == FieldKind::Memo ? FieldKind::String
                                                                                             : fields.kind(field));
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

} // namespace kesto
