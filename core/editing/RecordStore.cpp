/*
 * Carries out record writes for one table. update and remove first read the stored row by key with
 * a row lock and, through checkUnchanged, compare it with the values the caller read earlier;
 * insert skips that read. Each write then calls the hooks' beforeWrite, runs one statement whose
 * values are converted by bound() and passed as parameters, confirms that exactly one row was
 * touched, reads the row back and calls afterWrite before committing. The key column is looked up
 * on first use and cached in keyColumn_. lastRow_ keeps the row read back by the latest insert or
 * update.
 */
#include "core/editing/RecordStore.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/db/SingleStatement.h"
#include "core/editing/FieldValues.h"

#include <algorithm>
#include <map>

namespace kesto {

RecordStore::RecordStore(Database& db, QString table, TableFields fields)
    : db_(db), table_(std::move(table)), fields_(std::move(fields))
{
}

// An index outside the field list returns an empty type name from QList::value, as kindOf(name)
// does for an unknown name with -1. That empty name, or any type name fieldKindFromName does not
// recognise, falls back to String.
FieldKind RecordStore::kindOf(int field) const
{
    return fieldKindFromName(fields_.typeNames.value(field)).value_or(FieldKind::String);
}

QVariant RecordStore::bound(const QString& name, const QVariant& value) const
{
    // The field is looked up by name, so a map key that is not a column of this table fails before
    // any SQL is built.
    const int i = fields_.indexOf(name);
    if (i < 0)
        throw Error(QStringLiteral("表%1中没有字段%2").arg(table_, name));
    // A conversion Error is raised again with the field's alias in front, or with the name itself
    // when no alias is stored at that index.
    try {
        return FieldValues::storable(kindOf(i), value);
    } catch (const Error& e) {
        // Name the field: the user may have changed several at once.
        throw Error(fields_.aliases.value(i, name) + QStringLiteral(": ") + e.message());
    }
}

namespace {

const QString WriteAction = QStringLiteral("写入");
const QString DeleteAction = QStringLiteral("删除");

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two nulls match, and a null never matches a non-null. Otherwise values count as equal either
    // as QVariants or by their text, so an int 5 read earlier still matches a stored "5".
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b || a.toString() == b.toString();
}

// Byte arrays are left out of the change check, whether they come from the earlier read or from
// the stored row.
bool isBinary(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QByteArray;
}

} // namespace

const KeyColumn& RecordStore::keyColumn()
{
    // KeyColumn::of runs only on the first call; every later call returns the cached answer for
    // the rest of the store's life.
    if (!keyColumn_)
        keyColumn_ = KeyColumn::of(db_, table_);
    return *keyColumn_;
}

// Decides whether checkUnchanged compares values at all: it does for address keys and for
// conditions other than the one this table's key column builds.
bool RecordStore::isAddress(const RowKey& key)
{
    // A condition this table's own key does not make is not trusted to name one row
    // for good either.
    const KeyColumn& k = keyColumn();
    return k.isAddress || key.condition != k.condition();
}

QVariantMap RecordStore::readRow(const RowKey& key, bool lock)
{
    // key.condition takes key.value as its only parameter, at position 0.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(db_.dialect().ident(table_), key.condition);
    // The row stays as read until the write commits.
    if (lock)
        sql += db_.dialect().rowLockClause();
    QSqlQuery& q = statements_.prepared(db_, sql);
    q.bindValue(0, key.value);
    Database::run(q);
    QVariantMap row;
    // No matching row gives an empty map rather than an error, and the callers decide what that
    // means.
    if (!q.next())
        return row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i), q.value(i));
    // Remaining matches are drained only to count them. For example, three matching rows give more
    // = 2, and the message reports 3.
    int more = 0;
    while (q.next())
        ++more;
    // finish() releases the result set, so the reused statement does not keep an open result.
    q.finish();
    if (more > 0)
        throw Error(QStringLiteral("表%1中有%2条记录符合当前记录的键，不能确定是哪一条").arg(table_).arg(more + 1));
    return row;
}

