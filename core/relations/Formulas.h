#pragma once

#include "core/editing/RecordStore.h"
#include "core/editing/WriteHooks.h"
#include "core/metadata/Rules.h"

#include <QList>
#include <QVariant>
#include <memory>

namespace kesto {

// Calculated fields on any level: each formula is evaluated with one SELECT of its
// expression over the one row found by its key, and the result is written to that row
// through the level's store and hooks. No work table, and never another row's value.
namespace Formulas {

// The expression's value over the row `key` of `table`. The expression is checked to be
// one fragment and spelled for the backend (SqlFragment::rewriteExpression over
// `fields`); raises Error or DbError.
QVariant evaluate(Database& db, const QString& table, const QStringList& fields, const QString& expression,
                  const RowKey& key);

// Every formula in section order (empty expressions skipped), each written before the
// next is evaluated, so later ones see earlier results. A failure stops the rest; the
// results written so far stay. Returns the row's key after the writes (a key that
// follows the row's address changes when it is written).
RowKey recompute(Database& db, RecordStore& store, const QList<FormulaLine>& formulas, RowKey key,
                 WriteHooks* hooks = nullptr);

} // namespace Formulas

// Every write of a record runs its formulas in section order, in the write's
// transaction, before the other rules read the row: the stock updates and the master's
// sums then see the calculated values, and no result stays stale until it is clicked.
class FormulaUpdates : public WriteHooks {
public:
    FormulaUpdates(QList<FormulaLine> formulas, std::shared_ptr<RecordStore> store);
    bool afterStatement(Database& db, Write& w) override;

private:
    QList<FormulaLine> formulas_;
    std::shared_ptr<RecordStore> store_;
    QStringList rewritten_; // by formula, spelled for the backend at the first write
};

} // namespace kesto
