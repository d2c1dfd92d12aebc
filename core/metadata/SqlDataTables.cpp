/*
 * Reads and writes the records of the `SQLMemo` table and keeps the catalogue in the config file
 * in step with each write. `records` reads every row by column position. `write` checks the names
 * first. Inside one transaction it deletes the row of `original`, found by system and table name,
 * and inserts the new row. Only after the commit does it update the config file. `remove` touches
 * only the table.
 */
#include "core/metadata/SqlDataTables.h"

#include "core/db/Database.h"
#include "core/metadata/NameRules.h"

#include <QSqlQuery>
#include <QVariant>
#include <utility>

namespace kesto {
namespace {

// Rows have no key column of their own: a record is found by its system and table
// name, the pair that also identifies it in the catalogue.
QString whereRecord(const Dialect& d)
{
    // COALESCE lets a NULL name column match an empty bound value. The two placeholders must be
    // bound system first, then table.
    return QStringLiteral(" WHERE COALESCE(%1, '') = ? AND COALESCE(%2, '') = ?")
        .arg(d.ident(QStringLiteral("FSysName")), d.ident(QStringLiteral("FTableName")));
}

} // namespace

SqlDataTables::SqlDataTables(Database& db, QString configPath) : db_(db), file_(std::move(configPath)) {}

QList<SqlDataTable> SqlDataTables::records() const
{
    const Dialect& d = db_.dialect();
    QList<SqlDataTable> list;
    // The column order here must match the positional `value(0)`…`value(4)` reads below and the
    // field order of `SqlDataTable`.
    QSqlQuery q = db_.query(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6")
                                .arg(d.ident(QStringLiteral("FSysName")), d.ident(QStringLiteral("FTableName")),
                                     d.ident(QStringLiteral("FSouTableName")),
                                     d.ident(QStringLiteral("FQuerySys")), d.ident(QStringLiteral("FSQLMemo")),
                                     d.ident(QStringLiteral("SQLMemo"))));
    while (q.next()) {
        list.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toBool(), q.value(4).toString()});
    }
    return list;
}

Outcome SqlDataTables::write(const SqlDataTable& record, const std::optional<SqlDataTable>& original)
{
    // An empty system or table name would become an empty key of the catalogue.
    if (record.system.isEmpty())
        return Outcome::failure(QStringLiteral("信息系统不能为空！  "), QStringLiteral("注意  "));
    if (record.table.isEmpty())
        return Outcome::failure(QStringLiteral("新数据库表名不能为空！  "), QStringLiteral("注意  "));
    // A failing `Outcome` from the name check is handed back unchanged, so the caller shows that
    // check's own message.
    if (Outcome o = checkStorableName(record.system, QStringLiteral("信息系统名")); !o)
        return o;
    if (Outcome o = checkStorableName(record.table, QStringLiteral("表名")); !o)
        return o;
    // The source table is checked only when the table cannot be entered, because only then is it
    // written to the catalogue. An enterable record still stores its source table in the row.
    if (!record.enterable) {
        if (Outcome o = checkStorableName(record.sourceTable, QStringLiteral("表名")); !o)
            return o;
    }

    const Dialect& d = db_.dialect();
    const QString table = d.ident(QStringLiteral("SQLMemo"));
    {
        // Both statements run before `commit()` is reached. An edit that renames the system or
        // table therefore leaves no row under the old key.
        Transaction t(db_);
        if (original) {
            QSqlQuery del = db_.prepare(QStringLiteral("DELETE FROM ") + table + whereRecord(d));
            del.addBindValue(original->system);
            del.addBindValue(original->table);
            Database::run(del);
        }
        db_.insertRow(QStringLiteral("SQLMemo"),
                      {QStringLiteral("FSysName"), QStringLiteral("FTableName"), QStringLiteral("FSouTableName"),
                       QStringLiteral("FQuerySys"), QStringLiteral("FSQLMemo")},
                      {record.system, record.table, record.sourceTable, record.enterable, record.sql});
        t.commit();
    }

    // The config file is updated only after the commit. Example: system "财务", table "T1", not
    // enterable, source "S" gives [SysName] 财务=T1, [财务Table] T1=False and [SourceTable] T1=S.
    // Entries written under an original's old names are left as they were.
    file_.update([&](IniDocument& doc) {
        doc.setValue(QStringLiteral("SysName"), record.system, record.table);
        doc.setValue(record.system + QLatin1String("Table"), record.table,
                     record.enterable ? QStringLiteral("True") : QStringLiteral("False"));
        // A table that became enterable must not keep an old source of its own.
        if (record.enterable)
            doc.removeKey(QStringLiteral("SourceTable"), record.table);
        else
            doc.setValue(QStringLiteral("SourceTable"), record.table, record.sourceTable);
    });
    return Outcome::success();
}

// No transaction and no config change here. A record with no matching row deletes nothing.
void SqlDataTables::remove(const SqlDataTable& record)
{
    QSqlQuery del = db_.prepare(QStringLiteral("DELETE FROM ") + db_.dialect().ident(QStringLiteral("SQLMemo"))
                                + whereRecord(db_.dialect()));
    del.addBindValue(record.system);
    del.addBindValue(record.table);
    Database::run(del);
}

} // namespace kesto
