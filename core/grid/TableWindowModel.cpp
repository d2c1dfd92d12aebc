/*
 * A table model that shows a database table, or a free SQL statement, without holding all its
 * rows. Rows are read in windows of windowSize_ rows on demand, and at most maxWindows_ of them
 * are cached, evicting the least recently used. load swaps in a new Source inside a model reset,
 * after preparing its statements and possibly deferring the row count to a timer. fetchWindow
 * picks one of several statement shapes. Key-ordered sources page by key from the nearest known
 * window edge. Sorted sources page by offset, or by a list of all keys read once in sorted order.
 * Picture and file bytes are replaced by their lengths in windows and read for one row at a time.
 * Search helpers turn keys into row numbers. Read errors during painting are recorded and
 * signalled once.
 */
#include "core/grid/TableWindowModel.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/db/RowKey.h"
#include "core/grid/DisplayText.h"

#include <QSqlError>
#include <QSqlField>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <optional>

namespace kesto {
namespace {

// Window keys kept to start keyset reads from; past this many only those of the cached
// windows stay, so scrolling through a huge table keeps memory bounded here too.
constexpr std::size_t MaxAnchors = 4096;

// Prefers the server's own message and falls back to the driver's text when the server gave none.
QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

// Used for columns with no declared kind, as in a statement's columns. Any type not listed shows
// as String.
FieldKind kindOfValueType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return FieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QTime:
        return FieldKind::Time;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::String;
    }
}

// Numeric kinds are right-aligned by data().
bool isNumeric(FieldKind k)
{
    return k == FieldKind::Integer || k == FieldKind::AutoInc || k == FieldKind::Float
           || k == FieldKind::Currency || k == FieldKind::BCD;
}

// The exact reverse of an order text of plain terms ("a, b DESC"): each direction
// flipped, which also flips where NULLs go on both backends. Empty when the text holds
// anything else (functions, literals, COLLATE, NULLS), which is then only read forward.
QString reversedOrder(const QString& order)
{
    // Parentheses mean function calls and single quotes mean literals, so neither order can be
    // reversed term by term.
    if (order.contains(QLatin1Char('(')) || order.contains(QLatin1Char('\'')))
        return {};
    QStringList terms;
    QString term;
    bool quoted = false;
    // Splits at commas outside double-quoted identifiers, so a quoted column name that holds a
    // comma stays one term.
    for (const QChar ch : order) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        if (ch == QLatin1Char(',') && !quoted) {
            terms.append(term);
            term.clear();
        } else {
            term += ch;
        }
    }
    terms.append(term);
    QStringList reversed;
    for (QString t : terms) {
        t = t.simplified();
        // An empty term, as after a trailing comma, also gives up.
        if (t.isEmpty() || t.contains(QLatin1String(" NULLS "), Qt::CaseInsensitive)
            || t.contains(QLatin1String(" COLLATE "), Qt::CaseInsensitive))
            return {};
        // "name, age DESC" becomes "name DESC, age".
        if (t.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive))
            reversed.append(t.chopped(5));
        else if (t.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive))
            reversed.append(t.chopped(4) + QLatin1String(" DESC"));
        else
            reversed.append(t + QLatin1String(" DESC"));
    }
    return reversed.join(QStringLiteral(", "));
}

// Picture and file columns are the ones that can be read lazily.
bool isBinary(FieldKind k)
{
    return k == FieldKind::Graphic || k == FieldKind::Blob;
}

// More keys than this are not held for a sorted source; its windows then sort anew.
constexpr std::size_t MaxSortedKeys = 30'000'000;

// A ctid "(block,offset)" packed into one number, and back.
std::optional<qint64> packCtid(const QString& text)
{
    // A ctid must look like "(block,offset)".
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (!text.startsWith(QLatin1Char('(')) || comma < 0 || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    bool ok1 = false, ok2 = false;
    const qint64 block = text.mid(1, comma - 1).toLongLong(&ok1);
    const qint64 offset = text.mid(comma + 1, text.size() - comma - 2).toLongLong(&ok2);
    // The offset must fit the low 16 bits. For example, "(3,7)" packs to 3 × 65536 + 7 = 196615.
    if (!ok1 || !ok2 || offset < 0 || offset > 0xFFFF)
        return std::nullopt;
    return (block << 16) | offset;
}

QString unpackCtid(qint64 packed)
{
    // Reverses packCtid: 196615 >> 16 is 3 and 196615 & 0xFFFF is 7, giving "(3,7)".
    return QStringLiteral("(%1,%2)").arg(packed >> 16).arg(packed & 0xFFFF);
}

} // namespace

TableWindowModel::TableWindowModel(Database& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db)
{
}

TableWindowModel::~TableWindowModel() = default;

// Each call prepares a new query on the database's connection. A failed prepare throws DbError,
// which carries the statement text.
QSqlQuery TableWindowModel::prepared(const QString& sql) const
{
    QSqlQuery q(db_.connection());
    // Rows are read once, in order: no driver-side copy of the result.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()), sql);
    return q;
}

// No result row counts as 0. The count is clamped because model row numbers are int: a table of
// three billion rows shows INT_MAX.
int TableWindowModel::count(QSqlQuery& q)
{
    Database::run(q);
    const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return int(std::clamp<qint64>(n, 0, INT_MAX));
}

