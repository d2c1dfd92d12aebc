#pragma once

#include "core/db/DataType.h"
#include "core/db/RowKey.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <memory>
#include <optional>

class QSqlDatabase;

namespace kesto {

class ChangeWatch;
class Database;

enum class DbKind { SQLite, PostgreSQL };

// A column as the database reports it, classified into a field kind.
struct ColumnInfo {
    QString name;
    QString declaredType;
    FieldKind kind = FieldKind::String;
    int size = 0; // the width of text columns, else 0
};

// Everything that differs between the backends, in one place: column types, literals,
// identifier quoting, catalogue queries and the functions our statements call. Callers
// build statements from these hooks and never test which backend they run on.
class Dialect {
public:
    virtual ~Dialect() = default;
    virtual DbKind kind() const = 0;

    // Column type for a dictionary type when a table is created.
    virtual QString createColumnType(DType type, int size) const = 0;
    // Column type for a column added later; empty for types that cannot be added.
    virtual std::optional<QString> addedColumnType(DType type, int size) const = 0;
    virtual QString booleanType() const = 0;
    virtual QString textType() const = 0;   // unbounded text
    virtual QString binaryType() const = 0; // file bytes

    // 'text' with quotes doubled.
    QString stringLiteral(const QString& text) const;
    QString dateLiteral(const QDate& date) const;         // 'yyyy-MM-dd'
    QString dateTimeLiteral(const QDateTime& dt) const;   // 'yyyy-MM-dd hh:mm:ss'
    QString timeLiteral(const QTime& time) const;         // 'hh:mm:ss'
    QString boolLiteral(bool value) const;

    // The name as it is, or quoted when the backend needs it (one of the backend's own
    // keywords, blank, punctuation, leading digit; on the server kind also capital
    // letters, which it would otherwise fold).
    QString ident(const QString& name) const;
    virtual bool needsQuoting(const QString& name) const;
    // Whether the backend's parser knows `name` as a keyword (any case).
    virtual bool isKeyword(const QString& name) const = 0;
    // Reads the keyword list a backend keeps per server; called once per connection.
    // Returns false when it could not be read (it is then tried again).
    virtual bool readKeywords(QSqlDatabase& connection);

    // The longest identifier the backend keeps, in UTF-8 bytes; 0 when it has no limit.
    virtual int maxIdentifierBytes() const { return 0; }
    // Whether declared text widths are enforced (a longer value is refused).
    virtual bool enforcesTextWidth() const { return false; }

    // Structure changes of one column, each inside the caller's transaction. Where the
    // backend cannot alter the column in place, the table is rebuilt with its rows.
    virtual void renameColumn(Database& db, const QString& table, const QString& from, const QString& to) const;
    // `type` is the column type the column gets; the values have been checked already.
    virtual void changeColumnType(Database& db, const QString& table, const ColumnInfo& column,
                                  const QString& type) const = 0;
    virtual void dropColumn(Database& db, const QString& table, const ColumnInfo& column) const;

    // The pattern operator that ignores letter case, so that a fuzzy match finds the
    // same rows on both backends: "like" or "ilike".
    virtual QString caseInsensitiveLike() const = 0;
    // The pinyin initials of a text expression, one character per character of the
    // text: the capital initial where there is one, "." elsewhere.
    virtual QString pinyinInitials(const QString& expression) const = 0;

    // SELECT * INTO target FROM source [WHERE condition], keeping the declared types.
    virtual void selectInto(Database& db, const QString& target, const QString& source,
                            const QString& condition = {}) const = 0;

    // User tables in the order the database gives them, internal tables left out.
    virtual QStringList tableNames(Database& db) const = 0;
    virtual QList<ColumnInfo> columns(Database& db, const QString& table) const = 0;

    // Called once after the connection opens: functions, domains, pragmas.
    virtual void prepare(Database& db) const = 0;

