#pragma once

#include "core/db/Database.h"
#include "core/editing/RecordStore.h"
#include "core/workspace/TableFields.h"

#include "support/TestDatabases.h"

#include <QVariantMap>

namespace kesto::test {

// Tables made by plain statements and the field lists a store needs.
inline TableFields fieldsOf(std::initializer_list<std::pair<const char*, const char*>> columns)
{
    TableFields f;
    for (const auto& [name, type] : columns) {
        f.names << QString::fromUtf8(name);
        f.aliases << QString::fromUtf8(name);
        f.typeNames << QString::fromUtf8(type);
    }
    return f;
}

// The value of `column` in the row of `table` where `keyColumn` = `key`; an invalid
// QVariant when there is no such row.
inline QVariant valueWhere(Database& db, const QString& table, const QString& column, const QString& keyColumn,
                           const QVariant& key)
{
    const Dialect& d = db.dialect();
    QSqlQuery q = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(d.ident(column), d.ident(table), d.ident(keyColumn)));
    q.bindValue(0, key);
    Database::run(q);
    if (!q.next())
        return {};
    return q.value(0).isNull() ? QVariant(QStringLiteral("NULL")) : q.value(0);
}

inline qint64 countWhere(Database& db, const QString& table, const QString& condition = QStringLiteral("1=1"))
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(db.dialect().ident(table), condition)).toLongLong();
}

} // namespace kesto::test