QVariantMap RecordStore::read(const RowKey& key)
{
    // An invalid key returns an empty map without touching the database, the same result as a key
    // that matches no row.
    if (!key.isValid())
        return {};
    return readRow(key, false);
}

void RecordStore::checkUnchanged(const RowKey& key, const QVariantMap& stored, const QString& action)
{
    // An empty key.read skips the check.
    if (key.read.isEmpty() || !isAddress(key))
        return;
    for (auto it = key.read.cbegin(); it != key.read.cend(); ++it) {
        // Invalid read values, and columns missing from the stored row, are not compared.
        if (!it.value().isValid() || isBinary(it.value()) || !stored.contains(it.key()))
            continue;
        const QVariant& now = stored.value(it.key());
        if (isBinary(now))
            continue;
        // The first differing column raises Error naming the action; the remaining columns are not
        // looked at.
        if (!sameValue(it.value(), now))
            throw Error(QStringLiteral("表%1中的这条记录已被其他用户修改，未%2。请刷新后再试").arg(table_, action));
    }
}

QVariantMap RecordStore::rowToWrite(const RowKey& key, const QString& action)
{
    QVariantMap row = readRow(key, true);
    // A vanished row is reported before checkUnchanged runs, so a gone row and a changed row give
    // different messages.
    if (row.isEmpty())
        throw Error(QStringLiteral("表%1中已找不到这条记录，它可能已被其他用户修改或删除；未%2。请刷新后再试")
                        .arg(table_, action));
    checkUnchanged(key, row, action);
    return row;
}

RowKey RecordStore::returnedKey(const RowKey& given, QSqlQuery& q, const QString& action)
{
    RowKey key = given;
    int rows = 0;
    // Takes the first returned row's first column as the key value while counting every row
    // returned, and requires exactly one row.
    while (q.next()) {
        if (rows++ == 0)
            key.value = q.value(0);
    }
    q.finish();
    if (rows != 1)
        throw Error(QStringLiteral("表%1中有%2条记录符合当前记录的键，未%3").arg(table_).arg(rows).arg(action));
    // key.read is cleared so the returned key carries no earlier read values into a later
    // checkUnchanged.
    key.read.clear();
    return key;
}

