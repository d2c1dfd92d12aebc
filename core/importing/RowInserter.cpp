#include "core/importing/RowInserter.h"

#include "core/Error.h"
#include "core/db/Database.h"

#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace kesto {
namespace {

sqlite3* sqliteHandle(Database& db)
{
    const QVariant handle = db.connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

PGconn* postgresHandle(Database& db)
{
    const QVariant handle = db.connection().driver()->handle();
    const char* type = handle.typeName();
    if (!handle.isValid() || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// The server's message of the last result, and the result freed.
QString resultError(PGconn* conn)
{
    QString message;
    while (PGresult* r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && message.isEmpty())
            message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    return message;
}

// One value in COPY's text format.
void appendCopyValue(QByteArray& out, const QVariant& v)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    QByteArray text;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::Double:
        out += QByteArray::number(v.toDouble(), 'g', 17);
        return;
    case QMetaType::QByteArray:
        out += "\\\\x" + v.toByteArray().toHex();
        return;
    default:
        text = v.toString().toUtf8();
    }
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
}

} // namespace

RowInserter::RowInserter(Database& db, const QString& table, const QStringList& columns) : db_(db)
{
    QStringList names, marks;
    for (const QString& c : columns) {
        names << db.dialect().ident(c);
        marks << QStringLiteral("?");
    }
    sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(db.dialect().ident(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (db.kind() == DbKind::SQLite) {
        if (sqlite3* h = sqliteHandle(db)) {
            const QByteArray sql = sql_.toUtf8();
            if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
                const QString message = QString::fromUtf8(sqlite3_errmsg(h));
                sqlite3_finalize(stmt_);
                stmt_ = nullptr;
                throw DbError(message, sql_);
            }
            return;
        }
    }
    if (db.kind() == DbKind::PostgreSQL) {
        if (PGconn* conn = postgresHandle(db)) {
            const QString copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(db.dialect().ident(table), names.join(QStringLiteral(", ")));
            PGresult* r = PQexec(conn, copy.toUtf8().constData());
            const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
            const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
            if (!ok)
                throw DbError(message, copy);
            copying_ = conn;
            sql_ = copy;
            return;
        }
    }
    query_ = db.prepare(sql_);
}

RowInserter::~RowInserter()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
    if (copying_) {
        // Unfinished: the server drops what it received, and the connection is free
        // again for the rollback.
        PQputCopyEnd(copying_, "cancelled");
        resultError(copying_);
    }
}

void RowInserter::sendCopyData(bool force)
{
    if (copyBuffer_.isEmpty() || (!force && copyBuffer_.size() < (1 << 18)))
        return;
    if (PQputCopyData(copying_, copyBuffer_.constData(), int(copyBuffer_.size())) != 1) {
        const QString message = QString::fromUtf8(PQerrorMessage(copying_)).trimmed();
        PQputCopyEnd(copying_, "failed");
        resultError(copying_);
        copying_ = nullptr;
        throw DbError(message, sql_);
    }
    copyBuffer_.clear();
}

void RowInserter::finish()
{
    if (!copying_)
        return;
    sendCopyData(true);
    PGconn* conn = std::exchange(copying_, nullptr);
    if (PQputCopyEnd(conn, nullptr) != 1) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        resultError(conn);
        throw DbError(message, sql_);
    }
    const QString message = resultError(conn);
    if (!message.isEmpty())
        throw DbError(message, sql_);
}

void RowInserter::insert(const QVariantList& values)
{
    if (copying_) {
        for (int i = 0; i < values.size(); ++i) {
            if (i > 0)
                copyBuffer_ += '\t';
            appendCopyValue(copyBuffer_, values.at(i));
        }
        copyBuffer_ += '\n';
        sendCopyData(false);
        return;
    }
    if (!stmt_) {
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, values.at(i));
        Database::run(query_);
        return;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        const int at = i + 1;
        if (v.isNull()) {
            sqlite3_bind_null(stmt_, at);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
            sqlite3_bind_int64(stmt_, at, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt_, at, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            sqlite3_bind_blob64(stmt_, at, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text64(stmt_, at, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        sqlite3_reset(stmt_);
        throw DbError(message, sql_);
    }
    sqlite3_reset(stmt_);
}

} // namespace kesto
