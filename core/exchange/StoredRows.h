#pragma once

#include "core/exchange/TableFile.h"

#include <QString>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace kesto {
class Database;
}

namespace kesto::exchange {

// The rows of a SELECT read forward through SQLite's own interface, each cell as it is
// stored (see StoredCell): no QVariant or QString per value, which dominates large
// exports otherwise.
class StoredRows {
public:
    // Null when the connection is not SQLite; raises DbError when the statement fails.
    static std::unique_ptr<StoredRows> open(Database& db, const QString& sql);
    ~StoredRows();
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;

    // Moves to the next row; false after the last. Raises DbError.
    bool next();
    // The current row's cells in column order; valid until next().
    const std::vector<StoredCell>& cells() const { return cells_; }

private:
    StoredRows(sqlite3_stmt* statement, const QString& sql);

    sqlite3_stmt* statement_;
    QString sql_;
    std::vector<StoredCell> cells_;
};

} // namespace kesto::exchange