// Learns the source's shape. A LIMIT 0 query gives the column names and driver types without
// reading rows. For a plain table, declared column kinds take precedence, matched by name without
// regard to case.
TableWindowModel::Source TableWindowModel::readSource(const QString& table, const QString& statement,
                                                      const QString& condition, const QString& order) const
{
    Source s;
    s.table = table;
    s.statement = statement.trimmed();
    s.condition = condition.trimmed();
    s.order = order.trimmed();

    QSqlQuery shape = prepared(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(fromText(s)));
    Database::run(shape);
    s.recordTemplate = shape.record();
    shape.finish();
    // The empty record is copied by record() for each row, so names and types come along with the
    // values.
    s.recordTemplate.clearValues();

    const QList<ColumnInfo> declared = s.statement.isEmpty() ? db_.columns(table) : QList<ColumnInfo>();
    for (int i = 0; i < s.recordTemplate.count(); ++i) {
        const QSqlField f = s.recordTemplate.field(i);
        s.names.append(f.name());
        const auto it = std::find_if(declared.cbegin(), declared.cend(), [&](const ColumnInfo& c) {
            return c.name.compare(f.name(), Qt::CaseInsensitive) == 0;
        });
        s.kinds.append(it != declared.cend() ? it->kind : kindOfValueType(f.metaType()));
    }
    // A statement has no key and no lazy columns, so its rows always hold every byte.
    if (!s.statement.isEmpty())
        return s;
    readKey(s);
    // Without a key a row cannot be found again, so its bytes stay in the window.
    for (const FieldKind k : s.kinds)
        s.lazy.append(!s.keyColumn.isEmpty() && isBinary(k));
    return s;
}

// Sets keyColumn, keyParameter and keyOrder. With key "id", an order of "" or "ID ASC" gives
// keyOrder true. A quoted key must match the order exactly, since a quoted identifier is
// case-sensitive.
void TableWindowModel::readKey(Source& s) const
{
    // A key orders the rows stably and finds one again for a write; views have none.
    // On PostgreSQL a one-column primary key stays put when its row is updated; without
    // one the row's address serves, though an updated row then moves to the end. On
    // SQLite an INTEGER PRIMARY KEY is the rowid under its own name, and the automatic
    // number the entry system sorts by: named so, that sort pages by key.
    const KeyColumn key = KeyColumn::of(db_, s.table);
    s.keyColumn = key.column;
    s.keyParameter = key.parameter;
    // Sorting by the key itself, ascending, is the key order: it pages by key too.
    if (!s.keyColumn.isEmpty()) {
        QString order = s.order.simplified();
        if (order.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive))
            order.chop(4);
        s.keyOrder = order.isEmpty() || order == s.keyColumn
                     || (order.compare(s.keyColumn, Qt::CaseInsensitive) == 0 && !s.keyColumn.startsWith(QLatin1Char('"')));
    }
}

// A statement becomes a derived table named q, so it can be filtered, counted and limited like a
// table.
QString TableWindowModel::fromText(const Source& s) const
{
    if (!s.statement.isEmpty())
        return QLatin1Char('(') + s.statement + QStringLiteral(") q");
    return db_.dialect().ident(s.table);
}

QString TableWindowModel::fromText() const
{
    return fromText(source_);
}

// The columns of a window: all of them, picture and file columns by their length only.
QString TableWindowModel::selectList(const Source& s) const
{
    // With no lazy columns every column is read as is. Otherwise, listing the columns one by one
    // keeps their positions in line with names, which readRows relies on.
    if (!s.hasLazy())
        return QStringLiteral("*");
    QStringList items;
    for (int i = 0; i < s.names.size(); ++i) {
        const QString col = db_.dialect().ident(s.names.at(i));
        items << (s.lazy.at(i) ? QStringLiteral("length(") + col + QLatin1Char(')') : col);
    }
    return items.join(QStringLiteral(", "));
}

