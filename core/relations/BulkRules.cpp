/*
 * Applies a table's level rules to set-at-a-time writes instead of row by row. remove() and
 * update() choose the affected rows into temporary tables inside one Transaction, then apply stock
 * rules, formulas, detail deletions, master sums and the unique-field check as whole statements,
 * with checkpoint() between steps. BulkInsert stages imported rows in a temporary copy of the
 * table through RowInserter; finish() layers the formulas as nested selects over the stage,
 * inserts them and runs stock and sums over the same row set. Temporary tables come from
 * tempName() and are dropped by dropTemps() at the end.
 */
#include "core/relations/BulkRules.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/importing/RowInserter.h"
#include "core/relations/SqlFragment.h"

#include <atomic>

namespace kesto {
namespace {

// The name each row set gives its row order value: the stage's row address on insert, the key
// column on update. Stock totals take MIN of it to find a key's first row.
const QString OrderColumn = QStringLiteral("kesto_n");

bool isText(FieldKind k)
{
    return k == FieldKind::String || k == FieldKind::WideString || k == FieldKind::Memo;
}

// A value that has a target: not NULL, and for text not empty either.
QString nonBlank(const QString& column, FieldKind kind)
{
    if (isText(kind))
        return QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(column);
    return column + QStringLiteral(" IS NOT NULL");
}

// A data statement with the named parameters it names bound; how many rows it changed.
qint64 runBound(Database& db, const QString& sql, const QVariantMap& bindings)
{
    QSqlQuery q = db.prepare(sql);
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
        if (sql.contains(it.key()))
            q.bindValue(it.key(), it.value());
    Database::run(q);
    return q.numRowsAffected();
}

// Whether writing a master's sums runs nothing but the write: no stock, formulas or
// sums of its own (its numbering and its related rows act on other writes).
bool writesPlainly(const LevelRules* master, const std::shared_ptr<WriteHooks>& hooks)
{
    if (master)
        return master->stock.isEmpty() && master->formulas.isEmpty() && !master->summation;
    if (!hooks)
        return true;
    const auto* chain = dynamic_cast<const WriteHookChain*>(hooks.get());
    return chain && chain->isEmpty();
}

} // namespace

BulkRules::BulkRules(Database& db, const LevelRules& rules) : db_(db), rules_(rules) {}

BulkRules::~BulkRules() = default;

bool BulkRules::hasRules(const LevelRules& rules)
{
    return !rules.stock.isEmpty() || !rules.formulas.isEmpty() || rules.autoNumber || !rules.uniqueFields.isEmpty()
        || rules.summation || !rules.details.isEmpty();
}

const QList<ColumnInfo>& BulkRules::columnsOf(const QString& table)
{
    // Columns are read from the database once per table name and kept for this object's life.
    auto it = columns_.find(table);
    if (it == columns_.end())
        it = columns_.insert(table, db_.columns(table));
    return *it;
}

FieldKind BulkRules::kindOf(const QString& table, const QString& column)
{
    for (const ColumnInfo& c : columnsOf(table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.kind;
    // A column not found counts as text, so nonBlank also rejects '' for it.
    return FieldKind::String;
}

QStringList BulkRules::columnNames(const QString& table)
{
    QStringList out;
    for (const ColumnInfo& c : columnsOf(table))
        out << c.name;
    return out;
}

QString BulkRules::tempName()
{
    // The counter is shared by every instance, so a nested BulkRules (remove's details) and a
    // BulkInsert's stage never pick the same name.
    static std::atomic<int> next{0};
    const QString name = QStringLiteral("kesto_bulk_%1").arg(++next);
    temps_ << name;
    return name;
}

void BulkRules::dropTemps()
{
    // The list is emptied before dropping, so a second call drops nothing.
    for (const QString& t : std::exchange(temps_, {}))
        db_.exec(QStringLiteral("DROP TABLE ") + t);
}

QString BulkRules::linksOf(const QString& rows)
{
    // Gives the link values of the detail rows in `rows`, leaving out blank links, as column
    // kb_link.
    const QString link = db_.dialect().ident(rules_.summation->rule().detailLink);
    return QStringLiteral("SELECT kb_r.%1 AS kb_link FROM %2 AS kb_r WHERE %3")
        .arg(link, rows, nonBlank(QStringLiteral("kb_r.") + link, kindOf(rules_.table, rules_.summation->rule().detailLink)));
}

void BulkRules::stock(const StockRule& r, const QString& newRows, const QString& oldRows)
{
    // All four names are needed to build the statements, so an incomplete rule stops the whole
    // write with Error.
    if (r.sourceKey.isEmpty() || r.targetKey.isEmpty() || r.targetTable.isEmpty() || r.targetField.isEmpty())
        throw Error(QStringLiteral("增减关联的定义不完整：%1→%2.%3").arg(r.sourceField, r.targetTable, r.targetField));
    const Dialect& d = db_.dialect();
    const QString target = d.ident(r.targetTable);
    const QString y = d.ident(r.targetField);
    const QString key = QStringLiteral("kb_r.") + d.ident(r.sourceKey);
    const FieldKind keyKind = kindOf(rules_.table, r.sourceKey);
    const bool money = kindOf(r.targetTable, r.targetField) == FieldKind::Currency;
    // Currency targets are summed as NUMERIC, others as DOUBLE PRECISION.
    const QString number = money ? QStringLiteral("NUMERIC") : QStringLiteral("DOUBLE PRECISION");
    QString value = QStringLiteral("kb_r.") + d.ident(r.sourceField);
    // For text sources '' becomes NULL, then NULL becomes 0: '' and NULL add 0, '12' adds 12.
    if (isText(kindOf(rules_.table, r.sourceField)))
        value = QStringLiteral("NULLIF(%1, '')").arg(value);
    value = QStringLiteral("COALESCE(CAST(%1 AS %2), 0)").arg(value, number);
    const bool add = r.variant == AddAllayVariant::Add;
    // One signed quantity per row; `positive` false negates it, which is how old rows are taken
    // back.
    const auto part = [&](const QString& rows, bool positive) {
        return QStringLiteral("SELECT %1 AS kb_key, %2%3 AS kb_q FROM %4 AS kb_r WHERE %5")
            .arg(key, positive ? QString() : QStringLiteral("-"), value, rows, nonBlank(key, keyKind));
    };
    // On the server a key of another type than the target's is compared as text.
    const QString targetKey = target + QLatin1Char('.') + d.ident(r.targetKey);
    const auto matches = [&](const QString& other) {
        // Only on PostgreSQL and only when the two key kinds differ; both sides are cast to
        // VARCHAR.
        if (db_.kind() == DbKind::PostgreSQL && kindOf(r.targetTable, r.targetKey) != keyKind)
            return QStringLiteral("CAST(%1 AS VARCHAR) = CAST(%2 AS VARCHAR)").arg(targetKey, other);
        return targetKey + QStringLiteral(" = ") + other;
    };

    QString sum = QStringLiteral("COALESCE(%1, 0) + kb_d.kb_q").arg(y);
    if (money)
        sum = d.currencyValue(sum);
    // The multi-argument arg() leaves the inserted "%1" unreplaced, so the row source can be
    // filled in later by update.arg().
    const QString update = QStringLiteral("UPDATE %1 SET %2 = %3 FROM %4 AS kb_d WHERE %5")
                               .arg(target, y, sum, QStringLiteral("%1"), matches(QStringLiteral("kb_d.kb_key")));
    // New rows alone (an import): their totals once, for the rows that match and the
    // rows to make alike.
    QString totals;
    // With no old rows the totals go into a temporary table once, so the update and the insert
    // below read the same grouped rows.
    if (oldRows.isEmpty()) {
        totals = tempName();
        db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 AS kb_key, SUM(%3%4) AS kb_q, MIN(kb_r.%5) AS kb_first "
                                "FROM %6 AS kb_r WHERE %7 GROUP BY %2")
                     .arg(totals, key, add ? QString() : QStringLiteral("-"), value, OrderColumn, newRows,
                          nonBlank(key, keyKind)));
        db_.exec(update.arg(totals));
    } else {
        // Old rows count with the opposite sign: for Add, a row changed from 5 to 8 gives -5 and
        // +8, net +3 on its target. A delete passes no new rows and gives -5 alone.
        QStringList parts;
        if (!newRows.isEmpty())
            parts << part(newRows, add);
        parts << part(oldRows, !add);
        db_.exec(update.arg(QStringLiteral("(SELECT kb_key, SUM(kb_q) AS kb_q FROM (%1) AS kb_u GROUP BY kb_key)")
                                .arg(parts.join(QStringLiteral(" UNION ALL ")))));
    }
    // Only new rows can name targets that do not exist yet, so a delete stops here.
    if (newRows.isEmpty())
        return;

    // Keys no row matched: one new row each, with the total of its rows and the matched
    // fields of the first of them.
    QStringList columns, values;
    const auto set = [&](const QString& column, const QString& v) {
        // A column already listed has its value replaced, so the later set wins.
        const qsizetype at = columns.indexOf(column);
        if (at >= 0) {
            values[at] = v;
        } else {
            columns << column;
            values << v;
        }
    };
    const QStringList sourceColumns = columnNames(rules_.table);
    for (const MatchedField& m : r.sameFields)
        if (!m.objectField.isEmpty() && sourceColumns.contains(m.subjectField, Qt::CaseInsensitive))
            set(m.objectField, QStringLiteral("kb_f.") + d.ident(m.subjectField));
    // The target key is set from the group key only if no matched field already supplies it; the
    // target field is always set, replacing any matched field for it.
    if (!columns.contains(r.targetKey))
        set(r.targetKey, QStringLiteral("kb_g.kb_key"));
    set(r.targetField, money ? d.currencyValue(QStringLiteral("kb_g.kb_q")) : QStringLiteral("kb_g.kb_q"));
    QStringList quoted;
    for (const QString& c : columns)
        quoted << d.ident(c);
    if (totals.isEmpty())
        totals = QStringLiteral("(SELECT %1 AS kb_key, SUM(%2%3) AS kb_q, MIN(kb_r.%4) AS kb_first FROM %5 AS kb_r "
                                "WHERE %6 GROUP BY %1)")
                     .arg(key, add ? QString() : QStringLiteral("-"), value, OrderColumn, newRows, nonBlank(key, keyKind));
    // The first row is looked up only for the fields a new target takes from it.
    const QString first = values.join(QString()).contains(QStringLiteral("kb_f."))
                              ? QStringLiteral(" JOIN %1 AS kb_f ON kb_f.%2 = kb_g.kb_first").arg(newRows, OrderColumn)
                              : QString();
    // NOT EXISTS keeps only keys with no target row; keys that matched were already given their
    // total by the update above.
    db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 AS kb_g%5 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %6)")
                 .arg(target, quoted.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), totals, first,
                      matches(QStringLiteral("kb_g.kb_key"))));
}

