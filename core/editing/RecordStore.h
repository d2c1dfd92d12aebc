#pragma once

#include "core/db/DataType.h"
#include "core/db/StatementCache.h"
#include "core/db/RowKey.h"
#include "core/editing/WriteHooks.h"
#include "core/workspace/TableFields.h"

#include <QByteArray>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace kesto {

class Database;

// Writes the records of one table. Values come by field name as typed or picked and
// are converted by the field's kind (FieldValues::storable) and bound, never pasted
// into the statement. Failures raise Error (a value that does not fit, a row that is
// gone or changed) or DbError (the database refused); nothing is half written.
//
// A record write runs in one transaction (a savepoint when one is already open on the
// connection): read the stored row by key -> WriteHooks::beforeWrite -> the statement,
// which must touch exactly one row -> read the row back by key -> WriteHooks::afterWrite
// -> commit. Whatever fails on the way rolls all of it back.
class RecordStore {
public:
    RecordStore(Database& db, QString table, TableFields fields);

    const QString& table() const { return table_; }
    const TableFields& fields() const { return fields_; }
    FieldKind kindOf(int field) const;
    FieldKind kindOf(const QString& name) const { return kindOf(fields_.indexOf(name)); }
    // How this table's rows are keyed (read once).
    const KeyColumn& keyColumn();

    // A new record; fields left out get the database's defaults (an automatic key).
    // Returns the new row's key, invalid when the table has none (a view).
    RowKey insert(const QVariantMap& values, WriteHooks* hooks = nullptr);
    // Writes `values` into the row `key` finds. Returns the row's key after the write:
    // where the key is the row's address (a PostgreSQL ctid) it moves with each update.
    RowKey update(const RowKey& key, const QVariantMap& values, WriteHooks* hooks = nullptr);
    void remove(const RowKey& key, WriteHooks* hooks = nullptr);
    // The row as stored by the last insert() or update() of this store, by column name.
    const QVariantMap& lastWrittenRow() const { return lastRow_; }
    // Sets `field` of the row `key` finds to an SQL expression over that row (already
    // spelled for the backend), in one statement without hooks; currency is rounded as
    // every currency value. Returns the row's key after it.
    RowKey setComputed(const RowKey& key, const QString& field, const QString& expression);
    // Every listed row, in one transaction, each exactly as remove() checks it (no
    // hooks: deleting runs no rules): all go or none. Returns how many went.
    int removeMany(const QList<RowKey>& keys);
    // "DELETE FROM <table>".
    void removeAll();
    qint64 count();
    // The whole stored row `key` finds, by column name; empty when none does.
    QVariantMap read(const RowKey& key);

    // "复制记录": the values of fields 2 to the last of `record`; the first field stays
    // for the database (or the user) to fill.
    QVariantMap copiedValues(const QSqlRecord& record) const;

    // The distinct values of a field, NULL and empty left out, in the database's order;
    // at most `limit` of them.
    QStringList distinctValues(const QString& field, int limit = 1000);

    // "利用SQL编辑": the user's own statement, one per run.
    static void runUserStatement(Database& db, const QString& sql);

private:
    QVariant bound(const QString& name, const QVariant& value) const;
    QVariantMap readRow(const RowKey& key, bool lock);
    // The stored row `key` finds, locked for the write; raises Error when it is gone or,
    // for an address key, no longer holds what was read.
    QVariantMap rowToWrite(const RowKey& key, const QString& action);
    bool isAddress(const RowKey& key);
    void checkUnchanged(const RowKey& key, const QVariantMap& stored, const QString& action);
    // A key in the shape the statement returned it, where the key is this table's own.
    RowKey returnedKey(const RowKey& given, QSqlQuery& q, const QString& action);

    Database& db_;
    QString table_;
    TableFields fields_;
    std::optional<KeyColumn> keyColumn_;
    QVariantMap lastRow_;
    StatementCache statements_;
};

} // namespace kesto
