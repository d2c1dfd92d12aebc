#pragma once

#include "core/db/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace kesto {

struct ProgramSettings;

// How to reach the system database.
struct ConnectionSettings {
    DbKind kind = DbKind::SQLite;
    QString sqliteFile;     // SQLite: the database file
    bool createIfMissing = false; // SQLite: make the file (only when creating a system)
    // SQLite: the file lies in a folder other machines use too (NetPath names another
    // folder, or a network file system). WAL keeps its index in memory shared by the
    // processes of one machine, so such a file uses the rollback journal.
    bool sharedFolder = false;
    // SQLite: a file opened only to be looked at: nothing in it changes, its journal
    // mode included.
    bool readOnly = false;
    QString host;           // server kind: "host", "host:port" or "host,port"
    QString databaseName;
    QString userName;
    QString password;       // may be empty: the server's own password file then applies

    static QString sqliteFileName() { return QStringLiteral("SysDB.db"); }
    // The system database of the data folder, of the kind the program settings name;
    // shared when the data folder is not the program folder or is on a network.
    static ConnectionSettings forSystem(const ProgramSettings& settings, const QString& dataFolder);
};

// One open connection to a database and its dialect. Statements that fail raise
// DbError carrying the database's own message.
class Database {
public:
    // Opens the connection; raises DbError when it cannot be opened.
    static std::unique_ptr<Database> open(const ConnectionSettings& settings);
    // Whether the server the settings name answers at all (a refused logon then was the
    // name or the password); false for the embedded kind.
    static bool serverAnswers(const ConnectionSettings& settings);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The backend's dialect; its keyword list is read at the first use.
    const Dialect& dialect() const;
    DbKind kind() const { return dialect_->kind(); }
    QSqlDatabase& connection() { return db_; }
    const QString& connectionName() const { return name_; }
    const ConnectionSettings& settings() const { return settings_; }

    void exec(const QString& sql);
    // Runs a statement and hands back the positioned-before-first query.
    QSqlQuery query(const QString& sql, bool forwardOnly = true);
    // Prepared statement, ready for bindValue and run().
    QSqlQuery prepare(const QString& sql);
    static void run(QSqlQuery& prepared);
    // INSERT INTO table(columns) VALUES(?, ...), prepared once for many rows; names are
    // spelled for the database, values are bound.
    QSqlQuery prepareInsert(const QString& table, const QStringList& columns);
    // One row: `values` in the order of `columns`.
    void insertRow(const QString& table, const QStringList& columns, const QVariantList& values);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql);
    // One stored row of `table`, the first the database gives (column name -> value);
    // empty when the table has none. For sample texts: never reads the whole table.
    QVariantMap firstRow(const QString& table);

    QStringList tableNames();
    // Exact, case-sensitive comparison with the listed names.
    bool tableExists(const QString& name);
    QList<ColumnInfo> columns(const QString& table);

    // Transactions nest: the outermost begin() starts one, an inner begin() sets a
    // savepoint that its commit() releases and its rollback() undoes alone. A transaction
    // that may write holds the backend's write lock from its start where the backend
    // has one (SQLite); one opened to read (`forWriting` false) never does.
    void begin(bool forWriting = true);
    void commit();
    void rollback();
    int transactionDepth() const { return depth_; }

    void close();
    bool isOpen() const;
    // Counts the connections opened under this object: statements prepared on an
    // earlier one are gone with it.
    int generation() const { return generation_; }
    // Closes the connection and opens it again with the same settings, as after the
    // database file was replaced; raises DbError when it cannot be opened.
    void reopen();

private:
    Database() = default;
    // After a statement failed: when the server connection was lost, opens a new one
    // and gives the text to report (the failed work undone); else `text` as it is.
    QString afterFailure(const QString& text);
    // Refuses statements while a transaction that the lost connection held is still
    // being unwound: they would run outside it, half writing its work.
    void checkUsable(const QString& sql) const;
    QSqlDatabase db_;
    QString name_;
    ConnectionSettings settings_;
    std::unique_ptr<Dialect> dialect_;
    mutable bool keywordsRead_ = false;
    int depth_ = 0;
    int generation_ = 0;
    bool broken_ = false; // a lost connection ended the open transaction
};

// Commits when asked, rolls back when it goes out of scope unfinished. Inside another
// transaction on the same connection it is a savepoint: rolling it back keeps the work
// of the outer one.
class Transaction {
public:
    enum class Mode { Write, Read };
    explicit Transaction(Database& db, Mode mode = Mode::Write) : db_(db) { db_.begin(mode == Mode::Write); }
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

} // namespace kesto
