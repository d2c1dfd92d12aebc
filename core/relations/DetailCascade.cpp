/*
 * Deletes a record's related rows level by level and counts them beforehand for the confirmation
 * question. relatedRows reads the rows one link value matches. afterWrite removes each of them
 * through its own store and hooks, so that table's cascade goes one level further down. count
 * follows the `below` chain to the same total.
 */
#include "core/relations/DetailCascade.h"

#include "core/relations/BlankValue.h"

#include "core/db/Database.h"

namespace kesto {
namespace {

// The related rows of one link value, read whole before any of them is deleted.
QList<QVariantMap> relatedRows(Database& db, const DetailCascade::Detail& d, const QVariant& link)
{
    const Dialect& dialect = db.dialect();
    const KeyColumn& key = d.store->keyColumn();
    // The key column is selected as kesto_key beside every column, so afterWrite can build each
    // row's key; a store without a valid key selects NULL there.
    QSqlQuery q = db.prepare(QStringLiteral("SELECT %1 AS kesto_key, * FROM %2 WHERE %3 = ?")
                                 .arg(key.isValid() ? key.column : QStringLiteral("NULL"),
                                      dialect.ident(d.store->table()), dialect.ident(d.detailField)));
    q.bindValue(0, link);
    Database::run(q);
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), q.value(i));
        rows << row;
    }
    return rows;
}

} // namespace

void DetailCascade::afterWrite(Database& db, const Write& w)
{
    if (w.kind != Write::Kind::Delete)
        return;
    for (const Detail& d : details_) {
        const QVariant link = w.before.value(d.masterField);
        // The link comes from the row as it was before the delete; a blank link, or a store
        // without a valid key, has nothing to find or remove.
        if (isBlankValue(link) || !d.store->keyColumn().isValid())
            continue;
        for (const QVariantMap& row : relatedRows(db, d, link))
            d.store->remove(d.store->keyColumn().key(row.value(QStringLiteral("kesto_key"))), d.hooks.get());
    }
}

qint64 DetailCascade::count(Database& db, const QVariantMap& row) const
{
    qint64 n = 0;
    for (const Detail& d : details_) {
        const QVariant link = row.value(d.masterField);
        if (isBlankValue(link))
            continue;
        for (const QVariantMap& related : relatedRows(db, d, link)) {
            ++n;
            // Each related row counts once, plus what its own level below holds: two lines with
            // three batches each give 2 + 6 = 8.
            if (d.below)
                n += d.below->count(db, related);
        }
    }
    return n;
}

QString DetailCascade::question(qint64 dependents)
{
    QString text = QStringLiteral("确实要删除吗?  ");
    if (dependents > 0)
        text += QStringLiteral("\n相关的%1条明细记录将一并删除。").arg(dependents);
    return text;
}

} // namespace kesto