void BulkRules::resum(const QString& links)
{
    const SummationUpdates& s = *rules_.summation;
    const SummationRule& rule = s.rule();
    const Dialect& d = db_.dialect();
    // With master rules in play, each distinct link is summed through the summation's own resum,
    // one master row at a time.
    if (!writesPlainly(rules_.master.get(), s.masterHooks())) {
        // The master has rules of its own: each master row is written through them.
        QSqlQuery q = db_.query(QStringLiteral("SELECT DISTINCT kb_link FROM (%1) AS kb_l").arg(links));
        QVariantList values;
        while (q.next())
            values << q.value(0);
        q.finish();
        for (const QVariant& v : values)
            rules_.summation->resum(db_, v);
        return;
    }
    const QString master = d.ident(rule.masterTable);
    const QString detail = d.ident(rule.detailTable);
    QStringList sets;
    for (const SummationPair& p : rule.pairs) {
        // Each total is recomputed from all of the master's stored detail rows; SUM over no
        // remaining rows gives NULL.
        QString total = QStringLiteral("(SELECT SUM(%1.%2) FROM %1 WHERE %1.%3 = %4.%5)")
                            .arg(detail, d.ident(p.accumulatedField), d.ident(rule.detailLink), master, d.ident(rule.masterLink));
        if (kindOf(rule.masterTable, p.totalField) == FieldKind::Currency)
            total = d.currencyValue(total);
        sets << d.ident(p.totalField) + QStringLiteral(" = ") + total;
    }
    db_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (SELECT kb_link FROM (%4) AS kb_l)")
                 .arg(master, sets.join(QStringLiteral(", ")), d.ident(rule.masterLink), links));
}

