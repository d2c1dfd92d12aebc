/*
 * Writes rows into one table by one of three paths chosen in the constructor. The first is a raw
 * SQLite statement, prepared once and stepped for each row. The second is a PostgreSQL COPY FROM
 * STDIN stream fed from a text buffer, and the third a prepared QSqlQuery for any other
 * connection. Every set method checks copying_ first, then stmt_, and otherwise binds on query_,
 * so one path stays live for the object's life. On the COPY path rows are only buffered and sent
 * in large blocks, so finish() must run to end the stream and learn whether the server took them.
 */
#include "core/importing/RowInserter.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/db/NativeHandles.h"

#include <charconv>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace kesto {
namespace {

// The server's message of the last result, and the result freed.
QString resultError(PGconn* conn)
{
    // Drains every pending result, which the connection needs before it takes another command; the
    // first result that is not plain success supplies the message, so an empty return means none
    // failed.
    QString message;
    while (PGresult* r = PQgetResult(conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && message.isEmpty())
            message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    return message;
}

} // namespace

RowInserter::RowInserter(Database& db, const QString& table, const QStringList& columns)
    : db_(db), kept_(size_t(columns.size()))
{
    QStringList names, marks;
    for (const QString& c : columns) {
        names << db.dialect().ident(c);
        marks << QStringLiteral("?");
    }
    // Each column gets one ? placeholder, names quoted by the dialect: for columns a, b, c the
    // text is INSERT INTO t (a, b, c) VALUES (?, ?, ?).
    sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(db.dialect().ident(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (db.kind() == DbKind::SQLite) {
        // Without a native SQLite handle the code falls through to the generic prepared query at
        // the end.
        if (sqlite3* h = sqliteHandle(db.connection())) {
            const QByteArray sql = sql_.toUtf8();
            // A failed prepare is finalized and stmt_ reset to null before throwing, so the
            // destructor finds nothing to finalize.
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
        if (PGconn* conn = postgresHandle(db.connection())) {
            const QString copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(db.dialect().ident(table), names.join(QStringLiteral(", ")));
            PGresult* r = PQexec(conn, copy.toUtf8().constData());
            // Only PGRES_COPY_IN means the server is waiting for rows; from here until finish() or
            // the destructor the connection takes nothing but copy data.
            const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
            const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
            if (!ok)
                throw DbError(message, copy);
            copying_ = conn;
            // Errors raised later cite the COPY command rather than the unused INSERT text.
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
    // Unforced, the buffer is sent only once it reaches 1 << 18 bytes (256 KiB), so rows travel in
    // large blocks; forced, anything left is sent.
    if (copyBuffer_.isEmpty() || (!force && copyBuffer_.size() < (1 << 18)))
        return;
    if (PQputCopyData(copying_, copyBuffer_.constData(), int(copyBuffer_.size())) != 1) {
        const QString message = QString::fromUtf8(PQerrorMessage(copying_)).trimmed();
        PQputCopyEnd(copying_, "failed");
        resultError(copying_);
        // Cleared so the destructor does not end the copy a second time.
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
    // copying_ is cleared before anything can throw, so a refused COPY is not cancelled again by
    // the destructor.
    PGconn* conn = std::exchange(copying_, nullptr);
    // A null error message ends the copy normally; the server's verdict on all buffered rows then
    // arrives as the result read next.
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
    for (int i = 0; i < values.size(); ++i)
        setValue(i, values.at(i));
    insertRow();
}

void RowInserter::setValue(int column, const QVariant& v)
{
    if (v.isNull()) {
        setNull(column);
        return;
    }
    // Bool is stored as 0 or 1 through toLongLong; any type not listed goes in as its string form,
    // copied because the converted bytes are temporary.
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        setInteger(column, v.toLongLong());
        break;
    case QMetaType::Double:
        setDouble(column, v.toDouble());
        break;
    case QMetaType::QByteArray:
        setBytes(column, v.toByteArray());
        break;
    default:
        setTextCopy(column, v.toString().toUtf8());
        break;
    }
}

void RowInserter::copySeparator(int column)
{
    // A tab goes before every column but the first, which is why COPY needs the columns set in
    // order.
    if (column > 0)
        copyBuffer_ += '\t';
}

// Text in COPY's text format: backslash, line ends and tabs escaped.
void RowInserter::copyText(QByteArrayView utf8)
{
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    const char* run = p;
    for (; p < end; ++p) {
        const char c = *p;
        if (c != '\\' && c != '\n' && c != '\r' && c != '\t')
            continue;
        // Plain stretches are appended whole; for a cell a TAB b the buffer gets a, then backslash
        // t, then b.
        copyBuffer_.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '\\': copyBuffer_ += "\\\\"; break;
        case '\n': copyBuffer_ += "\\n"; break;
        case '\r': copyBuffer_ += "\\r"; break;
        default: copyBuffer_ += "\\t"; break;
        }
    }
    copyBuffer_.append(run, end - run);
}

void RowInserter::setNull(int column)
{
    if (copying_) {
        copySeparator(column);
        // \N is the null of COPY's text format; SQLite parameters count from 1, hence column + 1
        // below.
        copyBuffer_ += "\\N";
    } else if (stmt_) {
        sqlite3_bind_null(stmt_, column + 1);
    } else {
        query_.bindValue(column, QVariant());
    }
}

void RowInserter::setInteger(int column, qint64 value)
{
    if (copying_) {
        copySeparator(column);
        // 24 bytes hold the longest qint64, 19 digits and a sign.
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        copyBuffer_.append(digits, r.ptr - digits);
    } else if (stmt_) {
        sqlite3_bind_int64(stmt_, column + 1, value);
    } else {
        query_.bindValue(column, value);
    }
}

void RowInserter::setDouble(int column, double value)
{
    if (copying_) {
        copySeparator(column);
        // The shortest text that reads back as the same double.
        char digits[32];
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        copyBuffer_.append(digits, r.ptr - digits);
    } else if (stmt_) {
        sqlite3_bind_double(stmt_, column + 1, value);
    } else {
        query_.bindValue(column, value);
    }
}

void RowInserter::setText(int column, QByteArrayView utf8)
{
    if (copying_) {
        copySeparator(column);
        copyText(utf8);
    } else if (stmt_) {
        // A null pointer would bind NULL; empty text stays empty text.
        const char* data = utf8.data() ? utf8.data() : "";
        // SQLITE_STATIC makes SQLite read the caller's bytes when the row is stepped, which is why
        // setText's text must outlive insertRow().
        sqlite3_bind_text64(stmt_, column + 1, data, sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
    } else {
        query_.bindValue(column, QString::fromUtf8(utf8.data() ? utf8 : QByteArrayView("")));
    }
}

void RowInserter::setTextCopy(int column, QByteArrayView utf8)
{
    // Each column's string is reused row after row, so its bytes stay valid until the next
    // setTextCopy of that column.
    std::string& kept = kept_[size_t(column)];
    kept.assign(utf8.data() ? utf8.data() : "", size_t(utf8.size()));
    setText(column, QByteArrayView(kept.data(), qsizetype(kept.size())));
}

void RowInserter::setBytes(int column, QByteArrayView bytes)
{
    if (copying_) {
        copySeparator(column);
        // COPY text escapes a backslash, so the two backslashes and x in the buffer reach the
        // server as one backslash and x, the hex prefix of a bytea value; bytes 0x01 0xAB add the
        // digits 01ab.
        copyBuffer_ += "\\\\x";
        copyBuffer_ += bytes.toByteArray().toHex();
    } else if (stmt_) {
        // SQLITE_TRANSIENT has SQLite copy the bytes, so they need not outlive this call.
        sqlite3_bind_blob64(stmt_, column + 1, bytes.data() ? bytes.data() : "", sqlite3_uint64(bytes.size()),
                            SQLITE_TRANSIENT);
    } else {
        query_.bindValue(column, bytes.toByteArray());
    }
}

void RowInserter::insertRow()
{
    if (copying_) {
        // On COPY a newline closes the row; a refused row shows only when the buffer is sent or at
        // finish().
        copyBuffer_ += '\n';
        sendCopyData(false);
        return;
    }
    if (!stmt_) {
        Database::run(query_);
        return;
    }
    // The statement is reset on both outcomes so it can be stepped again; a reset keeps the
    // current bindings.
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        sqlite3_reset(stmt_);
        throw DbError(message, sql_);
    }
    sqlite3_reset(stmt_);
}

} // namespace kesto
