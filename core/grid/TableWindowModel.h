#pragma once

#include "core/db/DataType.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

namespace kesto {

class Database;

// The grid's view of one table, or of a query over it (a condition and an order text),
// or of a statement (a join), that never reads the source whole. The row count comes
// from one COUNT(*); rows are read in windows of windowSize() rows on demand and at most
// maxWindows() windows stay in memory, the least recently used leaving first, so memory
// is bounded however far the user scrolls. With setCountLater() the first window shows
// at once and the count follows from the event loop (rowCountKnown()); a first window
// that is not full is the whole result and needs no count at all.
//
// Picture and file columns are never cached: the windows hold only their length (the
// grid shows a marker), and values()/record() read the bytes by key for the one row
// asked for.
//
// Without an order text the rows come in key order (below) and a window is found by
// keyset paging from the nearest window already seen, or counted back from the end:
// jumping to the last row reads the last window only. So does an order text that names
// the key alone, ascending (the automatic number the entry system sorts by). With any
// other order text the windows use LIMIT/OFFSET, the key breaking ties so that windows
// neither overlap nor skip rows; windows nearer the end are read with the order
// reversed, when the text is a plain list of columns. Past the first window such an
// order is sorted once: the keys are read in order and each later window is read by its
// keys, so scrolling costs one sort, not one per window.
//
// Row keys, for editing: on SQLite the rowid (qint64), named as the table's INTEGER
// PRIMARY KEY when it has one. On PostgreSQL the value of a
// one-column primary key when the table has one, else the row's ctid as text, e.g.
// "(0,7)". A ctid changes when its row is updated (the row then comes last in key
// order) and may be reused after a VACUUM, so such a key is good for one write right
// after it is read. rowKeyCondition() matches a key; the caller calls invalidate()
// after every write. A source without a key (a view, a table WITHOUT ROWID) is still
// shown; its rowKey() is invalid.
class TableWindowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int DefaultWindowSize = 200;
    static constexpr int DefaultMaxWindows = 20;

    explicit TableWindowModel(Database& db, QObject* parent = nullptr);
    ~TableWindowModel() override;

    // Shows `table` filtered by `condition` (the text after WHERE) and sorted by `order`
    // (the text after ORDER BY); empty texts mean all rows in stored order. Both texts
    // are built by our own dialogs and go into the statement as they are. Reads the
    // columns and the count; raises DbError, keeping the previous source, when the
    // statement fails. Display names and column kinds are reset to the table's own.
    void setSource(const QString& table, const QString& condition = {}, const QString& order = {});
    // The same table with another condition (a related grid following its master): the
    // columns, the key, the display names and the column kinds are kept, so only the
    // count runs. A statement source, or none, reads everything as setSource does.
    void setCondition(const QString& condition);
    // Shows the rows of a SELECT statement (a join) filtered and sorted as above. It has
    // no key: its rows are paged by position, sorted by the order and then by every
    // column, so that windows neither overlap nor skip rows.
    void setStatement(const QString& statement, const QString& condition = {}, const QString& order = {});
    const QString& statementSource() const { return source_.statement; }
    const QString& table() const { return source_.table; }
    const QString& condition() const { return source_.condition; }
    const QString& order() const { return source_.order; }
    // The ORDER BY text the rows come in: the order with the key breaking ties, the key
    // alone, or (for a statement) the order then every column; empty when the rows come
    // in stored order.
    QString effectiveOrder() const;
    // The source as the text after FROM: the table's name or the parenthesised statement
    // with an alias.
    QString fromText() const;
    // The whole SELECT of the shown rows in their order, no limit: for reading them once,
    // forward (printing, exporting).
    QString selectText() const;
    // "SELECT rn FROM (...) WHERE <match> ORDER BY rn": the row numbers (1 = the first
    // row) of the rows that satisfy `match`, in the shown order. `columns` (as spelled for
    // the statement) are those `match` uses. Positional parameters of `match` are bound
    // by the caller, then one more, the row number to search after.
    QString rowNumbersStatement(const QStringList& columns, const QString& match) const;

    // A place among the shown rows for a search that goes on from its last find: the
    // row (-1 before the first) and, once known, its key.
    struct RowPlace {
        int row = -1;
        QVariant key;
    };
    // Whether the rows can be walked in their order by key (nextMatch): a table with a
    // key, in key order, or in another order whose keys are then read once (one sort,
    // which scrolling needs too). Otherwise only rowNumbersStatement() serves.
    bool canWalk() const;
    // The first row after `place`, in the shown order, whose values satisfy `match` (its
    // positional parameters bound from `bindings`); `place` moves to it, or past the end.
    // The rows are passed in order from `place`, so `match` is evaluated on the rows up
    // to the find and a few more, never on the whole source: keyset reads in key order,
    // reads by the keys of the next rows in any other order. Requires canWalk(); raises
    // DbError.
    std::optional<int> nextMatch(RowPlace& place, const QString& match, const QVariantList& bindings) const;
    // Whether the rows have keys (a table with a key, not a statement): firstMatch()
    // applies.
    bool hasRowKeys() const { return source_.statement.isEmpty() && !source_.keyColumn.isEmpty(); }
    // The first row in the shown order that satisfies `match`: one statement orders the
    // matching rows only, then rowOfKey() places the first. Requires hasRowKeys().
    std::optional<int> firstMatch(const QString& match, const QVariantList& bindings) const;

    // Count after the first window, from the event loop (off: count before it).
    void setCountLater(bool later) { countLater_ = later; }
    bool countKnown() const { return !countPending_; }
    // Runs a pending count now.
    void finishCount();

