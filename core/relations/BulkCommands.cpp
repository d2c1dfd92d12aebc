/*
 * Runs a table's delete-all, batch modify and advanced batch modify. Each command builds what it
 * needs, then passes its work to inLongWrite, which opens a LongWrite, runs the work, asks goOn
 * once more and commits. The work goes through BulkRules, with goOn as its progress callback, when
 * `rules` is set, and straight to the store or the database otherwise.
 */
#include "core/relations/BulkCommands.h"

#include "core/db/Database.h"
#include "core/db/LongWrite.h"
#include "core/editing/RecordStore.h"
#include "core/relations/BulkRules.h"

namespace kesto {
namespace {

// The command's work inside one long write; the user may stop it before it commits.
void inLongWrite(const BulkCommand& c, const QString& work, const std::function<void()>& body)
{
    LongWrite write(c.db, {c.user, work, c.store.table(), {}});
    body();
    // The last goOn check comes after the body, so a stop asked for at the very end still throws
    // before commit() is reached.
    if (c.goOn && !c.goOn())
        throw BulkCancelled{};
    write.commit();
}

BulkRules rulesFor(const BulkCommand& c)
{
    BulkRules bulk(c.db, *c.rules);
    bulk.setProgress(c.goOn);
    return bulk;
}

} // namespace

namespace BulkCommands {

void deleteAll(const BulkCommand& c)
{
    inLongWrite(c, QStringLiteral("全部删除"), [&] {
        if (c.rules)
            rulesFor(c).remove();
        else
            c.store.removeAll();
    });
}

void batchModify(const BulkCommand& c, const QString& field, const QString& newValue, const QString& oldValue)
{
    const BoundStatement statement = BatchStatements::batchModify(c.db.dialect(), c.store.table(), field,
                                                                  c.store.kindOf(field), newValue, oldValue);
    // The statement is built before the long write opens, so a dialog that gives no statement
    // never holds the table.
    if (statement.isEmpty())
        return;
    inLongWrite(c, QStringLiteral("批量修改"), [&] {
        if (c.rules)
            rulesFor(c).update(statement.assignments, statement.condition, statement.bindings);
        else
            BatchStatements::run(c.db, statement);
    });
}

void advancedBatchModify(const BulkCommand& c, QList<BatchStatements::Assignment> rows, const QString& condition)
{
    // The kinds are taken from the store for every row, replacing whatever the caller set.
    for (auto& a : rows)
        a.kind = c.store.kindOf(a.field);
    const QString list = BatchStatements::advancedAssignments(c.db.dialect(), rows);
    if (list.isEmpty())
        return;
    inLongWrite(c, QStringLiteral("高级批量修改"), [&] {
        if (c.rules)
            rulesFor(c).update(list, condition);
        else
            c.db.exec(BatchStatements::advancedBatchModify(c.db.dialect(), c.store.table(), rows, condition));
    });
}

} // namespace BulkCommands
} // namespace kesto