bool BulkRules::sumsPlainly() const
{
    // False when there is no summation, so callers may dereference it only after this returns
    // true.
    return rules_.summation && writesPlainly(rules_.master.get(), rules_.summation->masterHooks());
}

void BulkRules::resumWith(const QString& newRows)
{
    const SummationRule& rule = rules_.summation->rule();
    const Dialect& d = db_.dialect();
    const QString master = d.ident(rule.masterTable);
    const QString detail = d.ident(rule.detailTable);
    const QString link = d.ident(rule.detailLink);
    QStringList batch, stored, sums, sets;
    for (int i = 0; i < rule.pairs.size(); ++i) {
        const SummationPair& p = rule.pairs.at(i);
        // Per pair index i: kb_aI is a detail quantity or a batch sum, kb_sI the master's total of
        // them.
        batch << QStringLiteral("SUM(kb_r.%1) AS kb_a%2").arg(d.ident(p.accumulatedField)).arg(i);
        stored << QStringLiteral("%1.%2 AS kb_a%3").arg(detail, d.ident(p.accumulatedField)).arg(i);
        sums << QStringLiteral("SUM(kb_a%1) AS kb_s%1").arg(i);
        QString total = QStringLiteral("kb_t.kb_s%1").arg(i);
        if (kindOf(rule.masterTable, p.totalField) == FieldKind::Currency)
            total = d.currencyValue(total);
        sets << d.ident(p.totalField) + QStringLiteral(" = ") + total;
    }
    // The batch's sums per master in one pass over it, then each master's total over
    // them and its stored rows.
    const QString part = tempName();
    db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT kb_r.%2 AS kb_link, %3 FROM %4 AS kb_r WHERE %5 GROUP BY kb_r.%2")
                 .arg(part, link, batch.join(QStringLiteral(", ")), newRows,
                      nonBlank(QStringLiteral("kb_r.") + link, kindOf(rules_.table, rule.detailLink))));
    // The stored rows of the batch's masters and the batch's per-master sums are joined with UNION
    // ALL, with columns in the same order, then grouped. A master with one stored 10 and batch
    // rows 3 and 4 gets 10 + 7 = 17. The stored rows are read before the insert, so none of the
    // batch is counted twice.
    db_.exec(QStringLiteral("UPDATE %1 SET %2 FROM (SELECT kb_link, %3 FROM (SELECT %4.%5 AS kb_link, %6 FROM %4 WHERE %4.%5 IN "
                            "(SELECT kb_link FROM %7) UNION ALL SELECT * FROM %7) AS kb_u GROUP BY kb_link) AS kb_t "
                            "WHERE %1.%8 = kb_t.kb_link")
                 .arg(master, sets.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")), detail, link,
                      stored.join(QStringLiteral(", ")), part, d.ident(rule.masterLink)));
}

