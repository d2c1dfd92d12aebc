#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kesto {

class Database;

// Finds one stored row again: a condition binding one value, as the grid's model gives
// them (TableWindowModel::rowKeyCondition() and rowKey()) and RecordStore::insert()
// returns them.
struct RowKey {
    QString condition;
    QVariant value;
    // The row as it was read when editing started (column name -> value). Where the key
    // is only the row's address (a PostgreSQL ctid, an SQLite rowid not declared as the
    // key), which another user's write can move or hand to another row, a write goes
    // ahead only while the row still holds these values. Values left invalid, and
    // binary ones, are not compared.
    QVariantMap read;

    bool isValid() const { return !condition.isEmpty() && value.isValid() && !value.isNull(); }
};

// How the rows of a table are keyed, for the grid's model and every writer alike: on
// SQLite the rowid, named as the table's INTEGER PRIMARY KEY when it has one; on
// PostgreSQL a one-column primary key, else the row's ctid.
struct KeyColumn {
    QString column;         // as spelled in a statement: a quoted name, "rowid" or "ctid"
    QString parameter;      // "?" or "CAST(? AS tid)"
    bool isAddress = false; // a ctid or an undeclared rowid, not a key of the table's own

    bool isValid() const { return !column.isEmpty(); }
    QString condition() const { return column + QStringLiteral(" = ") + parameter; }
    RowKey key(const QVariant& value) const { return {condition(), value, {}}; }

    // Invalid for a view or a table without a rowid.
    static KeyColumn of(Database& db, const QString& table);
};

} // namespace kesto
