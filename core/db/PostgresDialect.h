#pragma once

#include "core/db/Dialect.h"

#include <QSet>

namespace kesto {

// The server kind. Identifiers with capital letters are quoted so that the server keeps
// names exactly as typed; pictures are a domain over bytea so they classify apart from
// file columns.
class PostgresDialect : public Dialect {
public:
    DbKind kind() const override { return DbKind::PostgreSQL; }
    QString createColumnType(DType type, int size) const override;
    std::optional<QString> addedColumnType(DType type, int size) const override;
    QString booleanType() const override { return QStringLiteral("BOOLEAN"); }
    QString textType() const override { return QStringLiteral("TEXT"); }
    QString binaryType() const override { return QStringLiteral("BYTEA"); }
    bool needsQuoting(const QString& name) const override;
    void selectInto(Database& db, const QString& target, const QString& source,
                    const QString& condition) const override;
    QStringList tableNames(Database& db) const override;
    QList<ColumnInfo> columns(Database& db, const QString& table) const override;
    void prepare(Database& db) const override;
    QString caseInsensitiveLike() const override { return QStringLiteral("ilike"); }
    QString pinyinInitials(const QString& expression) const override;
    bool isKeyword(const QString& name) const override;
    bool readKeywords(QSqlDatabase& connection) override;
    int maxIdentifierBytes() const override { return maxIdentifierBytes_; }
    bool enforcesTextWidth() const override { return true; }
    void changeColumnType(Database& db, const QString& table, const ColumnInfo& column,
                          const QString& type) const override;

    // "LOG" is the natural log of the formula menu: LN here, where LOG is base 10.
    QString functionName(const QString& name) const override;
    // A transaction advisory lock on a hash of the name.
    void lockName(Database& db, const QString& name) const override;
    QString readOnlyStatement() const override { return QStringLiteral("SET TRANSACTION READ ONLY"); }
    // A one-column primary key, else the row's ctid.
    KeyColumn keyColumn(Database& db, const QString& table) const override;
    QString insertionOrder(const QString& idColumn) const override { return idColumn + QStringLiteral(", ctid"); }
    QString rowLockClause() const override { return QStringLiteral(" FOR UPDATE"); }
    void continueSerial(Database& db, const QString& table, const QString& column) const override;
    QString zonelessTimestamp(const QString& column) const override
    {
        return QStringLiteral("CAST(%1 AS text)").arg(column);
    }
    QString snapshotStatement() const override
    {
        return QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    }
    bool fetchesThroughCursors() const override { return true; }
    std::unique_ptr<Database> separateReader(Database& db) const override;
    void installChangeNotice(Database& db, const QString& table) const override;
    bool hasChangeNotice(Database& db, const QString& table) const override;
    std::unique_ptr<ChangeWatch> changeWatch(Database& db) const override;
    QString statementTimeoutStatement(int ms) const override
    {
        return QStringLiteral("SET LOCAL statement_timeout = ") + QString::number(ms);
    }

private:
    // Read from the server once per connection; until then every plain name is quoted,
    // which the server takes all the same.
    QSet<QString> keywords_;
    bool keywordsRead_ = false;
    int maxIdentifierBytes_ = 63;
};

} // namespace kesto