void BulkRules::findRepeats(const QString& newRows)
{
    repeated_.clear();
    const Dialect& d = db_.dialect();
    for (const QString& f : rules_.uniqueFields) {
        const QString col = d.ident(f);
        // A second row with the value is enough to know; the index on the field finds it.
        const QVariant found = db_.scalar(
            QStringLiteral("SELECT 1 FROM %1 AS kb_r WHERE %2 AND EXISTS (SELECT 1 FROM %3 WHERE %3.%4 = kb_r.%4 "
                           "LIMIT 1 OFFSET 1) LIMIT 1")
                .arg(newRows, nonBlank(QStringLiteral("kb_r.") + col, kindOf(rules_.table, f)), d.ident(rules_.table), col));
        // repeated_ lists the fields that have a repeat; the write still goes on and commits.
        if (found.isValid() && !found.isNull())
            repeated_ << f;
    }
}

qint64 BulkRules::remove(const QString& condition)
{
    const Dialect& d = db_.dialect();
    const QString table = d.ident(rules_.table);
    // An empty or blank condition deletes every row.
    const QString where = condition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(condition);
    const auto also = [&](const QString& test) {
        return where.isEmpty() ? QStringLiteral(" WHERE ") + test : where + QStringLiteral(" AND ") + test;
    };
    Transaction t(db_);
    repeated_.clear();
    QString links;
    if (rules_.summation) {
        const QString kept = tempName();
        // The link values are copied before the DELETE, since the rows they come from are gone
        // afterwards.
        db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS %2").arg(kept, linksOf(QStringLiteral("(SELECT * FROM %1%2)").arg(table, where))));
        links = QStringLiteral("SELECT kb_link FROM ") + kept;
    }
    const QString oldRows = QStringLiteral("(SELECT * FROM %1%2)").arg(table, where);
    // Stock is run with old rows only, so for Add the deleted quantities are taken back from their
    // targets.
    for (const StockRule& r : rules_.stock) {
        checkpoint();
        stock(r, {}, oldRows);
    }
    // Detail rows are deleted before the master rows; the IN subquery still sees the masters to
    // delete, and the detail's own rules run recursively through a nested BulkRules.
    for (const LevelRules::Detail& detail : rules_.details) {
        if (!detail.rules || detail.masterField.isEmpty() || detail.detailField.isEmpty())
            continue;
        checkpoint();
        const QString master = d.ident(detail.masterField);
        BulkRules below(db_, *detail.rules);
        below.setProgress(goOn_);
        below.remove(QStringLiteral("%1 IN (SELECT %2 FROM %3%4)")
                        .arg(d.ident(detail.detailField), master, table,
                             also(nonBlank(master, kindOf(rules_.table, detail.masterField)))));
    }
    checkpoint();
    // The main DELETE runs after stock and detail deletions because both read the rows it removes.
    QSqlQuery q = db_.prepare(QStringLiteral("DELETE FROM ") + table + where);
    Database::run(q);
    const qint64 gone = q.numRowsAffected();
    if (!links.isEmpty()) {
        checkpoint();
        resum(links);
    }
    // Temporary tables are dropped inside the transaction, before the commit.
    dropTemps();
    checkpoint();
    t.commit();
    return gone;
}

