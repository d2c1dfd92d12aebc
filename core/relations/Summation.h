#pragma once

#include "core/editing/RecordStore.h"
#include "core/editing/WriteHooks.h"
#include "core/metadata/Relations.h"
#include "core/db/StatementCache.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace kesto {

// A summation: each detail field's sum over the master's detail rows goes into a master
// field. The detail rows of a master are those whose `detailLink` equals its
// `masterLink`.
struct SummationRule {
    QString masterTable;
    QString masterLink;
    QString detailTable;
    QString detailLink;
    QList<SummationPair> pairs; // detail field -> master field
};

// The summation of `detail` into `master` in `system`; nullopt without pairs or link.
std::optional<SummationRule> loadSummation(const Relations& relations, const QString& system,
                                           const QString& master, const QString& detail);

namespace Summation {

// master field -> the sum of its detail field over the rows whose link is `linkValue`
// (NULL when there are none), in one bound statement; `cache` keeps it prepared.
QVariantMap totals(Database& db, const SummationRule& rule, const QVariant& linkValue,
                   StatementCache* cache = nullptr);

} // namespace Summation

// Writes the sums into the master record after every write of a detail line (the line's
// old and new master when its link changed, and after a delete), inside the line's
// transaction. The master record is written through its own store and hooks, which see
// its stored values before and after: its own stock updates count the change once.
// A link value that finds no master row writes nothing; one shared by several master
// rows sets each of them through its hooks.
class SummationUpdates : public WriteHooks {
public:
    SummationUpdates(SummationRule rule, std::shared_ptr<RecordStore> master, std::shared_ptr<WriteHooks> masterHooks)
        : rule_(std::move(rule)), master_(std::move(master)), masterHooks_(std::move(masterHooks)) {}
    const SummationRule& rule() const { return rule_; }
    const std::shared_ptr<RecordStore>& master() const { return master_; }
    const std::shared_ptr<WriteHooks>& masterHooks() const { return masterHooks_; }
    void afterWrite(Database& db, const Write& w) override;
    // Re-sums the master rows of `linkValue` now ("汇总" on leaving a column).
    void resum(Database& db, const QVariant& linkValue);

private:
    SummationRule rule_;
    std::shared_ptr<RecordStore> master_;
    std::shared_ptr<WriteHooks> masterHooks_;
    StatementCache cache_;
};

} // namespace kesto
