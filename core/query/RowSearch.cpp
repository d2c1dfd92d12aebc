/*
 * Finds grid rows that match a bound condition, continuing from the last find. locateRow turns the
 * dialog's (field, value) pairs into one match with positional parameters. It asks the model for
 * the first match directly when it has row keys, and otherwise takes the first find of one
 * RowSearch. RowSearch either walks the model with nextMatch and a kept RowPlace, or reads
 * matching row numbers in batches of BatchSize. Each batch statement binds the match's values plus
 * the row number to start from.
 */
#include "core/query/RowSearch.h"

#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/query/QueryFields.h"

namespace kesto {

RowSearch::RowSearch(Database& db, const TableWindowModel& model, const QStringList& columns, const QString& match,
                     const QVariantList& bindings, int after)
    : db_(db)
    , model_(model)
    , walk_(model.canWalk())
    , match_(match)
    , bindings_(bindings)
    , after_(after)
{
    // The walk starts from this place, so the first nextMatch goes on after row `after`.
    place_.row = after;
    if (walk_)
        return;
    sql_ = model.rowNumbersStatement(columns, match) + QStringLiteral(" LIMIT ") + QString::number(BatchSize);
    readBatch();
}

void RowSearch::readBatch()
{
    batch_.clear();
    used_ = 0;
    QSqlQuery q = db_.prepare(sql_);
    int i = 0;
    for (const QVariant& v : bindings_)
        q.bindValue(i++, v);
    // The start is bound after the match's own parameters; having found row index 41, the next
    // batch is read from row number 42.
    q.bindValue(i, after_ + 1); // row numbers count from 1
    Database::run(q);
    while (q.next())
        batch_.append(q.value(0).toInt() - 1);
    q.finish();
    // A full batch of 1000 may be followed by an empty one; next() reads it and ends on the empty
    // result.
    exhausted_ = batch_.size() < BatchSize;
}

std::optional<int> RowSearch::next()
{
    if (walk_)
        return model_.nextMatch(place_, match_, bindings_);
    if (used_ == batch_.size()) {
        if (exhausted_)
            return std::nullopt;
        readBatch();
        if (batch_.isEmpty())
            return std::nullopt;
    }
    // after_ moves to each row handed out, so the next readBatch resumes after it and not after
    // the batch's end.
    after_ = batch_.at(used_++);
    return after_;
}

std::optional<int> locateRow(Database& db, const TableWindowModel& model, const QueryFields& fields,
                             const QList<QPair<int, QString>>& pairs)
{
    QList<QPair<int, QString>> used;
    for (const auto& p : pairs) {
        if (p.second.isEmpty())
            continue;
        // A value on a field that does not exist fails the whole search instead of being dropped.
        if (p.first < 0 || p.first >= fields.count())
            return std::nullopt;
        used << p;
    }
    if (used.isEmpty())
        return std::nullopt;
    QStringList columns, terms;
    QVariantList bindings;
    for (const auto& p : used) {
        const QString col = fields.columns.at(p.first);
        columns << col;
        const QString text = QStringLiteral("CAST(") + col + QStringLiteral(" AS TEXT)");
        // One pair matches a prefix: "ab" gives substr(..., 1, 2) = ?. The length is counted in
        // code points, not UTF-16 units, so a character outside the BMP counts once.
        if (used.size() == 1) {
            // A prefix, letter case significant: not LIKE, which ignores case on SQLite.
            terms << QStringLiteral("substr(%1, 1, %2) = ?").arg(text).arg(p.second.toUcs4().size());
        } else {
            terms << QStringLiteral("lower(%1) = lower(?)").arg(text);
        }
        bindings << p.second;
    }
    // A column used by two pairs is passed once.
    columns.removeDuplicates();
    const QString match = terms.join(QStringLiteral(" AND "));
    // With row keys the model answers in one call; otherwise a RowSearch from the top returns only
    // its first find.
    if (model.hasRowKeys())
        return model.firstMatch(match, bindings);
    RowSearch search(db, model, columns, match, bindings);
    return search.next();
}

} // namespace kesto
