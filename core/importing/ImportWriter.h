#pragma once

#include "core/importing/ImportMapping.h"
#include "core/importing/ImportSource.h"
#include "core/workspace/TableFields.h"

#include <QStringList>
#include <functional>

namespace kesto {

class Database;
struct LevelRules;

// Which source rows are taken, 1-based and both included; `last` < 0: to the end. A
// range past the end stops at the last row read.
struct ImportRange {
    qint64 first = 1;
    qint64 last = -1;
};

struct ImportResult {
    qint64 rows = 0;        // rows written
    bool cancelled = false; // the progress callback stopped it: nothing was written
    // Fields whose imported values repeat stored ones (the duplicate prompt), collected
    // over the whole import to be shown once.
    QStringList repeatedFields;
    // "table(field)" of each index the rules needed and the import made first.
    QStringList madeIndexes;
};

// Appends the rows of a source to a table in one transaction: all rows or none. Each
// mapped value is converted to its field's kind first (ImportValues), so a value that
// does not fit stops the import with a message naming the source row, the column and
// the value, and nothing is written.
//
// Without rules the rows go through one prepared statement. With the table's rules
// (automatic number, duplicate prompt, addition and subtraction updates, summation,
// calculated fields) they go in as one batch and the rules run over it as set
// statements (BulkInsert), with the result of writing each row as "写入" does, inside
// the same transaction.
class ImportWriter {
public:
    ImportWriter(Database& db, QString table, TableFields fields);
    // Not owned; nullptr (the default) writes plain rows.
    void setRules(LevelRules* rules) { rules_ = rules; }
    // Called every `every` rows read with the count so far; returning false cancels.
    void setProgress(std::function<bool(qint64)> progress, qint64 every = 1000)
    {
        progress_ = std::move(progress);
        every_ = every > 0 ? every : 1;
    }

    // Raises Error (a bad mapping, a value that does not fit, a malformed file) or
    // DbError; the transaction is then rolled back.
    ImportResult run(ImportSource& source, const ImportMapping& mapping, const ImportRange& range = {});

private:
    struct Plan;
    void check(const ImportSource& source, const ImportMapping& mapping) const;
    // One source row into the table; false for a row with nothing in its mapped columns.
    bool writeValues(Plan& plan, const QVariantList& row, qint64 index);
    bool writeCells(Plan& plan, const Utf8Row& cells, qint64 index);
    // Refuses text longer than its column is wide.
    void checkWidth(const Plan& plan, int i, const QVariant& stored, const QVariant& value, qint64 index) const;
    [[noreturn]] void badValue(const Plan& plan, int i, const QVariant& value, qint64 index, const QString& why) const;

    Database& db_;
    QString table_;
    TableFields fields_;
    LevelRules* rules_ = nullptr;
    std::function<bool(qint64)> progress_;
    qint64 every_ = 1000;
};

} // namespace kesto
