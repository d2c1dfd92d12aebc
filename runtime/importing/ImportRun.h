#pragma once

#include "core/importing/ImportWriter.h"

class QWidget;

namespace kesto {

class Database;

// What an import dialog writes into: the open table, its fields and the settings its
// rules are read from.
struct ImportTarget {
    Database* db = nullptr;
    QString system;
    QString table;
    TableFields fields;
    QString dataIniPath;
};

// Writes the rows with the table's rules under a progress window whose "取消" writes
// nothing, then says how it went: "导入完毕！  " with the number of rows, the repeated
// fields once, or the error that stopped it. Returns the rows written.
qint64 runImport(QWidget* parent, const ImportTarget& target, ImportSource& source, const ImportMapping& mapping,
                 const ImportRange& range);

} // namespace kesto
