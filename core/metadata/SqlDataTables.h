#pragma once

#include "core/config/ConfigFile.h"
#include "core/metadata/Outcome.h"

#include <QList>
#include <QString>
#include <optional>

namespace kesto {

class Database;

// One record of the table `SQLMemo`: a table name defined by an SQL text.
struct SqlDataTable {
    QString system;      // FSysName, "信息系统"
    QString table;       // FTableName, "新数据库表名"
    QString sourceTable; // FSouTableName, "SQL源数据库表名"
    bool enterable = false; // FQuerySys, "是否可以录入"
    QString sql;         // FSQLMemo, "SQL内容"
    bool operator==(const SqlDataTable&) const = default;
};

// The SQL data tables: their `SQLMemo` records and the catalogue entries that list them.
class SqlDataTables {
public:
    SqlDataTables(Database& db, QString configPath);

    // The records in the order the database gives them.
    QList<SqlDataTable> records() const;

    // "写入": posts the record - a new one, or `original` (the record as it was read)
    // edited - then writes [SysName] system = table, [<system>Table] table = "True" or
    // "False" and, when it cannot be entered, [SourceTable] table = source table.
    Outcome write(const SqlDataTable& record,
                  const std::optional<SqlDataTable>& original = std::nullopt);
    // "删除": removes the record; the catalogue entries stay.
    void remove(const SqlDataTable& record);

    // Checking "是否可以录入" disables the source-table choice.
    static bool sourceChoiceEnabled(bool enterable) { return !enterable; }

private:
    Database& db_;
    ConfigFile file_;
};

} // namespace kesto
