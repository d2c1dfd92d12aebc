#pragma once

#include <QByteArrayView>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <string>
#include <vector>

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

    // A row value by value, without a QVariant each: set every column once, in column
    // order (COPY writes them as they come), then insertRow(). Text is UTF-8 and must
    // stay valid until insertRow(); setTextCopy() keeps a copy instead.
    void setNull(int column);
    void setInteger(int column, qint64 value);
    void setDouble(int column, double value);
    void setText(int column, QByteArrayView utf8);
    void setTextCopy(int column, QByteArrayView utf8);
    void setBytes(int column, QByteArrayView bytes);
    // A value as insert() takes it.
    void setValue(int column, const QVariant& value);
    void insertRow();

    // Ends the rows; raises DbError when the database refused any of them.
    void finish();

private:
    void sendCopyData(bool force);
    void copySeparator(int column);
    void copyText(QByteArrayView utf8);

    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    pg_conn* copying_ = nullptr;
    QByteArray copyBuffer_;
    QSqlQuery query_;
    QString sql_;
    std::vector<std::string> kept_; // setTextCopy's bytes, one per column
};

} // namespace kesto