qint64 BulkRules::update(const QString& assignments, const QString& condition, const QVariantMap& bindings)
{
    const Dialect& d = db_.dialect();
    const QString table = d.ident(rules_.table);
    const KeyColumn& key = rules_.store->keyColumn();
    // Every step after the first write finds the rows again by this key, so a table without one
    // cannot be updated under rules.
    if (!key.isValid())
        throw Error(QStringLiteral("表%1的记录无法逐条定位，不能按规则批量修改").arg(rules_.table));
    const QString where = condition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(condition);
    Transaction t(db_);
    repeated_.clear();
    // The rows are chosen once, before any of them changes.
    const QString keys = tempName();
    // The key table is created empty from the table itself, so kb_k has the key column's type; the
    // bound INSERT then fills it.
    db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 AS kb_k FROM %3 WHERE 1 = 0").arg(keys, key.column, table));
    runBound(db_, QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3%4").arg(keys, key.column, table, where), bindings);
    const QString batch = QStringLiteral("%1 IN (SELECT kb_k FROM %2)").arg(key.column, keys);
    QString oldRows;
    // The old rows are copied only for the steps that take them back.
    if (!rules_.stock.isEmpty() || rules_.summation) {
        const QString old = tempName();
        db_.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2 WHERE %3").arg(old, table, batch));
        oldRows = QStringLiteral("(SELECT * FROM %1)").arg(old);
    }
    // A row's address moves with each write on the server: the batch follows it.
    const bool address = db_.kind() == DbKind::PostgreSQL && key.isAddress;
    // On PostgreSQL with a row-address key, each UPDATE returns the rows' new ctid and the key
    // table is moved to it in the same statement; otherwise the key table stays valid.
    const auto touch = [&](const QString& sets, const QVariantMap& binds) {
        if (!address)
            return runBound(db_, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets, batch), binds);
        return runBound(db_,
                        QStringLiteral("WITH kb_u AS (UPDATE %1 SET %2 FROM %3 WHERE %1.ctid = %3.kb_k "
                                       "RETURNING %1.ctid AS kb_new, %3.kb_k AS kb_old) "
                                       "UPDATE %3 SET kb_k = kb_u.kb_new FROM kb_u WHERE %3.kb_k = kb_u.kb_old")
                            .arg(table, sets, keys),
                        binds);
    };
    checkpoint();
    // The count returned is that of the user's assignments; the formula passes touch the same rows
    // again.
    const qint64 changed = touch(assignments, bindings);
    const QStringList fields = rules_.store->fields().names;
    // Each formula is its own UPDATE in list order, so a later formula reads the results of the
    // earlier ones.
    for (const FormulaLine& f : rules_.formulas) {
        if (f.expression.trimmed().isEmpty() || rules_.store->fields().indexOf(f.resultField) < 0)
            continue;
        checkpoint();
        QString value = QStringLiteral("(%1)").arg(SqlFragment::rewriteExpression(d, f.expression, fields));
        if (rules_.store->kindOf(f.resultField) == FieldKind::Currency)
            value = d.currencyValue(value);
        touch(d.ident(f.resultField) + QStringLiteral(" = ") + value, {});
    }
    const QString newRows = QStringLiteral("(SELECT *, %1 AS %2 FROM %3 WHERE %4)").arg(key.column, OrderColumn, table, batch);
    for (const StockRule& r : rules_.stock) {
        checkpoint();
        stock(r, newRows, oldRows);
    }
    if (rules_.summation) {
        checkpoint();
        // UNION of new and old links, so a master that lost rows and one that gained rows are both
        // summed again.
        resum(linksOf(newRows) + QStringLiteral(" UNION ") + linksOf(oldRows));
    }
    findRepeats(newRows);
    dropTemps();
    checkpoint();
    t.commit();
    return changed;
}