RowKey RecordStore::insert(const QVariantMap& values, WriteHooks* hooks)
{
    Transaction t(db_);
    Write w;
    w.table = table_;
    w.kind = Write::Kind::Insert;
    w.after = values;
    if (hooks)
        hooks->beforeWrite(db_, w);

    const Dialect& d = db_.dialect();
    QStringList columns, marks;
    QVariantList binds;
    // Only fields that are both in fields_ and in w.after, as beforeWrite left it, are written, in
    // the order of fields_. Other map keys are dropped without an error.
    for (int i = 0; i < fields_.count(); ++i) {
        const QString& name = fields_.names.at(i);
        if (!w.after.contains(name))
            continue;
        binds << bound(name, w.after.value(name));
        columns << d.ident(name);
        marks << QStringLiteral("?");
    }
    QString sql;
    if (columns.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d.ident(table_));
    else
        sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                  .arg(d.ident(table_), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    const KeyColumn& k = keyColumn();
    // Without a valid key column the new row cannot be found again, so w.after is cleared and
    // w.key stays default-constructed.
    if (k.isValid())
        sql += QStringLiteral(" RETURNING ") + k.column;
    QSqlQuery& q = statements_.prepared(db_, sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    Database::run(q);
    if (k.isValid()) {
        w.key = returnedKey(k.key({}), q, WriteAction);
        if (hooks)
            hooks->afterStatement(db_, w);
        // The row is read back after afterStatement, so w.after and lastRow_ include any change
        // the hook made to the row itself.
        w.after = readRow(w.key, false);
    } else {
        w.after.clear();
    }
    if (hooks)
        hooks->afterWrite(db_, w);
    t.commit();
    lastRow_ = w.after;
    return w.key;
}

RowKey RecordStore::update(const RowKey& key, const QVariantMap& values, WriteHooks* hooks)
{
    // An invalid key is refused before any transaction opens.
    if (!key.isValid())
        throw Error(QStringLiteral("当前记录无法定位，不能写入"));
    Transaction t(db_);
    Write w;
    w.table = table_;
    w.kind = Write::Kind::Update;
    w.key = key;
    // w.key drops the earlier read values; the hooks and the return value use it only after the
    // stored row has been checked.
    w.key.read.clear();
    w.before = rowToWrite(key, WriteAction);
    w.after = values;
    if (hooks)
        hooks->beforeWrite(db_, w);

    const Dialect& d = db_.dialect();
    QStringList sets;
    QVariantList binds;
    for (int i = 0; i < fields_.count(); ++i) {
        const QString& name = fields_.names.at(i);
        if (!w.after.contains(name))
            continue;
        binds << bound(name, w.after.value(name));
        sets << d.ident(name) + QStringLiteral(" = ?");
    }
    // When values name no field, no UPDATE runs, but afterStatement and the read-back still
    // happen.
    if (!sets.isEmpty()) {
        // The key comes back as it is after the write: a ctid moves, and a declared key
        // may be among the fields written.
        const bool ownKey = key.condition == keyColumn().condition();
        QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(d.ident(table_), sets.join(QStringLiteral(", ")), key.condition);
        if (ownKey)
            sql += QStringLiteral(" RETURNING ") + keyColumn().column;
        QSqlQuery& q = statements_.prepared(db_, sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds.at(i));
        // The key's parameter follows the SET parameters. With two fields written, those bind at 0
        // and 1, and key.value binds at 2.
        q.bindValue(int(binds.size()), key.value);
        Database::run(q);
        if (ownKey) {
            w.key = returnedKey(w.key, q, WriteAction);
        } else if (const int n = q.numRowsAffected(); n != 1) {
            throw Error(QStringLiteral("表%1中有%2条记录符合当前记录的键，未%3").arg(table_).arg(n).arg(WriteAction));
        }
    }
    if (hooks)
        hooks->afterStatement(db_, w);
    w.after = readRow(w.key, false);
    if (hooks)
        hooks->afterWrite(db_, w);
    t.commit();
    lastRow_ = w.after;
    return w.key;
}

// Opens no Transaction of its own, calls no hooks, and does not compare against key.read. The
// expression is wrapped in parentheses and, for currency fields, passed through the dialect's
// currency form.
RowKey RecordStore::setComputed(const RowKey& key, const QString& field, const QString& expression)
{
    const Dialect& d = db_.dialect();
    QString value = QStringLiteral("(%1)").arg(expression);
    if (kindOf(field) == FieldKind::Currency)
        value = d.currencyValue(value);
    const bool ownKey = key.condition == keyColumn().condition();
    QString sql = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(d.ident(table_), d.ident(field), value, key.condition);
    if (ownKey)
        sql += QStringLiteral(" RETURNING ") + keyColumn().column;
    QSqlQuery& q = statements_.prepared(db_, sql);
    // key.value is the only parameter bound, at position 0.
    q.bindValue(0, key.value);
    Database::run(q);
    if (ownKey)
        return returnedKey(key, q, WriteAction);
    if (const int n = q.numRowsAffected(); n != 1)
        throw Error(QStringLiteral("表%1中有%2条记录符合当前记录的键，未%3").arg(table_).arg(n).arg(WriteAction));
    return key;
}

// Follows the same order as update: refuse an invalid key, lock and check the stored row, call
// beforeWrite, then run a DELETE that must remove exactly one row. afterWrite sees w.before and an
// empty w.after.
void RecordStore::remove(const RowKey& key, WriteHooks* hooks)
{
    if (!key.isValid())
        throw Error(QStringLiteral("当前记录无法定位，不能删除"));
    Transaction t(db_);
    Write w;
    w.table = table_;
    w.kind = Write::Kind::Delete;
    w.key = key;
    w.key.read.clear();
    w.before = rowToWrite(key, DeleteAction);
    if (hooks)
        hooks->beforeWrite(db_, w);
    QSqlQuery& q = statements_.prepared(db_, QStringLiteral("DELETE FROM %1 WHERE %2").arg(db_.dialect().ident(table_), key.condition));
    q.bindValue(0, key.value);
    Database::run(q);
    if (const int n = q.numRowsAffected(); n != 1)
        throw Error(QStringLiteral("表%1中有%2条记录符合当前记录的键，未%3").arg(table_).arg(n).arg(DeleteAction));
    if (hooks)
        hooks->afterWrite(db_, w);
    t.commit();
}

int RecordStore::removeMany(const QList<RowKey>& keys)
{
    Transaction t(db_);
    // One DELETE is prepared for each distinct key condition and reused for every key that shares
    // it. These statements are held in this local map, not in statements_.
    std::map<QString, QSqlQuery> statements; // by key condition
    for (const RowKey& key : keys) {
        if (!key.isValid())
            throw Error(QStringLiteral("当前记录无法定位，不能删除"));
        // The stored row is locked and checked only when the key carries read values and isAddress
        // holds.
        if (!key.read.isEmpty() && isAddress(key))
            rowToWrite(key, DeleteAction);
        auto it = statements.find(key.condition);
        if (it == statements.end())
            it = statements
                     .emplace(key.condition, db_.prepare(QStringLiteral("DELETE FROM %1 WHERE %2")
                                                             .arg(db_.dialect().ident(table_), key.condition)))
                     .first;
        QSqlQuery& q = it->second;
        q.bindValue(0, key.value);
        Database::run(q);
        // Zero rows is reported apart from several, as a row gone since it was read. Any error
        // leaves the loop before commit, with earlier deletes uncommitted.
        if (const int n = q.numRowsAffected(); n != 1)
            throw Error(n == 0 ? QStringLiteral("表%1中已找不到要删除的记录，它可能已被其他用户修改或删除；未删除。请刷新后再试")
                                     .arg(table_)
                               : QStringLiteral("表%1中有%2条记录符合当前记录的键，未删除").arg(table_).arg(n));
    }
    t.commit();
    // Reaching this line means every key removed exactly one row, so the count equals keys.size().
    return int(keys.size());
}

void RecordStore::removeAll()
{
    // Runs directly through db_, with no Transaction of this class, no hooks and no row checks.
    db_.exec(QStringLiteral("DELETE FROM ") + db_.dialect().ident(table_));
}

qint64 RecordStore::count()
{
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_.dialect().ident(table_)).toLongLong();
}

QVariantMap RecordStore::copiedValues(const QSqlRecord& record) const
{
    QVariantMap out;
    // Starts at index 1, so field 0 is left out; AutoInc fields and fields the record lacks are
    // skipped too. For example, fields id, name and qty with qty AutoInc yield only name.
    for (int i = 1; i < fields_.count(); ++i) {
        const QString& name = fields_.names.at(i);
        const int at = record.indexOf(name);
        if (at >= 0 && kindOf(i) != FieldKind::AutoInc)
            out.insert(name, record.value(at));
    }
    return out;
}

QStringList RecordStore::distinctValues(const QString& field, int limit)
{
    const Dialect& d = db_.dialect();
    const QString col = d.ident(field);
    QSqlQuery q = db_.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL LIMIT ?").arg(col, d.ident(table_)));
    // A negative limit is clamped to 0, which returns no rows.
    q.bindValue(0, std::max(0, limit));
    Database::run(q);
    QStringList out;
    while (q.next()) {
        const QString v = q.value(0).toString();
        // Non-null values whose text is empty are dropped after the fetch, so fewer than limit
        // entries can come back even when more distinct values exist.
        if (!q.value(0).isNull() && !v.isEmpty())
            out << v;
    }
    return out;
}

void RecordStore::runUserStatement(Database& db, const QString& sql)
{
    // Static: uses the given Database rather than a store's, and passes the text to
    // SingleStatement::run unchanged.
    SingleStatement::run(db, sql);
}

} // namespace kesto
