#pragma once

#include "core/db/DataType.h"
#include "core/workspace/TableFields.h"

#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kesto {

class Database;

// Finds one stored row again: a condition binding one value, as the grid's model gives
// them (TableWindowModel::rowKeyCondition() and rowKey()).
struct RowKey {
    QString condition;
    QVariant value;
    bool isValid() const { return !condition.isEmpty() && value.isValid(); }
};

// Writes the records of one table. Values come by field name as typed or picked and
// are converted by the field's kind (FieldValues::storable) and bound, never pasted
// into the statement. Failures raise Error (a value that does not fit) or DbError (the
// database refused); nothing is half written.
class RecordStore {
public:
    RecordStore(Database& db, QString table, TableFields fields);

    const QString& table() const { return table_; }
    const TableFields& fields() const { return fields_; }
    FieldKind kindOf(int field) const;
    FieldKind kindOf(const QString& name) const { return kindOf(fields_.indexOf(name)); }

    // A new record; fields left out get the database's defaults (an automatic key).
    void insert(const QVariantMap& values);
    void update(const RowKey& key, const QVariantMap& values);
    void remove(const RowKey& key);
    // Every row whose key is listed, in one transaction; returns how many went.
    int removeMany(const QString& keyCondition, const QVariantList& keys);
    // "DELETE FROM <table>".
    void removeAll();
    qint64 count();

    // "复制记录": the values of fields 2 to the last of `record`; the first field stays
    // for the database (or the user) to fill.
    QVariantMap copiedValues(const QSqlRecord& record) const;

    // The distinct values of a field, NULL and empty left out, in the database's order.
    QStringList distinctValues(const QString& field);

    // "利用SQL编辑": the user's own statement, one per run.
    static void runUserStatement(Database& db, const QString& sql);

private:
    QVariant bound(const QString& name, const QVariant& value) const;

    Database& db_;
    QString table_;
    TableFields fields_;
};

} // namespace kesto