// --- new rows ---

BulkInsert::BulkInsert(Database& db, const LevelRules& rules, QStringList columns, const QDate& today)
    : db_(db), bulk_(db, rules), columns_(std::move(columns))
{
    // If the caller's columns lack the numbering field, it is added at the end, and insert()
    // appends a number to each row.
    if (rules.autoNumber) {
        numbers_.emplace(db, rules.table, *rules.autoNumber, today);
        numberColumn_ = int(columns_.indexOf(rules.autoNumber->field));
        if (numberColumn_ < 0) {
            numberColumn_ = int(columns_.size());
            columns_ << rules.autoNumber->field;
        }
    }
    stage_ = bulk_.tempName();
    const Dialect& d = db.dialect();
    // The stage has the table's columns and no rows.
    db.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2 WHERE 1 = 0").arg(stage_, d.ident(rules.table)));
    inserter_ = std::make_unique<RowInserter>(db, stage_, columns_);
}

BulkInsert::~BulkInsert() = default;

void BulkInsert::endRow()
{
    ++rows_;
    inserter_->insertRow();
}

void BulkInsert::insert(QVariantList values)
{
    if (numbers_) {
        // A row that carries the number column passes its value as text to take(); a shorter row
        // gets take({}) appended.
        if (numberColumn_ < values.size())
            values[numberColumn_] = numbers_->take(values.at(numberColumn_).toString());
        else
            values << numbers_->take({});
    }
    ++rows_;
    inserter_->insert(values);
}

