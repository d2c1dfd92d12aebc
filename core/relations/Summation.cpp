/*
 * Builds a summation rule from the relation settings and keeps each master's totals equal to the
 * sums over its detail rows. afterWrite finds the link value a detail write left and the one it
 * arrived at, and calls resum for each that needs it. resum asks totals for one SUM per pair in a
 * single query and writes the results into every master row of that link through the master's
 * store and hooks, so the master's own hooks run on the new totals. Prepared statements are kept
 * in the object's cache across calls.
 */
#include "core/relations/Summation.h"

#include "core/relations/BlankValue.h"

#include "core/db/Database.h"

namespace kesto {

std::optional<SummationRule> loadSummation(const Relations& relations, const QString& system,
                                           const QString& master, const QString& detail)
{
    const auto link = relations.linkFields(system, master, detail);
    // Both link fields must be named; a link with either side empty gives no rule, and so does a
    // link without summation pairs.
    if (!link || link->masterField.isEmpty() || link->detailField.isEmpty())
        return std::nullopt;
    SummationRule r{master, link->masterField, detail, link->detailField,
                    relations.summationPairs(system, master, detail)};
    if (r.pairs.isEmpty())
        return std::nullopt;
    return r;
}

namespace Summation {

QVariantMap totals(Database& db, const SummationRule& rule, const QVariant& linkValue, StatementCache* cache)
{
    const Dialect& d = db.dialect();
    QStringList sums;
    for (const SummationPair& p : rule.pairs)
        sums << QStringLiteral("SUM(%1)").arg(d.ident(p.accumulatedField));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(sums.join(QStringLiteral(", ")), d.ident(rule.detailTable), d.ident(rule.detailLink));
    QSqlQuery own;
    // With a cache the statement is prepared once per SQL text and reused; without one it is
    // prepared into the local query, which lives until the function returns.
    QSqlQuery& q = cache ? cache->prepared(db, sql) : (own = db.prepare(sql));
    q.bindValue(0, linkValue);
    Database::run(q);
    QVariantMap out;
    // An aggregate without GROUP BY yields one row even when no detail row matches, its sums then
    // being NULL, so a master without lines gets NULL totals; a missing row falls back to NULL as
    // well.
    const bool found = q.next();
    for (int i = 0; i < rule.pairs.size(); ++i)
        out.insert(rule.pairs.at(i).totalField, found ? q.value(i) : QVariant());
    // Releases the result so the cached statement can run again on the next call.
    q.finish();
    return out;
}

} // namespace Summation

void SummationUpdates::resum(Database& db, const QVariant& linkValue)
{
    if (isBlankValue(linkValue))
        return;
    const Dialect& d = db.dialect();
    const QVariantMap sums = Summation::totals(db, rule_, linkValue, &cache_);
    const QString condition = d.ident(rule_.masterLink) + QStringLiteral(" = ?");
    const KeyColumn& key = master_->keyColumn();
    // Without a key column, one update by the link condition writes all matching master rows at
    // once.
    if (!key.isValid()) {
        master_->update(RowKey{condition, linkValue, {}}, sums, masterHooks_.get());
        return;
    }
    // Each master row of the link is written through its own hooks (its stock updates
    // see the change of its total), one by one when several share the link.
    QSqlQuery& rows = cache_.prepared(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                              .arg(key.column, d.ident(rule_.masterTable), condition));
    rows.bindValue(0, linkValue);
    Database::run(rows);
    // Keys are read out and the statement finished before any update, so no result set stays open
    // while the master writes run their own statements.
    QVariantList keys;
    while (rows.next())
        keys << rows.value(0);
    rows.finish();
    for (const QVariant& k : keys)
        master_->update(key.key(k), sums, masterHooks_.get());
}

void SummationUpdates::afterWrite(Database& db, const Write& w)
{
    // An insert has no old link and a delete no new one; the missing side is an empty QVariant.
    const QVariant before = w.kind == Write::Kind::Insert ? QVariant() : w.before.value(rule_.detailLink);
    const QVariant after = w.kind == Write::Kind::Delete ? QVariant() : w.after.value(rule_.detailLink);
    // Links are compared as text, so 5 and "5" count as the same master.
    if (w.kind == Write::Kind::Update && before.toString() == after.toString()) {
        // Nothing summed changed: the master stays as it is.
        bool changed = false;
        for (const SummationPair& p : rule_.pairs)
            changed = changed || w.before.value(p.accumulatedField) != w.after.value(p.accumulatedField);
        if (!changed)
            return;
    }
    // The old master is re-summed only when the line left it: moving from A to B re-sums A, then
    // B; staying on A with a changed amount re-sums A once; a delete re-sums the old master
    // through before.
    if (!isBlankValue(before) && (isBlankValue(after) || before.toString() != after.toString()))
        resum(db, before);
    resum(db, after);
}

} // namespace kesto
