/*
 * Moves one record from one table to another inside a single transaction: it reads the row by its
 * key, inserts it into the target and removes it from the source. transferredValues chooses which
 * values cross, matching columns by name regardless of letter case. Each value is converted to its
 * target field's kind before anything is written. When rules are given, both sides go through
 * their tables' write rules, so the insert and the delete run their hooks, and an empty
 * auto-number field is filled in first.
 */
#include "core/exchange/RecordTransfer.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/FieldValues.h"
#include "core/editing/RecordStore.h"
#include "core/exchange/TableCopy.h"
#include "core/importing/ImportValues.h"
#include "core/editing/AutoNumbering.h"
#include "core/relations/LevelRules.h"

#include <QDate>

namespace kesto::exchange {

namespace {

// Returns the first case-insensitive match, as a pointer into `columns`, so that list must outlive
// the result.
const ColumnInfo* findColumn(const QList<ColumnInfo>& columns, const QString& name)
{
    for (const ColumnInfo& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Kinds whose content moves only as a whole: memo or binary.
bool wholeValue(FieldKind k)
{
    return k == FieldKind::Memo || FieldValues::isBinary(k);
}

} // namespace

// Keys in the result use the target's spelling of each column name.
QVariantMap transferredValues(const QList<ColumnInfo>& source, const QVariantMap& record,
                              const QList<ColumnInfo>& target)
{
    QVariantMap values;
    for (const ColumnInfo& from : source) {
        const ColumnInfo* to = findColumn(target, from.name);
        // A record value is looked up under the source column's exact name. An automatic-number
        // target is never written, so the target numbers the row itself.
        if (!to || to->kind == FieldKind::AutoInc || !record.contains(from.name))
            continue;
        // A memo or picture goes whole, and only where the same kind of content belongs.
        if ((wholeValue(from.kind) || wholeValue(to->kind)) && from.kind != to->kind)
            continue;
        // Example: memo into memo and text into text pass the check above, but memo into text is
        // dropped.
        values.insert(to->name, record.value(from.name));
    }
    return values;
}

void transferRecord(Database& db, const QString& source, const RowKey& key, const QString& target,
                    const TransferRules* rules)
{
    const QString from = existingTable(db, source);
    const QString to = existingTable(db, target);
    if (from.isEmpty())
        throw Error(QStringLiteral("数据库中没有表%1").arg(source));
    if (to.isEmpty())
        throw Error(QStringLiteral("数据库中没有表%1").arg(target));
    // Compares resolved stored names, so two spellings of one table are refused as well.
    if (from == to)
        throw Error(QStringLiteral("不能把记录转移到它所在的数据库表！  "));
    if (!key.isValid())
        throw Error(QStringLiteral("当前记录无法定位，不能转移"));

    const QList<ColumnInfo> targetColumns = db.columns(to);
    RecordStore sourceStore(db, from, {});
    Transaction transaction(db);
    // The row is read inside the transaction. If another user changed its key or deleted it, the
    // read comes back empty and the transfer stops.
    const QVariantMap record = sourceStore.read(key);
    if (record.isEmpty())
        throw Error(QStringLiteral("表%1中已找不到这条记录，它可能已被其他用户修改或删除；未转移。请刷新后再试").arg(from));
    QVariantMap values = transferredValues(db.columns(from), record, targetColumns);
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Never null: every key came from a target column in transferredValues.
        const FieldKind kind = findColumn(targetColumns, it.key())->kind;
        try {
            it.value() = ImportValues::storable(kind, it.value());
        } catch (const Error& e) {
            // Leaves before commit(), with the field, its value and the target table named in the
            // message.
            throw Error(QStringLiteral("字段%1的值“%2”不能存入表%3：%4。记录未转移").arg(it.key(), it.value().toString(), to,
                                                                                      e.message()));
        }
    }
    if (!rules) {
        // Insert first, then delete, and both are committed together.
        RecordStore(db, to, columnFields(targetColumns)).insert(values);
        sourceStore.remove(key);
        transaction.commit();
        return;
    }
    // Both tables keep their rules: the record arrives as a new one (numbered, its
    // stock taken, its master summed) and leaves as a deleted one (its stock given back,
    // its related rows with it).
    const LevelRules in = loadWriteRules(db, rules->dataIni, rules->targetSystem, columnFields(targetColumns), to);
    const LevelRules out = loadWriteRules(db, rules->dataIni, rules->sourceSystem, columnFields(db.columns(from)), from);
    // Only an empty value gets a proposed number, based on today's date. A number carried over
    // from the source is kept.
    if (in.autoNumber && values.value(in.autoNumber->field).toString().isEmpty())
        values.insert(in.autoNumber->field, AutoNumbering::proposedNumber(db, to, *in.autoNumber, QDate::currentDate()));
    in.store->insert(values, in.hooks.get());
    out.store->remove(key, out.hooks.get());
    transaction.commit();
}

} // namespace kesto::exchange
