#pragma once

#include "core/editing/WriteHooks.h"
#include "core/metadata/Relations.h"
#include "core/db/StatementCache.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kesto {

// One addition ("增量关联") or subtraction ("减量关联") definition of a subject table:
// its field `sourceField` is added to (subtracted from) `targetTable.targetField` in
// the row whose `targetKey` equals the record's `sourceKey`.
struct StockRule {
    AddAllayVariant variant = AddAllayVariant::Add;
    QString sourceField;
    QString targetTable;
    QString targetField;
    QString sourceKey;
    QString targetKey;
    QList<MatchedField> sameFields; // a new target row takes these from the record
    bool operator==(const StockRule&) const = default;
};

// The addition definitions of `table` in section order, then the subtraction ones; each
// list ends at its first entry without a target. A target without a key pair keeps
// empty key fields: writing then fails with a message naming the definition.
QList<StockRule> loadStockRules(const Relations& relations, const QString& system, const QString& table);

// Keeps the targets of the stock rules in step with every write of the subject table,
// inside the write's transaction, so the record and all its updates commit together or
// not at all:
// - the change is the stored value after the write less the stored value before it, an
//   empty or NULL value counting as 0 on either side, and a NULL target as 0;
// - the target row is updated first and created (with its key, the matched fields and
//   the value) only when no row matched, under a lock on the target key, so two writers
//   never create two rows;
// - a record whose key changed takes its old value off the old key's row and adds its
//   new value to the new key's row;
// - a deleted record is taken off as if its values had become 0;
// - a record without a key value has no target row.
class StockUpdates : public WriteHooks {
public:
    explicit StockUpdates(QList<StockRule> rules) : rules_(std::move(rules)) {}
    const QList<StockRule>& rules() const { return rules_; }
    void afterWrite(Database& db, const Write& w) override;

    // A source value as a number: NULL and empty text are 0; text that is no number
    // raises Error.
    static double number(const QVariant& value);

private:
    // Adds `change` to the target row of `key`; false when there is none.
    bool update(Database& db, const StockRule& r, const QVariant& key, double change);
    // `created`: the value of a row made when none matched; nullopt makes none.
    void apply(Database& db, const StockRule& r, const QVariantMap& record, const QVariant& key, double change,
               std::optional<double> created);

    // Whether the rule's target field holds money (read once per target).
    bool isCurrency(Database& db, const StockRule& r);

    QList<StockRule> rules_;
    StatementCache cache_;
    QHash<QString, bool> currency_;
};

} // namespace kesto
