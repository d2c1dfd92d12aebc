#pragma once

#include "core/db/DataType.h"
#include "core/db/StatementCache.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {

class Database;

// Rows for printing, read a page at a time: a printed list never reads more rows than
// the page it draws.
class ReportRows {
public:
    virtual ~ReportRows() = default;
    virtual int count() = 0;
    // Rows first … first+n-1 as display texts, one text per column.
    virtual QList<QStringList> rows(int first, int n) = 0;
};

// The rows of a query in its order: `from` (a table or a parenthesised statement with
// its alias), the condition after WHERE and the order after ORDER BY, the key breaking
// ties so that pages neither overlap nor skip rows. The count is one COUNT(*); each page
// is one LIMIT/OFFSET statement.
class SqlReportRows : public ReportRows {
public:
    struct Column {
        QString sql; // as the statement spells it
        FieldKind kind = FieldKind::String;
    };
    SqlReportRows(Database& db, QString from, QString condition, QString order, QList<Column> columns);
    int count() override;
    QList<QStringList> rows(int first, int n) override;
    QString pageStatement(int first, int n) const;

private:
    Database& db_;
    QString from_, condition_, order_;
    QList<Column> columns_;
    int count_ = -1;
};

// The detail rows printed under one master row of a printed master-detail list: the
// `columns` of `table` (names) whose `link` column (as the statement spells it) holds
// the master's value, as texts. One statement, prepared once for all master rows.
class LinkedDetailRows {
public:
    LinkedDetailRows(Database& db, const QString& table, const QStringList& columns, const QString& link);
    QList<QStringList> rows(const QString& linkValue);
    const QString& statement() const { return statement_; }

private:
    Database& db_;
    QString statement_;
    int printed_ = 0;
    StatementCache statements_; // one statement for every master row
};

// Rows already in memory (a small result, a test).
class ListReportRows : public ReportRows {
public:
    explicit ListReportRows(QList<QStringList> rows) : rows_(std::move(rows)) {}
    int count() override { return int(rows_.size()); }
    QList<QStringList> rows(int first, int n) override { return rows_.mid(first, n); }

private:
    QList<QStringList> rows_;
};

} // namespace kesto
