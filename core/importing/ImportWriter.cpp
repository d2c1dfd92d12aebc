#include "core/importing/ImportWriter.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/AutoNumbering.h"
#include "core/importing/ImportValues.h"
#include "core/importing/RowInserter.h"
#include "core/relations/Formulas.h"
#include "core/relations/LevelRules.h"

#include <QDate>
#include <optional>

namespace kesto {
namespace {

const QString NothingWritten = QStringLiteral("没有导入任何记录。");

QString shownValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("%1字节的内容").arg(v.toByteArray().size());
    QString text = v.toString();
    if (text.size() > 60)
        text = text.left(60) + QStringLiteral("…");
    return text;
}

bool hasRules(const LevelRules* rules)
{
    return rules && (!rules->hooks->isEmpty() || !rules->formulas.isEmpty() || rules->autoNumber);
}

} // namespace

ImportWriter::ImportWriter(Database& db, QString table, TableFields fields)
    : db_(db), table_(std::move(table)), fields_(std::move(fields))
{
}

void ImportWriter::check(const ImportSource& source, const ImportMapping& mapping) const
{
    if (mapping.isEmpty())
        throw Error(QStringLiteral("没有设置对应字段！  "));
    if (ImportMappings::duplicateTarget(mapping) >= 0)
        throw Error(QStringLiteral("此字段已被设置！  "));
    const QList<SourceColumn> columns = source.columns();
    for (const ColumnMapping& m : mapping) {
        if (m.source < 0 || m.source >= columns.size() || m.target < 0 || m.target >= fields_.count())
            throw Error(QStringLiteral("对应字段设置有误：源数据没有第%1列或表中没有第%2个字段").arg(m.source + 1).arg(m.target + 1));
        const QString why = ImportMappings::refusal(fields_, m.target, columns.at(m.source), source.isDatabaseFile());
        if (!why.isEmpty())
            throw Error(why);
    }
}

ImportResult ImportWriter::run(ImportSource& source, const ImportMapping& mapping, const ImportRange& range)
{
    check(source, mapping);
    const QList<SourceColumn> columns = source.columns();
    QList<FieldKind> kinds;
    QStringList targets;
    for (const ColumnMapping& m : mapping) {
        kinds << fieldKindFromName(fields_.typeNames.value(m.target)).value_or(FieldKind::String);
        targets << fields_.names.at(m.target);
    }

    const bool withRules = hasRules(rules_);
    ImportResult result;
    Transaction transaction(db_);
    // After the transaction, so it ends before the transaction rolls back.
    std::optional<RowInserter> inserter;
    if (!withRules)
        inserter.emplace(db_, table_, targets);

    QVariantList row, values(mapping.size());
    QSet<QString> repeated;
    qint64 index = 0;
    while (source.next(row)) {
        ++index;
        if (progress_ && index % every_ == 0 && !progress_(index)) {
            result.cancelled = true;
            result.rows = 0;
            return result; // the transaction rolls back
        }
        if (index < range.first)
            continue;
        if (range.last >= 0 && index > range.last)
            break;
        bool any = false;
        for (int i = 0; i < mapping.size(); ++i) {
            const int s = mapping.at(i).source;
            any = any || !row.value(s).isNull();
            const QVariant& v = row.value(s);
            try {
                values[i] = ImportValues::storable(kinds.at(i), v);
            } catch (const Error& e) {
                throw Error(QStringLiteral("源数据第%1行“%2”列的值“%3”不能存入字段“%4”：%5。%6")
                                .arg(index)
                                .arg(columns.at(s).name, shownValue(v),
                                     fields_.aliases.value(mapping.at(i).target, targets.at(i)), e.message(),
                                     NothingWritten));
            }
        }
        if (!any)
            continue; // a blank line or an empty sheet row is no record
        try {
            if (inserter) {
                inserter->insert(values);
            } else {
                QVariantMap record;
                for (int i = 0; i < mapping.size(); ++i)
                    record.insert(targets.at(i), values.at(i));
                if (const auto& rule = rules_->autoNumber; rule && record.value(rule->field).toString().isEmpty())
                    record.insert(rule->field, AutoNumbering::proposedNumber(db_, table_, *rule, QDate::currentDate()));
                RowKey key = rules_->store->insert(record, rules_->hooks.get());
                if (rules_->duplicates)
                    for (const QString& f : rules_->duplicates->take())
                        repeated.insert(f);
                if (!rules_->formulas.isEmpty() && key.isValid())
                    Formulas::recompute(db_, *rules_->store, rules_->formulas, key, rules_->hooks.get());
            }
        } catch (const Error& e) {
            throw Error(QStringLiteral("源数据第%1行不能写入：%2。%3").arg(index).arg(e.message(), NothingWritten));
        }
        ++result.rows;
    }
    if (progress_ && !progress_(index)) {
        result.cancelled = true;
        result.rows = 0;
        return result;
    }
    if (inserter) {
        try {
            inserter->finish();
        } catch (const Error& e) {
            throw Error(QStringLiteral("不能写入：%1。%2").arg(e.message(), NothingWritten));
        }
    }
    transaction.commit();
    for (const QString& f : fields_.names)
        if (repeated.contains(f))
            result.repeatedFields << f;
    return result;
}

} // namespace kesto
