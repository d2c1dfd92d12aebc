#pragma once

#include "core/editing/BatchStatements.h"

#include <QString>
#include <functional>

namespace kesto {

class Database;
class RecordStore;
struct LevelRules;

// "全部删除", "批量修改" and "高级批量修改" of a table: with its rules as set statements
// (BulkRules) when `rules` is given, else as the bare statement. Each is one long write
// (LongWrite) that the other users see held by `user`; `goOn`, asked between its
// statements, stops it with BulkCancelled and nothing written.
struct BulkCommand {
    Database& db;
    RecordStore& store;
    const LevelRules* rules = nullptr;
    QString user;
    std::function<bool()> goOn;
};

namespace BulkCommands {

void deleteAll(const BulkCommand& c);
// Nothing runs when the dialog's values make no statement.
void batchModify(const BulkCommand& c, const QString& field, const QString& newValue, const QString& oldValue);
void advancedBatchModify(const BulkCommand& c, QList<BatchStatements::Assignment> rows, const QString& condition);

} // namespace BulkCommands
} // namespace kesto