    // Column titles by position (the dictionary's aliases); missing or empty entries
    // show the column name.
    void setDisplayNames(const QStringList& names);
    // Field kinds by position (from the dictionary), replacing those the database
    // reports; they choose the display format.
    void setColumnKinds(const QList<FieldKind>& kinds);
    QStringList columnNames() const;
    FieldKind columnKind(int column) const;

    // Re-reads the columns and the count and drops every cached row (a model reset).
    void refresh();
    // After a write: drops the cached rows and recounts, keeping the columns; the view
    // keeps its position and learns of added or removed rows at the end.
    void invalidate();

    // The stored values of a row, column names included; empty for a row out of range.
    QSqlRecord record(int row) const;
    QVariantList values(int row) const;
    // The key that finds the row again (see above); invalid when there is none.
    QVariant rowKey(int row) const;
    // "rowid = ?", "ctid = CAST(? AS tid)" or "<primary key> = ?": a condition for
    // UPDATE/DELETE that binds one rowKey(); empty when the source has no key.
    QString rowKeyCondition() const;
    // The row that shows the stored row with key `key` under the current condition and
    // order, or -1 when the condition leaves it out: counted by the database, no rows
    // read. Raises DbError when the statement fails.
    int rowOfKey(const QVariant& key) const;
    // Whether an update gives a row another key (the server kind's ctid): a key not found
    // again then names a row changed or deleted, not only deleted.
    bool keysMoveOnUpdate() const { return source_.keyColumn == QLatin1String("ctid"); }

    void setWindowSize(int rows); // drops the cache
    void setMaxWindows(int count);
    int windowSize() const { return windowSize_; }
    int maxWindows() const { return maxWindows_; }
    int cachedWindowCount() const { return int(windows_.size()); }
    // How many window statements ran since the source was set: tests and the
    // benchmark see what a jump cost.
    int windowFetchCount() const { return fetches_; }
    // The database's message of the last failed read, empty when none failed.
    const QString& lastError() const { return lastError_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A window could not be read; its cells show empty until invalidate().
    void readFailed(const QString& message);
    // The count that followed the first window; the rows up to it are there now.
    void rowCountKnown(int rows);

private:
    struct Window {
        int first = 0;            // row number of the first row
        QList<QVariantList> rows; // stored values, without the key
        QVariantList keys;
        quint64 lastUse = 0;
    };
    // Statement shapes: the count, then the ways of reading a window.
    enum Shape { Count, Forward, ForwardAfter, Backward, BackwardBefore, Sorted, SortedBackward, SortedKeys,
                 ByKeys, LazyColumns };
    struct Source {
        QString table, statement, condition, order;
        QString keyColumn; // empty: no key
        QString keyParameter;
        bool keyOrder = false; // rows come in key order: keyset paging applies
        QStringList names;
        QList<FieldKind> kinds;
        QList<bool> lazy; // picture and file columns read by key, row by row
        QSqlRecord recordTemplate;
        bool hasLazy() const { return lazy.contains(true); }
    };

    Source readSource(const QString& table, const QString& statement, const QString& condition,
                      const QString& order) const;
    void readKey(Source& s) const;
    QString statementText(const Source& source, Shape shape) const;
    QString fromText(const Source& s) const;
    QString selectList(const Source& s) const;
    QString whereText(const Source& s, const QString& extra = {}) const;
    QString effectiveOrder(const Source& s) const;
    static Window readRows(const Source& s, QSqlQuery& q, int first, bool reversed);
    bool sortKeys() const;
    std::optional<int> sortedPosition(const QVariant& key) const;
    std::optional<int> nextMatchByKey(RowPlace& place, const QString& match, const QVariantList& bindings) const;
    std::optional<int> nextMatchSorted(RowPlace& place, const QString& match, const QVariantList& bindings) const;
    Window fetchByKeys(int first, int wanted) const;
    QVariantList withLazyColumns(int row, QVariantList values) const;
    QSqlQuery prepared(const QString& sql) const;
    static int count(QSqlQuery& countStatement);
    void load(const Source& source, bool keepDisplayNames);
    const Window* windowFor(int row) const;
    Window fetchWindow(int first) const;
    QSqlQuery& statement(Shape shape) const;
    QSqlQuery& walkStatement(const QString& sql) const;
    void clearCache() const;
    void noteAnchors(const Window& w) const;

    Database& db_;
    Source source_;
    QStringList displayNames_;
    int rows_ = 0;
    int windowSize_ = DefaultWindowSize;
    int maxWindows_ = DefaultMaxWindows;

    mutable std::vector<Window> windows_;
    mutable std::map<int, QVariant> anchors_; // row number -> key, from windows seen
    mutable std::map<int, QSqlQuery> statements_;
    mutable std::map<QString, QSqlQuery> walkStatements_; // nextMatch()'s, prepared once per source
    mutable std::vector<int> failed_;
    mutable quint64 clock_ = 0;
    mutable int fetches_ = 0;
    mutable QString lastError_;

    bool countLater_ = false;
    bool countPending_ = false;
    quint64 generation_ = 0;
    // The keys of a sorted source in its order, read once (see above); packed ctids on
    // the server kind's tables without a primary key.
    mutable std::vector<qint64> sortedKeys_;
    mutable bool sortedKeysTried_ = false;
    mutable bool ctidKeys_ = false;
    // The lazily read picture and file columns of the last row asked for.
    mutable int lazyRow_ = -1;
    mutable QVariantList lazyValues_;
};

} // namespace kesto
