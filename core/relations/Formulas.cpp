/*
 * Evaluates calculated fields one row at a time. evaluate runs one SELECT of the rewritten
 * expression over the row a key picks. recompute writes each result back and carries the returned
 * key on. FormulaUpdates does the same inside a write, having the store set each result from its
 * rewritten expression.
 */
#include "core/relations/Formulas.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/relations/SqlFragment.h"

namespace kesto::Formulas {

QVariant evaluate(Database& db, const QString& table, const QStringList& fields, const QString& expression,
                  const RowKey& key)
{
    if (!key.isValid())
        throw Error(QStringLiteral("当前记录无法定位，不能计算"));
    const Dialect& d = db.dialect();
    const QString e = SqlFragment::rewriteExpression(d, expression, fields);
    // The key's value is bound as the first parameter, the one key.condition holds.
    QSqlQuery q = db.prepare(QStringLiteral("SELECT (%1) FROM %2 WHERE %3").arg(e, d.ident(table), key.condition));
    q.bindValue(0, key.value);
    Database::run(q);
    if (!q.next())
        throw Error(QStringLiteral("当前记录已不存在，不能计算"));
    return q.value(0);
}

RowKey recompute(Database& db, RecordStore& store, const QList<FormulaLine>& formulas, RowKey key,
                 WriteHooks* hooks)
{
    for (const FormulaLine& f : formulas) {
        if (f.expression.trimmed().isEmpty() || f.resultField.isEmpty())
            continue;
        const QVariant value = evaluate(db, store.table(), store.fields().names, f.expression, key);
        // The key that update returns is used for the next formula, so a row whose key moved when
        // written is still found.
        key = store.update(key, {{f.resultField, value}}, hooks);
    }
    return key;
}

} // namespace kesto::Formulas

namespace kesto {

FormulaUpdates::FormulaUpdates(QList<FormulaLine> formulas, std::shared_ptr<RecordStore> store)
    : formulas_(std::move(formulas)), store_(std::move(store))
{
}

bool FormulaUpdates::afterStatement(Database& db, Write& w)
{
    if (w.kind == Write::Kind::Delete || !w.key.isValid())
        return false;
    // The expressions are rewritten once, at the first write that reaches here; an empty entry
    // marks a formula that is skipped on every later write.
    if (rewritten_.isEmpty()) {
        for (const FormulaLine& f : formulas_)
            // A result that is no field of the table is left out, as in every section.
            rewritten_ << (f.expression.trimmed().isEmpty() || store_->fields().indexOf(f.resultField) < 0
                               ? QString()
                               : SqlFragment::rewriteExpression(db.dialect(), f.expression, store_->fields().names));
    }
    bool changed = false;
    for (int i = 0; i < formulas_.size(); ++i) {
        if (rewritten_.at(i).isEmpty())
            continue;
        w.key = store_->setComputed(w.key, formulas_.at(i).resultField, rewritten_.at(i));
        changed = true;
    }
    return changed;
}

} // namespace kesto
