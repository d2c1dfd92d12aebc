#pragma once

#include "core/db/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

namespace kesto {

struct ProgramSettings;

// How to reach the system database.
struct ConnectionSettings {
    DbKind kind = DbKind::SQLite;
    QString sqliteFile;     // SQLite: the database file
    bool createIfMissing = false; // SQLite: make the file (only when creating a system)
    QString host;           // server kind: "host", "host:port" or "host,port"
    QString databaseName;
    QString userName;
    QString password;       // may be empty: the server's own password file then applies

    static QString sqliteFileName() { return QStringLiteral("SysDB.db"); }
    // The system database of the data folder, of the kind the program settings name.
    static ConnectionSettings forSystem(const ProgramSettings& settings, const QString& dataFolder);
};

// One open connection to a database and its dialect. Statements that fail raise
// DbError carrying the database's own message.
class Database {
public:
    // Opens the connection; raises DbError when it cannot be opened.
    static std::unique_ptr<Database> open(const ConnectionSettings& settings);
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

    QStringList tableNames();
    // Exact, case-sensitive comparison with the listed names.
    bool tableExists(const QString& name);
    QList<ColumnInfo> columns(const QString& table);

    void begin();
    void commit();
    void rollback();

    void close();
    bool isOpen() const;

private:
    Database() = default;
    QSqlDatabase db_;
    QString name_;
    ConnectionSettings settings_;
    std::unique_ptr<Dialect> dialect_;
    mutable bool keywordsRead_ = false;
};

// Commits when asked, rolls back when it goes out of scope unfinished.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

} // namespace kesto