    // The backend's name for a function of the formula menu ("LOG" is the natural log
    // there); names it does not know come back as they are, in capitals.
    virtual QString functionName(const QString& name) const { return name.toUpper(); }
    // Inside an open transaction: waits until no other writer holds `name`, then holds it
    // until the transaction ends. Writers that look a row up before they write (stock
    // rows, automatic numbers) take it first.
    virtual void lockName(Database& db, const QString& name) const = 0;
    // The statement that opens a transaction that will write; empty for the driver's
    // own. SQLite takes the write lock at once ("BEGIN IMMEDIATE"), waiting the busy
    // timeout for another writer: a transaction that reads first and writes later
    // would otherwise fail at once with "database is locked" when another one wrote.
    virtual QString beginWriteStatement() const { return {}; }
    // A value written into a currency field, as stored: SQLite keeps doubles, so every
    // currency value is rounded to 4 decimals there; the server's numeric(19,4) column
    // rounds it itself.
    virtual QString currencyValue(const QString& expression) const { return expression; }
    // The statement that makes the open transaction read-only; empty when the backend
    // runs one statement per call and a SELECT cannot write.
    virtual QString readOnlyStatement() const { return {}; }
    // Inside a transaction: the statement that ends its statements after `ms`; empty
    // where the backend has none.
    virtual QString statementTimeoutStatement(int ms) const
    {
        Q_UNUSED(ms);
        return {};
    }

    // The data lives in a file of the program's own (SQLite), not on a server.
    virtual bool embedded() const { return false; }
    // How the rows of `table` are found again by key (see KeyColumn); the table exists.
    virtual KeyColumn keyColumn(Database& db, const QString& table) const = 0;
    // Rows in the order they were written: the implicit rowid where the backend keeps
    // one, else the table's `idColumn` (quoted) and then the row's address.
    virtual QString insertionOrder(const QString& idColumn) const = 0;
    // Whether insertionOrder() is the backend's own rowid rather than the id column.
    virtual bool keepsInsertionOrder() const { return false; }
    // Appended to a SELECT that reads a row a transaction is about to write, so that no
    // other writer changes it first; empty where a write transaction excludes others.
    virtual QString rowLockClause() const { return {}; }
    // Whether table names that differ only in case name one table.
    virtual Qt::CaseSensitivity tableNameCase() const { return Qt::CaseSensitive; }
    // After explicit values were written into the automatic-number `column`, the next
    // generated one goes on after the highest (SQLite does this by itself).
    virtual void continueSerial(Database& db, const QString& table, const QString& column) const
    {
        Q_UNUSED(db);
        Q_UNUSED(table);
        Q_UNUSED(column);
    }
    // A date or date-time column as its stored text when the driver would otherwise make
    // a local date-time of it (which loses the hour a clock change skips).
    virtual QString zonelessTimestamp(const QString& column) const { return column; }
    // The statement that makes a transaction read one snapshot throughout; empty where
    // every transaction already does.
    virtual QString snapshotStatement() const { return {}; }
    // A long read is fetched a block at a time through a cursor of the server's, which
    // lives inside a transaction; the embedded backend steps its statement in place.
    virtual bool fetchesThroughCursors() const { return false; }
    // A second connection to the same database and schema for a read that streams while
    // the caller goes on writing over `db`; null where one connection serves both.
    virtual std::unique_ptr<Database> separateReader(Database& db) const;

    // Live grids (ChangeWatch). Makes `table` announce every committed change to the
    // watches of other connections; idempotent, inside the caller's transaction. Where the
    // watch needs nothing in the table (the embedded file) it does nothing.
    virtual void installChangeNotice(Database& db, const QString& table) const
    {
        Q_UNUSED(db);
        Q_UNUSED(table);
    }
    // Whether `table` announces its changes already.
    virtual bool hasChangeNotice(Database& db, const QString& table) const
    {
        Q_UNUSED(db);
        Q_UNUSED(table);
        return true;
    }
    // A watch over `db` (not started).
    virtual std::unique_ptr<ChangeWatch> changeWatch(Database& db) const = 0;

    static std::unique_ptr<Dialect> create(DbKind kind);
};

} // namespace kesto
