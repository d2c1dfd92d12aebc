#include "core/editing/RowKey.h"

#include "core/db/Database.h"

namespace kesto {

KeyColumn KeyColumn::of(Database& db, const QString& table)
{
    KeyColumn k;
    // A missing table gives a default KeyColumn with no column set.
    if (!db.tableExists(table))
        return k;
    const Dialect& d = db.dialect();
    if (db.kind() == DbKind::PostgreSQL) {
        QSqlQuery pk = db.prepare(QStringLiteral(
            "SELECT k.column_name FROM information_schema.table_constraints c "
            "JOIN information_schema.key_column_usage k ON k.constraint_name = c.constraint_name "
            "AND k.table_schema = c.table_schema AND k.table_name = c.table_name "
            "WHERE c.table_schema = current_schema() AND c.table_name = ? AND c.constraint_type = 'PRIMARY KEY'"));
        pk.bindValue(0, table);
        Database::run(pk);
        QStringList keyColumns;
        while (pk.next())
            keyColumns.append(pk.value(0).toString());
        // A composite key, or no key at all, falls back to ctid. It is bound through a cast to tid
        // and marked as an address, because it changes with each update.
        if (keyColumns.size() == 1) {
            k.column = d.ident(keyColumns.first());
            k.parameter = QStringLiteral("?");
        } else {
            k.column = QStringLiteral("ctid");
            k.parameter = QStringLiteral("CAST(? AS tid)");
            k.isAddress = true;
        }
        return k;
    }
    QSqlQuery info = db.query(QStringLiteral("PRAGMA table_info(") + d.stringLiteral(table) + QLatin1Char(')'));
    QStringList names, integerKeys;
    int keyParts = 0;
    while (info.next()) {
        names.append(info.value(1).toString());
        // In table_info rows, column 5 is the column's position in the primary key, 0 when it is
        // not part of it; column 2 is the declared type.
        if (info.value(5).toInt() == 0)
            continue;
        ++keyParts;
        if (info.value(2).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            integerKeys.append(info.value(1).toString());
    }
    k.parameter = QStringLiteral("?");
    // Only a sole INTEGER primary key is used, since SQLite makes that column an alias of the
    // rowid. A key of another type or of several columns falls through to the rowid.
    if (keyParts == 1 && integerKeys.size() == 1) {
        k.column = d.ident(integerKeys.first());
        return k;
    }
    // The rowid, unless a column of that name hides it; a table WITHOUT ROWID has none.
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        const QString name = QString::fromLatin1(alias);
        if (names.contains(name, Qt::CaseInsensitive))
            continue;
        QSqlQuery probe(db.connection());
        if (probe.prepare(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(name, d.ident(table)))) {
            k.column = name;
            k.isAddress = true;
        }
        break;
    }
    return k;
}

} // namespace kesto
