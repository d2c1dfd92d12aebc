/*
 * Turns a table's addition and subtraction relations into rules, then after each write carries the
 * change of a source field into a field of a target table's row, found by key. afterWrite splits a
 * write into a removal from the old key and an addition to the new one, or into a single
 * difference when the key stays the same. apply updates the target row. When there is no row and
 * creation is wanted, it inserts one under a named lock. Prepared updates and each target field's
 * currency check are cached in the hook.
 */
#include "core/relations/StockUpdates.h"

#include "core/relations/BlankValue.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/FieldValues.h"

#include <cmath>

namespace kesto {
namespace {

QString describe(const StockRule& r)
{
    return r.sourceField + QStringLiteral("→") + r.targetTable + QLatin1Char('.') + r.targetField;
}

} // namespace

QList<StockRule> loadStockRules(const Relations& relations, const QString& system, const QString& table)
{
    QList<StockRule> out;
    // Addition rules are collected before subtraction rules, so afterWrite applies them in that
    // order.
    for (AddAllayVariant v : {AddAllayVariant::Add, AddAllayVariant::Allay}) {
        for (const RelatedField& f : relations.relatedFields(v, system, table)) {
            // An empty entry ends the list, as it always has.
            if (f.objectTable.isEmpty() || f.objectField.isEmpty())
                break;
            StockRule r;
            r.variant = v;
            r.sourceField = f.subjectField;
            r.targetTable = f.objectTable;
            r.targetField = f.objectField;
            // Without a key pair the keys stay empty, and afterWrite refuses the rule with an
            // Error.
            if (const auto key = relations.keyPair(v, system, table, f.objectTable)) {
                r.sourceKey = key->subjectKey;
                r.targetKey = key->objectKey;
            }
            r.sameFields = relations.sameFields(v, system, table, f.objectTable);
            out.append(r);
        }
    }
    return out;
}

double StockUpdates::number(const QVariant& value)
{
    if (isBlankValue(value))
        return 0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    if (const auto parsed = FieldValues::parseNumber(value.toString()))
        return *parsed;
    throw Error(QStringLiteral("“%1”不是有效的数值").arg(value.toString()));
}

void StockUpdates::afterWrite(Database& db, const Write& w)
{
    for (const StockRule& r : rules_) {
        if (r.sourceKey.isEmpty() || r.targetKey.isEmpty() || r.targetTable.isEmpty() || r.targetField.isEmpty())
            throw Error(QStringLiteral("增减关联的定义不完整：%1").arg(describe(r)));
        const double sign = r.variant == AddAllayVariant::Add ? 1 : -1;
        const bool hadRow = w.kind != Write::Kind::Insert;
        const bool hasRow = w.kind != Write::Kind::Delete;
        // An insert has no old key or value and a delete no new one, so that side contributes
        // nothing.
        const QVariant oldKey = hadRow ? w.before.value(r.sourceKey) : QVariant();
        const QVariant newKey = hasRow ? w.after.value(r.sourceKey) : QVariant();
        const double oldValue = hadRow ? number(w.before.value(r.sourceField)) : 0;
        const double newValue = hasRow ? number(w.after.value(r.sourceField)) : 0;
        const bool fromOld = !isBlankValue(oldKey);
        const bool toNew = !isBlankValue(newKey);
        // Example, Add: quantity 5 to 8 under key A adds 3 to A. Moved from A to B, A loses 5 with
        // no row made and B gains 8. Keys are compared as text.
        if (fromOld && toNew && oldKey.toString() == newKey.toString()) {
            apply(db, r, w.after, newKey, sign * (newValue - oldValue), sign * newValue);
            continue;
        }
        if (fromOld)
            apply(db, r, {}, oldKey, -sign * oldValue, std::nullopt);
        if (toNew)
            apply(db, r, w.after, newKey, sign * newValue, sign * newValue);
    }
}

bool StockUpdates::isCurrency(Database& db, const StockRule& r)
{
    // A control character joins table and field so that two different pairs cannot give the same
    // cache key.
    const QString key = r.targetTable + QChar(0x1f) + r.targetField;
    auto it = currency_.constFind(key);
    if (it == currency_.constEnd()) {
        bool found = false;
        // Names match without regard to case and the last match decides. A field not found counts
        // as not currency, and the answer is cached for the hook's lifetime.
        for (const ColumnInfo& c : db.columns(r.targetTable))
            if (c.name.compare(r.targetField, Qt::CaseInsensitive) == 0)
                found = c.kind == FieldKind::Currency;
        it = currency_.insert(key, found);
    }
    return *it;
}

bool StockUpdates::update(Database& db, const StockRule& r, const QVariant& key, double change)
{
    const Dialect& d = db.dialect();
    const QString y = d.ident(r.targetField);
    // Money is added as an exact decimal and kept to 4 places, so that 0.1 three times
    // is 0.3 and a hundred lines of 0.01 make 1.00.
    const bool money = isCurrency(db, r);
    // Example: a change of 0.1 is bound as the text 0.1000 and added as NUMERIC; other fields add
    // a double.
    const QString sum = money ? d.currencyValue(QStringLiteral("COALESCE(%1, 0) + CAST(? AS NUMERIC)").arg(y))
                              : QStringLiteral("COALESCE(%1, 0) + CAST(? AS DOUBLE PRECISION)").arg(y);
    // The UPDATE text depends only on the rule's table and fields, so the cache reuses one
    // prepared statement per target.
    QSqlQuery& q = cache_.prepared(db, QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = ?")
                                           .arg(d.ident(r.targetTable), y, sum, d.ident(r.targetKey)));
    if (money)
        q.bindValue(0, QString::number(std::round(change * 10000.0) / 10000.0, 'f', 4));
    else
        q.bindValue(0, change);
    q.bindValue(1, key);
    Database::run(q);
    // False means no row has the key, which lets apply decide whether to create one.
    return q.numRowsAffected() > 0;
}

void StockUpdates::apply(Database& db, const StockRule& r, const QVariantMap& record, const QVariant& key,
                         double change, std::optional<double> created)
{
    // created is empty only for a removal from an old key, so a missing row there is left alone.
    if (update(db, r, key, change) || !created)
        return;
    // No row yet: under the key's lock, look again (another writer may just have made
    // it), then make it.
    db.dialect().lockName(db, QStringLiteral("stock:") + r.targetTable + QChar(0x1f) + key.toString());
    // The second update catches a row that another writer inserted between the first update and
    // the lock.
    if (update(db, r, key, change))
        return;
    QStringList columns;
    QVariantList values;
    // Setting a column twice keeps the later value, so the target field overrides a same-named
    // field copied through sameFields. The key is set only when sameFields did not already supply
    // it.
    const auto set = [&](const QString& column, const QVariant& value) {
        const qsizetype at = columns.indexOf(column);
        if (at >= 0) {
            values[at] = value;
        } else {
            columns << column;
            values << value;
        }
    };
    for (const MatchedField& m : r.sameFields)
        if (!m.objectField.isEmpty() && record.contains(m.subjectField))
            set(m.objectField, record.value(m.subjectField));
    if (!columns.contains(r.targetKey))
        set(r.targetKey, key);
    // The new row starts at created, the full signed new value, not the change. With an unchanged
    // key and no row, 5 to 8 makes the row hold 8.
    if (isCurrency(db, r))
        set(r.targetField, QString::number(std::round(*created * 10000.0) / 10000.0, 'f', 4));
    else
        set(r.targetField, *created);
    QSqlQuery q = db.prepareInsert(r.targetTable, columns);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    Database::run(q);
}

} // namespace kesto
