#pragma once

#include "core/editing/AutoNumbering.h"
#include "core/relations/LevelRules.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace kesto {

class RowInserter;

// Thrown when the user stopped a bulk write: its transaction rolls back.
struct BulkCancelled {};

// The rules of one level (LevelRules) applied to many rows at once: a few set-based
// statements over the batch, inside the caller's transaction (or one of its own), with
// the stored result of writing the rows one by one through the level's hooks:
// - stock: per target, one grouped UPDATE ... FROM (SELECT key, SUM(q) ... GROUP BY key)
//   of what the batch added less what it had, then one INSERT of the targets no row
//   matched, each with the total of its rows and the matched fields of its first row;
// - summation: one re-sum of the masters the batch touched (or, when the master has
//   rules of its own, each of them written through them);
// - formulas: one UPDATE per formula over the batch, in section order;
// - duplicate prompt: one query over the batch against the table and within it;
// - a deleted row's related rows go with it, each level through its own rules.
// Rows whose stock or link key is empty have no target, as in the single write.
class BulkRules {
public:
    BulkRules(Database& db, const LevelRules& rules);
    ~BulkRules();

    // Deletes the rows `condition` picks (every row when it is empty). Returns how many.
    qint64 remove(const QString& condition = {});
    // "UPDATE <table> SET <assignments> [WHERE <condition>]", the statement's named
    // parameters bound from `bindings`. Returns how many rows it changed.
    qint64 update(const QString& assignments, const QString& condition, const QVariantMap& bindings = {});
    // The unique fields whose values the last remove/update/insert made repeat.
    const QStringList& repeatedFields() const { return repeated_; }

    // Whether the level has any rule a bulk write must keep.
    static bool hasRules(const LevelRules& rules);
    // Asked before each step (a statement or a rule over the rows): false stops the
    // write with BulkCancelled, before it commits.
    void setProgress(std::function<bool()> goOn) { goOn_ = std::move(goOn); }

private:
    friend class BulkInsert;

    // `newRows`/`oldRows`: a row source (a parenthesised SELECT with the table's column
    // names, `newRows` also with the order column kesto_n) or empty.
    void stock(const StockRule& r, const QString& newRows, const QString& oldRows);
    void resum(const QString& links);
    // Whether the master's sums are written by a statement of their own (no rules of the
    // master's act on them).
    bool sumsPlainly() const;
    // Before `newRows` go in: their masters summed over their stored rows and them.
    void resumWith(const QString& newRows);
    void findRepeats(const QString& newRows);
    QString linksOf(const QString& rows);
    // The columns of a table, read once per batch.
    const QList<ColumnInfo>& columnsOf(const QString& table);
    FieldKind kindOf(const QString& table, const QString& column);
    QStringList columnNames(const QString& table);
    // A temporary table of its own name for this batch.
    QString tempName();
    void dropTemps();

    Database& db_;
    const LevelRules& rules_;
    QStringList temps_;
    QHash<QString, QList<ColumnInfo>> columns_;
    QStringList repeated_;
    std::function<bool()> goOn_;
    void checkpoint() const
    {
        if (goOn_ && !goOn_())
            throw BulkCancelled{};
    }
};

// New rows for a table with rules, streamed into a work table first and then written in
// one statement, followed by the rules over them. Automatic numbers are given in the
// rows' order as they come.
class BulkInsert {
public:
    // `columns`: the table's fields the rows bring, in the order given to insert().
    BulkInsert(Database& db, const LevelRules& rules, QStringList columns, const QDate& today);
    ~BulkInsert();

    // Whether rows must come through insert() (an automatic number is filled in); else
    // they may be set value by value on inserter() for `columns`, closed by endRow().
    bool needsValues() const { return numbers_.has_value(); }
    RowInserter& inserter() { return *inserter_; }
    void endRow();
    void insert(QVariantList values);
    // Writes the rows and runs the rules. Returns how many rows went in.
    qint64 finish();
    const QStringList& repeatedFields() const { return bulk_.repeatedFields(); }

private:
    Database& db_;
    BulkRules bulk_;
    QStringList columns_;     // as given, then the number field when it is not among them
    int numberColumn_ = -1;   // its place in columns_
    QString stage_;
    std::unique_ptr<RowInserter> inserter_;
    std::optional<AutoNumbering::NumberSequence> numbers_;
    qint64 rows_ = 0;
};

} // namespace kesto
