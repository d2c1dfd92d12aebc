#pragma once

#include "core/importing/ImportSource.h"

#include <QSqlQuery>
#include <QStringList>
#include <memory>

namespace kesto {
class Database;
}

namespace kesto::exchange {

// The rows of a table of the system database as an import source: the chosen columns,
// the rows a condition picks, in the given order, read one at a time. Picture and file
// columns are byte columns, as in a database file.
//
// On PostgreSQL the rows are read over a connection of their own: the writer streams
// its rows to the server (COPY), and nothing else may run on that connection meanwhile.
// SQLite reads on the caller's connection, which also sees the writer's transaction.
class TableRowsSource : public ImportSource {
public:
    // Raises Error for a column the table lacks, DbError when the database rejects the
    // statement (a condition naming a column the table lacks).
    TableRowsSource(Database& db, const QString& table, const QStringList& columns, const QString& condition = {},
                    const QString& order = {});
    ~TableRowsSource() override;

    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override;
    bool isDatabaseFile() const override { return true; }

private:
    std::unique_ptr<Database> own_; // declared before the query, which must go first
    QSqlQuery query_;
    QList<SourceColumn> columns_;
    bool done_ = false;
};

} // namespace kesto::exchange