qint64 BulkInsert::finish()
{
    // The inserter is finished and released before any statement reads the stage.
    inserter_->finish();
    inserter_.reset();
    const LevelRules& rules = bulk_.rules_;
    const Dialect& d = db_.dialect();
    const QStringList all = bulk_.columnNames(rules.table);
    const auto quotedExcept = [&](const QString& left) {
        QStringList out;
        for (const QString& c : all)
            if (c != left)
                out << d.ident(c);
        return out.join(QStringLiteral(", "));
    };
    // The calculated fields as the rows go in: each formula over the row as the ones
    // before it left it.
    // The rows' order is the work table's own row address (rowid, or ctid on the server):
    // it was filled in that order and nothing moved in it since. It orders and finds a
    // row without a column, a sort or an index of its own.
    const bool server = db_.kind() == DbKind::PostgreSQL;
    // The base row set: every table column plus the stage's row address as the order column;
    // quotedExcept({}) keeps all columns.
    QString rows = QStringLiteral("(SELECT %1, %2 AS %3 FROM %4)")
                       .arg(quotedExcept({}), server ? QStringLiteral("ctid") : QStringLiteral("rowid"), OrderColumn, stage_);
    QStringList written = columns_;
    const QStringList fields = rules.store->fields().names;
    int level = 0;
    for (const FormulaLine& f : rules.formulas) {
        // A formula is skipped when its expression is empty, its result field is not among the
        // store's fields, or it is not a table column.
        if (f.expression.trimmed().isEmpty() || rules.store->fields().indexOf(f.resultField) < 0
            || !all.contains(f.resultField))
            continue;
        QString value = QStringLiteral("(%1)").arg(SqlFragment::rewriteExpression(d, f.expression, fields));
        if (rules.store->kindOf(f.resultField) == FieldKind::Currency)
            value = d.currencyValue(value);
        // Each formula wraps the previous select and replaces its result column with the
        // expression, so two formulas give kb_f2 around kb_f1, each seeing the column as the one
        // before left it.
        rows = QStringLiteral("(SELECT %1, %2 AS %3, %4 FROM %5 AS kb_f%6)")
                   .arg(quotedExcept(f.resultField), value, d.ident(f.resultField), OrderColumn, rows)
                   .arg(++level);
        if (!written.contains(f.resultField))
            written << f.resultField;
    }
    QStringList quoted;
    for (const QString& c : written)
        quoted << d.ident(c);
    // The masters summed before the rows go in, over the stored rows of the batch's
    // masters and the batch itself: no master's rows are looked up after the insert.
    bool sumFirst = bulk_.sumsPlainly();
    // Stock writes into the summation's master would change it after the early sums, so any such
    // rule turns sumFirst off. When sumsPlainly() is false the && stops before summation is used.
    for (const StockRule& r : rules.stock)
        sumFirst = sumFirst && r.targetTable != rules.summation->rule().masterTable;
    if (sumFirst)
        bulk_.resumWith(rows);
    // The server reads the work table (temporary: never in parallel, never from the middle)
    // in the order of its row addresses, which needs no sort; SQLite's rowid order is free.
    QSqlQuery q = db_.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 AS kb_b%4")
                                  .arg(d.ident(rules.table), quoted.join(QStringLiteral(", ")), rows,
                                       server ? QString() : QStringLiteral(" ORDER BY ") + OrderColumn));
    Database::run(q);
    const qint64 inserted = q.numRowsAffected();
    q.finish();
    // Stock runs with new rows only, taking the temporary-table path that also creates missing
    // targets.
    for (const StockRule& r : rules.stock)
        bulk_.stock(r, rows, {});
    // Sums not done before the insert are done now from the inserted rows' links.
    if (rules.summation && !sumFirst)
        bulk_.resum(bulk_.linksOf(rows));
    // The repeat check runs after the insert, when the new rows are in the table; dropTemps() then
    // drops the stage as well.
    bulk_.findRepeats(rows);
    bulk_.dropTemps();
    return inserted;
}

} // namespace kesto