QString TableWindowModel::whereText(const Source& s, const QString& extra) const
{
    QStringList where;
    // The condition is bracketed so that an OR inside it does not bind with the extra term. "a=1
    // OR b=2" with "id > ?" becomes "WHERE (a=1 OR b=2) AND id > ?".
    if (!s.condition.isEmpty())
        where.append(QLatin1Char('(') + s.condition + QLatin1Char(')'));
    if (!extra.isEmpty())
        where.append(extra);
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

QString TableWindowModel::effectiveOrder(const Source& s) const
{
    // With order "x" and three columns, the result is "x, 1, 2, 3".
    if (!s.statement.isEmpty()) {
        // No key: every column breaks ties, by position.
        QStringList terms;
        if (!s.order.isEmpty())
            terms << s.order;
        for (int i = 1; i <= s.names.size(); ++i)
            terms << QString::number(i);
        return terms.join(QStringLiteral(", "));
    }
    if (s.keyColumn.isEmpty())
        return s.order;
    if (s.keyOrder)
        return s.keyColumn;
    // Reached only with a non-empty order, since an empty order with a key sets keyOrder.
    return s.order + QStringLiteral(", ") + s.keyColumn;
}

QString TableWindowModel::effectiveOrder() const
{
    return effectiveOrder(source_);
}

QString TableWindowModel::selectText() const
{
    const QString order = effectiveOrder();
    // The key is selected first, ahead of all columns, matching the layout readRows expects.
    return QStringLiteral("SELECT ") + (source_.keyColumn.isEmpty() ? QString() : source_.keyColumn + QStringLiteral(", "))
           + QStringLiteral("* FROM ") + fromText() + whereText(source_)
           + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
}

QString TableWindowModel::rowNumbersStatement(const QStringList& columns, const QString& match) const
{
    const QString order = effectiveOrder();
    // Numbers every row in the windows' order in an inner query, then keeps the matching rows
    // numbered above the bound value. The match's own parameters come before the final one.
    // kesto_one keeps the inner select list non-empty when no columns are asked for.
    return QStringLiteral("SELECT kesto_rn FROM (SELECT ROW_NUMBER() OVER (")
           + (order.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + order) + QStringLiteral(") AS kesto_rn, ")
           + (columns.isEmpty() ? QStringLiteral("1 AS kesto_one") : columns.join(QStringLiteral(", ")))
           + QStringLiteral(" FROM ") + fromText() + whereText(source_) + QStringLiteral(") kesto_rows WHERE (")
           + match + QStringLiteral(") AND kesto_rn > ? ORDER BY kesto_rn");
}

QString TableWindowModel::statementText(const Source& s, Shape shape) const
{
    const QString from = fromText(s);
    QString extra;
    if (shape == ForwardAfter)
        extra = s.keyColumn + QStringLiteral(" > ") + s.keyParameter;
    if (shape == BackwardBefore)
        extra = s.keyColumn + QStringLiteral(" < ") + s.keyParameter;
    // The IN list always holds windowSize_ parameters, so one prepared statement serves every
    // window. setWindowSize drops it.
    if (shape == ByKeys) {
        QStringList params;
        for (int i = 0; i < windowSize_; ++i)
            params << s.keyParameter;
        extra = s.keyColumn + QStringLiteral(" IN (") + params.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Selects the lazy columns in increasing column order for one key. withLazyColumns fills them
    // back in that same order.
    if (shape == LazyColumns) {
        QStringList cols;
        for (int i = 0; i < s.names.size(); ++i)
            if (s.lazy.at(i))
                cols << db_.dialect().ident(s.names.at(i));
        return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from
               + QStringLiteral(" WHERE ") + s.keyColumn + QStringLiteral(" = ") + s.keyParameter;
    }
    const QString where = whereText(s, extra);

    if (shape == Count)
        return QStringLiteral("SELECT COUNT(*) FROM ") + from + where;
    // SortedKeys reads only the key, in the windows' order. sortKeys builds its list from this.
    if (shape == SortedKeys)
        return QStringLiteral("SELECT ") + s.keyColumn + QStringLiteral(" FROM ") + from + where
               + QStringLiteral(" ORDER BY ") + effectiveOrder(s);

    QString sql = QStringLiteral("SELECT ");
    if (!s.keyColumn.isEmpty())
        sql += s.keyColumn + QStringLiteral(", ");
    sql += selectList(s) + QStringLiteral(" FROM ") + from + where;
    switch (shape) {
    // Forward shapes are only used when keyOrder holds, where the key alone is the order.
    case Forward:
    case ForwardAfter:
        sql += QStringLiteral(" ORDER BY ") + s.keyColumn;
        break;
    case Backward:
    case BackwardBefore:
        sql += QStringLiteral(" ORDER BY ") + s.keyColumn + QStringLiteral(" DESC");
        break;
    case Sorted: {
        // The key breaks ties, so that consecutive windows neither repeat nor skip rows.
        const QString order = effectiveOrder(s);
        if (!order.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + order;
        break;
    }
    case SortedBackward:
        // The key breaks ties downward, which is the exact reverse of the forward "order, key".
        sql += QStringLiteral(" ORDER BY ") + reversedOrder(s.order)
               + (s.keyColumn.isEmpty() ? QString() : QStringLiteral(", ") + s.keyColumn + QStringLiteral(" DESC"));
        break;
    case ByKeys:
        // No order and no limit: fetchByKeys puts the rows back in sorted order itself.
        return sql;
    default:
        break;
    }
    // fetchWindow binds these two after any anchor parameter.
    return sql + QStringLiteral(" LIMIT ? OFFSET ?");
}

// Statements are prepared, and the count or first window read, into locals before beginResetModel.
// A DbError therefore leaves the model showing its old source.
void TableWindowModel::load(const Source& next, bool keepDisplayNames)
{
    // Everything that can fail runs before the model changes.
    std::map<int, QSqlQuery> statements;
    const Shape firstShape = next.keyOrder ? Forward : Sorted;
    statements.emplace(firstShape, prepared(statementText(next, firstShape)));
    // Counted later, the count is prepared when it is needed (most windows are not full).
    if (!countLater_)
        statements.emplace(Count, prepared(statementText(next, Count)));
    int rows = 0;
    bool pending = false;
    Window firstWindow;
    // With a window of 100, a 40-row table gives 40 rows and no pending count. A 5000-row table
    // shows 100 rows now, and finishCount adds the rest later.
    if (countLater_) {
        // The first window now; a full one leaves the count for later.
        QSqlQuery& q = statements.at(firstShape);
        // LIMIT comes first, then OFFSET. The first shape has no anchor parameter.
        q.bindValue(0, windowSize_);
        q.bindValue(1, 0);
        Database::run(q);
        firstWindow = readRows(next, q, 0, false);
        rows = int(firstWindow.rows.size());
        pending = rows == windowSize_;
    } else {
        rows = count(statements.at(Count));
    }

    beginResetModel();
    source_ = next;
    rows_ = rows;
    clearCache();
    statements_ = std::move(statements);
    walkStatements_.clear();
    // The first window already read counts as one fetch.
    fetches_ = countLater_ ? 1 : 0;
    lastError_.clear();
    if (!keepDisplayNames)
        displayNames_.clear();
    if (countLater_ && rows > 0) {
        firstWindow.lastUse = ++clock_;
        noteAnchors(firstWindow);
        windows_.push_back(std::move(firstWindow));
    }
    countPending_ = pending;
    // Each load bumps the generation, so a timer left over from an earlier load does nothing. The
    // QPointer covers a model destroyed before the timer fires.
    const quint64 generation = ++generation_;
    endResetModel();
    if (pending) {
        QPointer<TableWindowModel> self(this);
        QTimer::singleShot(0, this, [self, generation] {
            if (self && self->generation_ == generation)
                self->finishCount();
        });
    }
}

void TableWindowModel::finishCount()
{
    if (!countPending_)
        return;
    // Cleared first, so the count is tried once even if it fails.
    countPending_ = false;
    int after = rows_;
    try {
        after = count(statement(Count));
    } catch (const DbError& e) {
        lastError_ = e.message();
        Q_EMIT readFailed(e.message());
        return;
    }
    if (after > rows_) {
        beginInsertRows({}, rows_, after - 1);
        rows_ = after;
        endInsertRows();
    } else if (after < rows_) {
        beginRemoveRows({}, after, rows_ - 1);
        rows_ = after;
        endRemoveRows();
        // The cache is dropped when rows are removed, because cached windows may hold rows past
        // the new end.
        clearCache();
    }
    Q_EMIT rowCountKnown(rows_);
}

void TableWindowModel::setSource(const QString& table, const QString& condition, const QString& order)
{
    // A new source also drops the display names.
    load(readSource(table, {}, condition, order), false);
}

void TableWindowModel::setCondition(const QString& condition)
{
    if (source_.table.isEmpty()) {
        // A statement source is rebuilt from scratch, which also drops its display names. With no
        // source at all, nothing happens.
        if (!source_.statement.isEmpty())
            setStatement(source_.statement, condition, source_.order);
        return;
    }
    // A table keeps its columns, kinds and key. Only the condition and the rows change.
    Source next = source_;
    next.condition = condition.trimmed();
    load(next, true);
}

void TableWindowModel::setStatement(const QString& statement, const QString& condition, const QString& order)
{
    load(readSource({}, statement, condition, order), false);
}

void TableWindowModel::refresh()
{
    if (source_.table.isEmpty() && source_.statement.isEmpty())
        return;
    // Re-reads the columns and key from the database, keeping display names.
    load(readSource(source_.table, source_.statement, source_.condition, source_.order), true);
}

// Unlike refresh, this keeps the source and prepared statements and only re-reads rows. A pending
// count is abandoned, so its timer finds nothing to do. A failing count throws to the caller.
void TableWindowModel::invalidate()
{
    if (source_.table.isEmpty() && source_.statement.isEmpty())
        return;
    clearCache();
    lastError_.clear();
    countPending_ = false;
    const int before = rows_;
    const int after = count(statement(Count));
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        rows_ = after;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        rows_ = after;
        endRemoveRows();
    }
    if (rows_ > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void TableWindowModel::setDisplayNames(const QStringList& names)
{
    // An empty entry falls back to the column's own name in headerData.
    displayNames_ = names;
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TableWindowModel::setColumnKinds(const QList<FieldKind>& kinds)
{
    // Only the first min(kinds, columns) kinds are replaced. Lazy reading of columns is left as it
    // was.
    for (int i = 0; i < kinds.size() && i < source_.kinds.size(); ++i)
        source_.kinds[i] = kinds.at(i);
    if (rows_ > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

QStringList TableWindowModel::columnNames() const
{
    return source_.names;
}

FieldKind TableWindowModel::columnKind(int column) const
{
    // A column out of range reads as String.
    return source_.kinds.value(column, FieldKind::String);
}

void TableWindowModel::setWindowSize(int rows)
{
    // Window starts move with the size, so all cached windows are dropped.
    windowSize_ = std::max(1, rows);
    statements_.erase(ByKeys); // its list of keys is a window long
    clearCache();
}

void TableWindowModel::setMaxWindows(int count)
{
    maxWindows_ = std::max(1, count);
    // The least recently used windows go first, until the limit holds.
    while (int(windows_.size()) > maxWindows_) {
        auto oldest = std::min_element(windows_.begin(), windows_.end(),
                                       [](const Window& a, const Window& b) { return a.lastUse < b.lastUse; });
        windows_.erase(oldest);
    }
}

// Everything cached from reads is dropped. The members are mutable, so const reads can call this.
void TableWindowModel::clearCache() const
{
    windows_.clear();
    anchors_.clear();
    failed_.clear();
    sortedKeys_.clear();
    // The key list can hold up to MaxSortedKeys qint64 values, 30,000,000 × 8 = 240,000,000 bytes,
    // so its memory is released too.
    sortedKeys_.shrink_to_fit();
    // Lets sortKeys try again.
    sortedKeysTried_ = false;
    lazyRow_ = -1;
    lazyValues_.clear();
}

// Prepared on first use and kept until load replaces the map.
QSqlQuery& TableWindowModel::statement(Shape shape) const
{
    auto it = statements_.find(shape);
    if (it == statements_.end())
        it = statements_.emplace(shape, prepared(statementText(source_, shape))).first;
    return it->second;
}

QSqlQuery& TableWindowModel::walkStatement(const QString& sql) const
{
    auto it = walkStatements_.find(sql);
    if (it == walkStatements_.end()) {
        // Cached by SQL text. At 32 entries all are dropped before the new one is added, so a
        // caller finishes with one returned query before asking for another.
        if (walkStatements_.size() >= 32)
            walkStatements_.clear(); // searches with other conditions: keep a few only
        it = walkStatements_.emplace(sql, prepared(sql)).first;
    }
    return it->second;
}

// The rows of a run window statement: the key first when the source has one.
TableWindowModel::Window TableWindowModel::readRows(const Source& s, QSqlQuery& q, int first, bool reversed)
{
    Window w;
    w.first = first;
    // The key is column 0 when there is one, and the stored columns start after it.
    const int skip = s.keyColumn.isEmpty() ? 0 : 1;
    const int columns = int(s.names.size());
    while (q.next()) {
        QVariantList values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values.append(q.value(c + skip));
        w.rows.append(std::move(values));
        w.keys.append(skip ? q.value(0) : QVariant());
    }
    q.finish(); // no statement stays open to hold back writers
    // Windows read downward are turned back to ascending rows. The keys stay parallel to them.
    if (reversed) {
        std::reverse(w.rows.begin(), w.rows.end());
        std::reverse(w.keys.begin(), w.keys.end());
    }
    return w;
}

// Reads the keys of a sorted source once, in its order; false when there are none to
// read (no key, a key of another type, too many rows), which leaves paging by offset.
bool TableWindowModel::sortKeys() const
{
    // The attempt is made once per cache. A failed attempt means offset paging until clearCache.
    if (sortedKeysTried_)
        return !sortedKeys_.empty();
    sortedKeysTried_ = true;
    // There is no list without a key, when the key order already pages by key, or with no order to
    // sort by.
    if (source_.keyColumn.isEmpty() || source_.keyOrder || source_.order.isEmpty()
        || std::size_t(rows_) > MaxSortedKeys)
        return false;
    std::vector<qint64> keys;
    // Sized by rows_, which is only the first window's size while the count is still pending.
    keys.reserve(std::size_t(rows_));
    QSqlQuery q = prepared(statementText(source_, SortedKeys));
    Database::run(q);
    bool ctid = false;
    while (q.next()) {
        const QVariant v = q.value(0);
        if (keys.empty())
            ctid = v.typeId() == QMetaType::QString;
        if (ctid) {
            const auto packed = packCtid(v.toString());
            if (!packed)
                return false;
            keys.push_back(*packed);
        } else {
            bool ok = false;
            keys.push_back(v.toLongLong(&ok));
            if (!ok)
                return false;
        }
        // The number of keys read is checked again, since rows may have been added since the
        // count.
        if (keys.size() > MaxSortedKeys)
            return false;
    }
    q.finish();
    ctidKeys_ = ctid;
    sortedKeys_ = std::move(keys);
    return !sortedKeys_.empty();
}

// A window of a sorted source read by the keys of its rows.
TableWindowModel::Window TableWindowModel::fetchByKeys(int first, int wanted) const
{
    // rows_ can exceed the key list when rows were added since it was read.
    const int last = std::min<int>(first + wanted, int(sortedKeys_.size()));
    if (last <= first)
        return Window{first, {}, {}, 0}; // rows gone since the keys were read
    QSqlQuery& q = statement(ByKeys);
    for (int i = 0; i < windowSize_; ++i) {
        // A short last window repeats its last key: the list keeps its length.
        const qint64 key = sortedKeys_.at(std::size_t(std::min(first + i, last - 1)));
        q.bindValue(i, ctidKeys_ ? QVariant(unpackCtid(key)) : QVariant(key));
    }
    ++fetches_;
    Database::run(q);
    Window read = readRows(source_, q, first, false);
    QHash<qint64, int> position;
    for (int i = 0; i < read.keys.size(); ++i) {
        const QVariant& k = read.keys.at(i);
        // A ctid that does not parse is stored under -1 and so matches no sorted key.
        position.insert(ctidKeys_ ? packCtid(k.toString()).value_or(-1) : k.toLongLong(), i);
    }
    // In the sorted order; a row deleted since the keys were read is left out.
    Window w;
    w.first = first;
    for (int r = first; r < last; ++r) {
        const auto it = position.constFind(sortedKeys_.at(std::size_t(r)));
        if (it == position.constEnd())
            continue;
        w.rows.append(read.rows.at(*it));
        w.keys.append(read.keys.at(*it));
    }
    return w;
}

// Picks the cheapest way to read rows first to first+wanted. The cost is the number of rows the
// database must skip. The first window of a sorted source uses offset 0 and needs no key list.
TableWindowModel::Window TableWindowModel::fetchWindow(int first) const
{
    // The last window can be short: with 1050 rows and windows of 100, the window at 1000 wants
    // 50.
    const int wanted = std::min(windowSize_, rows_ - first);
    Shape shape = source_.keyOrder ? Forward : Sorted;
    if (shape == Sorted && first > 0 && sortKeys())
        return fetchByKeys(first, wanted);
    int offset = first;
    QVariant anchor;
    if (shape == Forward) {
        // Start from whichever known point is nearest: the top, the end, or the edge of
        // a window read before. Counting back from the end makes the last row cheap.
        const int fromEnd = rows_ - (first + wanted);
        // With 1000 rows and first 900, fromEnd is 0, so the last 100 rows are read by key
        // descending and reversed.
        if (fromEnd < offset) {
            shape = Backward;
            offset = fromEnd;
        }
        auto above = anchors_.lower_bound(first);
        if (above != anchors_.begin()) {
            const auto before = std::prev(above);
            // With window 200–299 cached, its last key sits at 299. For first 300 the skip is 300
            // − 299 − 1 = 0, so the read is key > that key, offset 0.
            if (first - before->first - 1 < offset) {
                shape = ForwardAfter;
                offset = first - before->first - 1;
                anchor = before->second;
            }
        }
        const auto after = anchors_.lower_bound(first + wanted);
        // With window 400–499 cached, for first 300 and wanted 100 the skip is 400 − 400 = 0. The
        // read is key < the key at row 400, descending, then reversed.
        if (after != anchors_.end() && after->first - (first + wanted) < offset) {
            shape = BackwardBefore;
            offset = after->first - (first + wanted);
            anchor = after->second;
        }
    } else if (!source_.order.isEmpty() && source_.statement.isEmpty() && !reversedOrder(source_.order).isEmpty()
               && rows_ - (first + wanted) < offset) {
        // Near the end, sorting the other way needs only the rows up to the window.
        shape = SortedBackward;
        // Only a table source with a reversible order qualifies. With 1000 rows and first 900, the
        // reversed sort skips none.
        offset = rows_ - (first + wanted);
    }

    QSqlQuery& q = statement(shape);
    int bound = 0;
    // The anchor's parameter comes before LIMIT and OFFSET in the statement text.
    if (anchor.isValid())
        q.bindValue(bound++, anchor);
    q.bindValue(bound++, wanted);
    q.bindValue(bound++, offset);
    ++fetches_;
    Database::run(q);
    return readRows(source_, q, first, shape == Backward || shape == BackwardBefore || shape == SortedBackward);
}

void TableWindowModel::noteAnchors(const Window& w) const
{
    if (source_.keyColumn.isEmpty() || w.keys.isEmpty())
        return;
    // When two more entries would pass MaxAnchors, the anchors are rebuilt from the cached windows
    // only.
    if (anchors_.size() + 2 > MaxAnchors) {
        anchors_.clear();
        for (const Window& cached : windows_)
            if (!cached.keys.isEmpty()) {
                anchors_[cached.first] = cached.keys.first();
                anchors_[cached.first + int(cached.keys.size()) - 1] = cached.keys.last();
            }
    }
    // Each window's first and last keys mark its edges for fetchWindow.
    anchors_[w.first] = w.keys.first();
    anchors_[w.first + int(w.keys.size()) - 1] = w.keys.last();
}

const TableWindowModel::Window* TableWindowModel::windowFor(int row) const
{
    if (row < 0 || row >= rows_)
        return nullptr;
    // Windows start at multiples of the size: with windows of 100, row 257 is in the window at
    // 200.
    const int first = row - row % windowSize_;
    for (Window& w : windows_)
        if (w.first == first) {
            w.lastUse = ++clock_;
            return &w;
        }
    // A window that failed is not tried again until clearCache, so repainting does not repeat the
    // error.
    if (std::find(failed_.begin(), failed_.end(), first) != failed_.end())
        return nullptr;

    Window fresh;
    try {
        fresh = fetchWindow(first);
    } catch (const DbError& e) {
        // Painting cannot take an exception: the cells stay empty and the owner hears
        // of it once, not once per cell.
        failed_.push_back(first);
        lastError_ = e.message();
        // The signal is non-const, hence the cast.
        Q_EMIT const_cast<TableWindowModel*>(this)->readFailed(e.message());
        return nullptr;
    }
    fresh.lastUse = ++clock_;
    noteAnchors(fresh);
    // The pointer returned is used before any other window is fetched, since a fetch can add an
    // entry or replace the oldest one.
    if (int(windows_.size()) < maxWindows_) {
        windows_.push_back(std::move(fresh));
        return &windows_.back();
    }
    auto oldest = std::min_element(windows_.begin(), windows_.end(),
                                   [](const Window& a, const Window& b) { return a.lastUse < b.lastUse; });
    *oldest = std::move(fresh);
    return &*oldest;
}

QVariantList TableWindowModel::values(int row) const
{
    const Window* w = windowFor(row);
    // A window can be shorter than its span when rows went away since the count. Those rows read
    // as empty.
    if (!w || row - w->first >= w->rows.size())
        return {};
    return withLazyColumns(row, w->rows.at(row - w->first));
}

// The row's picture and file bytes in place of their lengths, read by key for this one
// row and kept until another row is asked for.
QVariantList TableWindowModel::withLazyColumns(int row, QVariantList values) const
{
    if (!source_.hasLazy())
        return values;
    // Only the last row asked for is kept, so repeated requests for the same row read its bytes
    // once.
    if (lazyRow_ != row) {
        const QVariant key = rowKey(row);
        QVariantList read;
        QSqlQuery& q = statement(LazyColumns);
        q.bindValue(0, key);
        try {
            Database::run(q);
            if (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    read.append(q.value(i));
            q.finish();
        } catch (const DbError& e) {
            // On a failed read the lengths stay in place. The error is recorded but not signalled.
            lastError_ = e.message();
            return values;
        }
        lazyRow_ = row;
        lazyValues_ = read;
    }
    int next = 0;
    for (int i = 0; i < values.size() && i < source_.lazy.size(); ++i)
        if (source_.lazy.at(i))
            values[i] = lazyValues_.value(next++, QVariant(QMetaType(QMetaType::QByteArray)));
    return values;
}

QSqlRecord TableWindowModel::record(int row) const
{
    const QVariantList v = values(row);
    if (v.isEmpty())
        return {};
    QSqlRecord r = source_.recordTemplate;
    for (int i = 0; i < v.size() && i < r.count(); ++i)
        r.setValue(i, v.at(i));
    return r;
}

QVariant TableWindowModel::rowKey(int row) const
{
    const Window* w = windowFor(row);
    if (!w || row - w->first >= w->keys.size())
        return {};
    return w->keys.at(row - w->first);
}

// Empty without a key. Otherwise it is the one-parameter condition that finds a single row for a
// write.
QString TableWindowModel::rowKeyCondition() const
{
    if (source_.keyColumn.isEmpty())
        return {};
    return source_.keyColumn + QStringLiteral(" = ") + source_.keyParameter;
}

int TableWindowModel::rowOfKey(const QVariant& key) const
{
    // A statement source has no key, so it always gives -1 here. That is why the table name is
    // used directly below.
    if (source_.keyColumn.isEmpty() || !key.isValid() || key.isNull())
        return -1;
    const QString from = db_.dialect().ident(source_.table);
    const QString where = source_.condition.isEmpty() ? QString()
                                                      : QStringLiteral("(") + source_.condition + QStringLiteral(") AND ");
    const QString match = source_.keyColumn + QStringLiteral(" = ") + source_.keyParameter;
    const auto number = [this](const QString& sql, const QVariant& bound) -> std::optional<qint64> {
        QSqlQuery q = prepared(sql);
        q.bindValue(0, bound);
        Database::run(q);
        std::optional<qint64> n;
        if (q.next())
            n = q.value(0).toLongLong();
        q.finish();
        return n;
    };
    if (source_.keyOrder) {
        // The first count proves the key is among the shown rows. The second counts the rows
        // before it: with keys 10, 20, 30, key 30 has 2 before it and is row 2.
        if (number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2%3").arg(from, where, match), key).value_or(0) == 0)
            return -1;
        const QString before = source_.keyColumn + QStringLiteral(" < ") + source_.keyParameter;
        return int(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2%3").arg(from, where, before), key).value_or(-1));
    }
    // A sorted source numbers its rows by the keys read once in its order; only when
    // those cannot be held does the database number them.
    if (sortKeys())
        return sortedPosition(key).value_or(-1);
    // The windows' own order: the order text, the key breaking ties.
    const QString order = source_.order.isEmpty() ? source_.keyColumn : source_.order + QStringLiteral(", ") + source_.keyColumn;
    const QString sql = QStringLiteral("SELECT kesto_row FROM (SELECT %1 AS kesto_key, ROW_NUMBER() OVER (ORDER BY %2) AS kesto_row "
                                       "FROM %3%4) numbered WHERE kesto_key = %5")
                            .arg(source_.keyColumn, order, from,
                                 source_.condition.isEmpty() ? QString() : QStringLiteral(" WHERE (") + source_.condition + QLatin1Char(')'),
                                 source_.keyParameter);
    const std::optional<qint64> n = number(sql, key);
    // ROW_NUMBER starts at 1 and model rows start at 0.
    return n ? int(*n - 1) : -1;
}

std::optional<int> TableWindowModel::sortedPosition(const QVariant& key) const
{
    qint64 wanted = 0;
    if (ctidKeys_) {
        const auto packed = packCtid(key.toString());
        if (!packed)
            return std::nullopt;
        wanted = *packed;
    } else {
        bool ok = false;
        wanted = key.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    // A linear search over the whole key list.
    const auto it = std::find(sortedKeys_.cbegin(), sortedKeys_.cend(), wanted);
    if (it == sortedKeys_.cend())
        return std::nullopt;
    return int(it - sortedKeys_.cbegin());
}

// For a sorted source this may read every key once.
bool TableWindowModel::canWalk() const
{
    if (!hasRowKeys())
        return false;
    return source_.keyOrder || sortKeys();
}

// place carries the last found row and its key. Row -1 means before the first row.
std::optional<int> TableWindowModel::nextMatch(RowPlace& place, const QString& match, const QVariantList& bindings) const
{
    if (!hasRowKeys())
        return std::nullopt;
    return source_.keyOrder ? nextMatchByKey(place, match, bindings) : nextMatchSorted(place, match, bindings);
}

// In key order: the next matching key after the place's, found by the index, then the
// rows passed on the way counted; both statements read only the rows between.
std::optional<int> TableWindowModel::nextMatchByKey(RowPlace& place, const QString& match,
                                                    const QVariantList& bindings) const
{
    // While the count is still pending, rows beyond rows_ may exist, so the walk goes on.
    if (place.row >= rows_ && countKnown())
        return std::nullopt;
    if (place.row >= 0 && !place.key.isValid()) {
        place.key = rowKey(place.row);
        if (!place.key.isValid())
            return std::nullopt;
    }
    const Source& s = source_;
    const QString from = fromText(s);
    const bool started = place.row >= 0;
    const QString after = started ? s.keyColumn + QStringLiteral(" > ") + s.keyParameter : QString();
    QStringList findTerms{QLatin1Char('(') + match + QLatin1Char(')')};
    if (started)
        findTerms << after;
    // The match's parameters are bound first, then the place's key.
    QSqlQuery& find = walkStatement(QStringLiteral("SELECT ") + s.keyColumn + QStringLiteral(" FROM ") + from
                              + whereText(s, findTerms.join(QStringLiteral(" AND "))) + QStringLiteral(" ORDER BY ")
                              + s.keyColumn + QStringLiteral(" LIMIT 1"));
    int bound = 0;
    for (const QVariant& v : bindings)
        find.bindValue(bound++, v);
    if (started)
        find.bindValue(bound++, place.key);
    Database::run(find);
    const QVariant key = find.next() ? find.value(0) : QVariant();
    find.finish();
    if (!key.isValid()) {
        // Nothing matches past the place, so it moves past the end.
        place.row = rows_;
        place.key = QVariant();
        return std::nullopt;
    }
    QStringList countTerms;
    if (started)
        countTerms << after;
    countTerms << s.keyColumn + QStringLiteral(" <= ") + s.keyParameter;
    QSqlQuery& passed = walkStatement(QStringLiteral("SELECT COUNT(*) FROM ") + from
                                + whereText(s, countTerms.join(QStringLiteral(" AND "))));
    bound = 0;
    if (started)
        passed.bindValue(bound++, place.key);
    passed.bindValue(bound, key);
    // From row 10 with key 57, if the next match has key 80 and four rows have keys in (57, 80],
    // the match is row 14.
    place.row += count(passed);
    place.key = key;
    return place.row;
}

// In another order: the keys of the next rows, read once in that order, in growing
// chunks; the database tests only the rows of each chunk.
std::optional<int> TableWindowModel::nextMatchSorted(RowPlace& place, const QString& match,
                                                     const QVariantList& bindings) const
{
    if (!sortKeys())
        return std::nullopt;
    constexpr int FirstChunk = 256;
    constexpr int MaxChunk = 8192;
    const Source& s = source_;
    const int total = int(sortedKeys_.size());
    int chunk = FirstChunk;
    // Chunks grow 256, 512, 1024 and so on up to 8192, starting just after place.row: rows 0–255,
    // then 256–767, then 768–1791.
    for (int first = std::max(0, place.row + 1); first < total; first += chunk, chunk = std::min(chunk * 2, MaxChunk)) {
        const int n = std::min(chunk, total - first);
        QStringList params;
        for (int i = 0; i < n; ++i)
            params << s.keyParameter;
        // The parameter count differs per chunk length, so each length is its own cached
        // statement.
        QSqlQuery& q = walkStatement(QStringLiteral("SELECT ") + s.keyColumn + QStringLiteral(" FROM ") + fromText(s)
                               + whereText(s, QLatin1Char('(') + match + QStringLiteral(") AND ") + s.keyColumn
                                                  + QStringLiteral(" IN (") + params.join(QLatin1Char(','))
                                                  + QLatin1Char(')')));
        int bound = 0;
        for (const QVariant& v : bindings)
            q.bindValue(bound++, v);
        for (int i = 0; i < n; ++i) {
            const qint64 key = sortedKeys_.at(std::size_t(first + i));
            q.bindValue(bound++, ctidKeys_ ? QVariant(unpackCtid(key)) : QVariant(key));
        }
        Database::run(q);
        std::vector<qint64> found;
        while (q.next())
            found.push_back(ctidKeys_ ? packCtid(q.value(0).toString()).value_or(-1) : q.value(0).toLongLong());
        q.finish();
        if (found.empty())
            continue;
        // The database returns matches in no set order. Sorting them allows a binary search while
        // the chunk is walked in display order, so the first match in that order wins.
        std::sort(found.begin(), found.end());
        for (int r = first; r < first + n; ++r) {
            const qint64 key = sortedKeys_.at(std::size_t(r));
            if (std::binary_search(found.cbegin(), found.cend(), key)) {
                place.row = r;
                place.key = ctidKeys_ ? QVariant(unpackCtid(key)) : QVariant(key);
                return r;
            }
        }
    }
    place.row = total;
    place.key = QVariant();
    return std::nullopt;
}

std::optional<int> TableWindowModel::firstMatch(const QString& match, const QVariantList& bindings) const
{
    if (!hasRowKeys())
        return std::nullopt;
    const QString order = effectiveOrder(source_);
    // Uses the windows' own order with the key breaking ties, so "first" is the first row as
    // shown.
    QSqlQuery q = prepared(QStringLiteral("SELECT ") + source_.keyColumn + QStringLiteral(" FROM ") + fromText(source_)
                           + whereText(source_, QLatin1Char('(') + match + QLatin1Char(')'))
                           + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order)
                           + QStringLiteral(" LIMIT 1"));
    int bound = 0;
    for (const QVariant& v : bindings)
        q.bindValue(bound++, v);
    Database::run(q);
    const QVariant key = q.next() ? q.value(0) : QVariant();
    q.finish();
    if (!key.isValid())
        return std::nullopt;
    // The key is turned into its row number, and a key that cannot be placed gives no row.
    const int row = rowOfKey(key);
    return row >= 0 ? std::optional<int>(row) : std::nullopt;
}

int TableWindowModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no item has children.
    return parent.isValid() ? 0 : rows_;
}

int TableWindowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(source_.names.size());
}

QVariant TableWindowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const FieldKind kind = columnKind(index.column());
    // Alignment is answered for any row without reading its window.
    if (role == Qt::TextAlignmentRole)
        return isNumeric(kind) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const Window* w = windowFor(index.row());
    const int offset = w ? index.row() - w->first : -1;
    if (!w || offset >= w->rows.size())
        return {};
    const QVariant& value = w->rows.at(offset).at(index.column());
    // A lazy column's window value is the byte length from length(...).
    if (source_.lazy.value(index.column())) {
        // The window holds the length only; the bytes are read for an edit.
        if (role == Qt::EditRole)
            return withLazyColumns(index.row(), w->rows.at(offset)).at(index.column());
        const bool filled = !value.isNull() && value.toLongLong() > 0;
        // A length above zero shows as the filled text, and a null or zero length as the empty
        // one.
        return displayText(filled ? QVariant(QByteArray(1, '\1')) : QVariant(), kind);
    }
    // Edit gives the stored value, and Display gives the formatted text.
    return role == Qt::EditRole ? value : QVariant(displayText(value, kind));
}

QVariant TableWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount()) {
        const QString alias = displayNames_.value(section);
        // An empty or missing display name falls back to the column's own name.
        return alias.isEmpty() ? source_.names.at(section) : alias;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace kesto
