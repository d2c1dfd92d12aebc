#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

struct sqlite3_stmt;
struct pg_conn;

namespace kesto {

class Database;

// Many rows into one table, for bulk writes inside a transaction the caller holds; the
// caller runs no other statement on the connection until finish(). Values come ready to
// store (text, whole numbers, doubles, bytes, null). On SQLite one INSERT is prepared
// and run through the library's own interface (binding through the driver costs more
// than the write itself); on PostgreSQL the rows stream to the server with COPY, since a
// round trip per row would cost more than everything else.
class RowInserter {
public:
    RowInserter(Database& db, const QString& table, const QStringList& columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // Raises DbError with the database's message when the row is refused (with COPY
    // possibly only at finish()).
    void insert(const QVariantList& values);
    // Ends the rows; raises DbError when the database refused any of them.
    void finish();

private:
    Database& db_;
    void sendCopyData(bool force);
    sqlite3_stmt* stmt_ = nullptr;
    pg_conn* copying_ = nullptr;
    QByteArray copyBuffer_;
    QSqlQuery query_;
    QString sql_;
};

} // namespace kesto
