/*
 * Runs a SELECT directly on the SQLite handle behind a Database connection and reads it forward
 * one row at a time. open() prepares the statement. Each next() steps it and overwrites one
 * reusable vector of cells, one per result column. A caller calls next() until it returns false
 * and reads cells() after each true return.
 */
#include "core/exchange/StoredRows.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/db/NativeHandles.h"

#include <sqlite3.h>

namespace kesto::exchange {

std::unique_ptr<StoredRows> StoredRows::open(Database& db, const QString& sql)
{
    sqlite3* handle = sqliteHandle(db.connection());
    // A connection without a SQLite handle yields null rather than an error.
    if (!handle)
        return nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // The byte length is passed explicitly, so SQLite does not scan for a terminator. The message
    // is read before finalize, which accepts the null statement a failed prepare leaves.
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(statement);
        throw DbError(message, sql);
    }
    return std::unique_ptr<StoredRows>(new StoredRows(statement, sql));
}

StoredRows::StoredRows(sqlite3_stmt* statement, const QString& sql)
    : statement_(statement), sql_(sql), cells_(std::size_t(sqlite3_column_count(statement)))
{
}

StoredRows::~StoredRows()
{
    sqlite3_finalize(statement_);
}

bool StoredRows::next()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement_))), sql_);
    // Each cell is overwritten from scratch. Only the field matching its type is set, so the other
    // fields still hold earlier rows' values.
    for (int i = 0; i < int(cells_.size()); ++i) {
        StoredCell& cell = cells_[std::size_t(i)];
        switch (sqlite3_column_type(statement_, i)) {
        case SQLITE_INTEGER:
            cell.type = StoredCell::Type::Integer;
            cell.integer = sqlite3_column_int64(statement_, i);
            break;
        case SQLITE_FLOAT:
            cell.type = StoredCell::Type::Real;
            cell.real = sqlite3_column_double(statement_, i);
            break;
        case SQLITE_TEXT: {
            cell.type = StoredCell::Type::Text;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
            // The view points into SQLite's own buffer and is valid only until the next step or
            // finalize. The length is taken after the text, as SQLite requires.
            cell.bytes = QByteArrayView(text, sqlite3_column_bytes(statement_, i));
            break;
        }
        case SQLITE_BLOB: {
            cell.type = StoredCell::Type::Blob;
            // A zero-length blob may give a null pointer, which becomes an empty view.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, i));
            cell.bytes = QByteArrayView(bytes, sqlite3_column_bytes(statement_, i));
            break;
        }
        default:
            cell.type = StoredCell::Type::Null;
            break;
        }
    }
    return true;
}

} // namespace kesto::exchange
