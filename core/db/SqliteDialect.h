#pragma once

#include "core/db/Dialect.h"

namespace kesto {

// The embedded default. Declared column types are chosen so that a table's columns
// classify back into the dictionary type they were created from.
class SqliteDialect : public Dialect {
public:
    DbKind kind() const override { return DbKind::SQLite; }
    QString createColumnType(DType type, int size) const override;
    std::optional<QString> addedColumnType(DType type, int size) const override;
    QString booleanType() const override { return QStringLiteral("BOOLEAN"); }
    QString textType() const override { return QStringLiteral("TEXT"); }
    QString binaryType() const override { return QStringLiteral("BLOB"); }
    void selectInto(Database& db, const QString& target, const QString& source,
                    const QString& condition) const override;
    QStringList tableNames(Database& db) const override;
    QList<ColumnInfo> columns(Database& db, const QString& table) const override;
    void prepare(Database& db) const override;
    QString caseInsensitiveLike() const override { return QStringLiteral("like"); }
    QString pinyinInitials(const QString& expression) const override;
    bool isKeyword(const QString& name) const override;
    void changeColumnType(Database& db, const QString& table, const ColumnInfo& column,
                          const QString& type) const override;
    void dropColumn(Database& db, const QString& table, const ColumnInfo& column) const override;
    // One writer at a time per database: takes the write lock at once.
    void lockName(Database& db, const QString& name) const override;
    QString beginWriteStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString currencyValue(const QString& expression) const override
    {
        return QStringLiteral("ROUND(%1, 4)").arg(expression);
    }
    bool embedded() const override { return true; }
    // The rowid, named as the table's INTEGER PRIMARY KEY when it has one.
    KeyColumn keyColumn(Database& db, const QString& table) const override;
    QString insertionOrder(const QString& idColumn) const override;
    bool keepsInsertionOrder() const override { return true; }
    std::unique_ptr<ChangeWatch> changeWatch(Database& db) const override;
    Qt::CaseSensitivity tableNameCase() const override { return Qt::CaseInsensitive; }

    // Classification of a declared column type (exposed for tests).
    static FieldKind classify(const QString& declaredType, bool autoIncrement);
};

} // namespace kesto
