/*
 * Keeps the users table, each row holding a name, a password hash, eleven right flags and an
 * integer ordering key that identifies the row for update and delete. Listing calls ensureOrderKey
 * first, so an older table gains the key before it is read. addUser, updateUser and deleteUser
 * each run in one Transaction. Each keeps system grants in step with the row and, when server
 * roles are in use, the database role as well. Name clashes are found by a case-insensitive
 * comparison over all users in C++.
 */
#include "core/auth/UserStore.h"

#include "core/Error.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/ServerRoles.h"
#include "core/auth/SystemGrants.h"
#include "core/db/Database.h"
#include "core/db/RowKey.h"

#include <QSqlQuery>

namespace kesto::UserStore {
namespace {

// Column order is part of the format: FUser, FPass, then the rights by position.
const char* const rightColumns[] = {"FInput", "FQuery", "FLoad", "FDerive", "FStat", "FPrint",
                                    "FCopy", "FReturn", "FForm", "FType", "Sys"};

// Index i matches rightColumns[i]: the first ten are the function rights and index 10 is Sys,
// which is why updateUser loops only to 10.
bool* rightSlot(UserRights& r, int i)
{
    bool* fields[] = {&r.input, &r.query, &r.load, &r.derive, &r.stat, &r.print,
                     &r.copy, &r.ret, &r.form, &r.type, &r.sys};
    return fields[i];
}

QString id(Database& db, const char* name)
{
    return db.dialect().ident(QLatin1String(name));
}

bool hasOrderKey(Database& db)
{
    // Compared ignoring case, so a column reported as "forder" counts.
    for (const ColumnInfo& c : db.columns(Table))
        if (c.name.compare(OrderColumn, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString nameOf(Database& db, int order)
{
    const Dialect& d = db.dialect();
    QSqlQuery q = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                                 .arg(id(db, "FUser"), d.ident(Table), d.ident(OrderColumn)));
    q.addBindValue(order);
    Database::run(q);
    // This throw is how updateUser and deleteUser refuse a key no row holds any more.
    if (!q.next())
        throw Error(QStringLiteral("该用户已不存在！  "));
    return q.value(0).toString();
}

void refuseTakenName(Database& db, const QString& name, int except)
{
    if (nameTaken(db, name, except))
        throw Error(QStringLiteral("用户名称已存在！  "));
}

} // namespace

void ensureOrderKey(Database& db)
{
    if (!db.tableExists(Table) || hasOrderKey(db))
        return;
    const Dialect& d = db.dialect();
    Transaction t(db);
    // The column is added empty and numbered below in the same transaction.
    db.exec(QStringLiteral("ALTER TABLE %1 ADD %2 Integer").arg(d.ident(Table), d.ident(OrderColumn)));
    // Numbered in the rows' stored order, which is what "the first user" meant so far.
    const KeyColumn key = KeyColumn::of(db, Table);
    QSqlQuery rows = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key.column, d.ident(Table)));
    QVariantList keys;
    while (rows.next())
        keys.append(rows.value(0));
    QSqlQuery set = db.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE ").arg(d.ident(Table), d.ident(OrderColumn))
                               + key.condition());
    // keys[i] gets i + 1, so three rows become 1, 2 and 3, and the first keeps the smallest key.
    for (int i = 0; i < keys.size(); ++i) {
        set.addBindValue(i + 1);
        set.addBindValue(keys[i]);
        Database::run(set);
    }
    t.commit();
}

bool hasUsers(Database& db)
{
    // Unlike users(), this does not call ensureOrderKey.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db.dialect().ident(Table)).toInt() > 0;
}

QList<UserRow> users(Database& db)
{
    ensureOrderKey(db);
    const Dialect& d = db.dialect();
    QStringList cols = {id(db, "FUser"), id(db, "FPass")};
    for (const char* c : rightColumns)
        cols.append(d.ident(QLatin1String(c)));
    cols.append(d.ident(OrderColumn));
    // Value indexes: 0 FUser, 1 FPass, 2 to 12 the eleven rights, 13 FOrder; the reads below
    // depend on this order.
    QSqlQuery q = db.query(QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                           + d.ident(Table) + QStringLiteral(" ORDER BY ") + d.ident(OrderColumn));
    QList<UserRow> out;
    while (q.next()) {
        UserRow row;
        row.user = q.value(0).toString();
        row.passHash = q.value(1).toString();
        for (int i = 0; i < 11; ++i)
            *rightSlot(row.rights, i) = q.value(2 + i).toBool();
        row.order = q.value(13).toInt();
        out.append(row);
    }
    return out;
}

std::optional<UserRow> rowOf(Database& db, const QString& userExpression)
{
    const Dialect& d = db.dialect();
    QStringList cols = {id(db, "FUser")};
    for (const char* c : rightColumns)
        cols.append(d.ident(QLatin1String(c)));
    cols.append(d.ident(OrderColumn));
    // userExpression goes into the SQL text as given, so the caller must pass a complete
    // expression such as a dialect string literal. Indexes are 0 for the user, 1 to 11 for rights
    // and 12 for the key. passHash stays empty. Only the first match is returned.
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE lower(%3) = lower(%4)")
                               .arg(cols.join(QLatin1Char(',')), d.ident(Table), id(db, "FUser"), userExpression));
    if (!q.next())
        return std::nullopt;
    UserRow row;
    row.user = q.value(0).toString();
    for (int i = 0; i < 11; ++i)
        *rightSlot(row.rights, i) = q.value(1 + i).toBool();
    row.order = q.value(12).toInt();
    return row;
}

bool nameTaken(Database& db, const QString& name, int except)
{
    // Example: with stored "Ann" at key 3, nameTaken(db, "ann", 3) is false and nameTaken(db,
    // "ann") is true.
    for (const UserRow& row : users(db))
        if (row.order != except && row.user.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int addUser(Database& db, const QString& name, const QString& password, const UserRights& rights)
{
    Transaction t(db);
    // Checked inside the transaction, before the new key is read.
    refuseTakenName(db, name, 0);
    const Dialect& d = db.dialect();
    // COALESCE gives the first user of an empty table key 1.
    const int order =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(%1),0) FROM %2").arg(d.ident(OrderColumn), d.ident(Table)))
            .toInt()
        + 1;
    QStringList columns = {QStringLiteral("FUser"), QStringLiteral("FPass")};
    const bool roles = ServerRoles::inUse(db);
    // With roles the server keeps the password; the table keeps no hash of it.
    QVariantList values = {name, roles ? QString() : hashPassword(password)};
    UserRights r = rights;
    // All eleven flags, Sys included, come from `rights`.
    for (int i = 0; i < 11; ++i) {
        columns.append(QLatin1String(rightColumns[i]));
        values.append(*rightSlot(r, i));
    }
    columns.append(OrderColumn);
    values.append(order);
    db.insertRow(Table, columns, values);
    if (roles) {
        // The role is made after the row is inserted, with the clear password and the
        // administrator flag taken from rights.type.
        ServerRoles::ensureRole(db, name, &password);
        ServerRoles::setAdministrator(db, name, rights.type);
    }
    t.commit();
    return order;
}

void updateUser(Database& db, int order, const QString& name, const QString& password, const UserRights& rights)
{
    Transaction t(db);
    // Read before any change: it detects a rename and throws if the user is gone.
    const QString old = nameOf(db, order);
    refuseTakenName(db, name, order);
    const Dialect& d = db.dialect();
    QStringList sets = {id(db, "FUser") + QStringLiteral("=?")};
    QVariantList values = {name};
    UserRights r = rights;
    for (int i = 0; i < 10; ++i) {
        sets.append(d.ident(QLatin1String(rightColumns[i])) + QStringLiteral("=?"));
        values.append(*rightSlot(r, i));
    }
    const bool roles = ServerRoles::inUse(db);
    // An empty password box keeps the stored hash.
    if (!password.isEmpty() && !roles) {
        sets.append(id(db, "FPass") + QStringLiteral("=?"));
        values.append(hashPassword(password));
    }
    QSqlQuery q = db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                                 .arg(d.ident(Table), sets.join(QLatin1Char(',')), d.ident(OrderColumn)));
    for (const QVariant& v : values)
        q.addBindValue(v);
    // The key binds last, matching the WHERE placeholder after the SET values.
    q.addBindValue(order);
    Database::run(q);
    // The comparison is exact, so a case-only change such as "ann" to "Ann" renames the grants
    // too.
    if (old != name)
        SystemGrants::rename(db, old, name);
    if (roles) {
        if (old != name)
            ServerRoles::renameRole(db, old, name);
        if (!password.isEmpty())
            ServerRoles::setPassword(db, name, password);
        ServerRoles::setAdministrator(db, name, rights.type);
    }
    t.commit();
}

void deleteUser(Database& db, int order)
{
    Transaction t(db);
    const QString name = nameOf(db, order);
    // Grants are removed by the name read from the row, before the row itself goes.
    SystemGrants::removeAll(db, name);
    if (ServerRoles::inUse(db))
        ServerRoles::dropRole(db, name);
    QSqlQuery q = db.prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(db.dialect().ident(Table), db.dialect().ident(OrderColumn)));
    q.addBindValue(order);
    Database::run(q);
    t.commit();
}

bool hasAdministrator(Database& db)
{
    for (const UserRow& row : users(db))
        if (row.rights.type)
            return true;
    return false;
}

namespace {

// Returns the rows affected. With stored, the extra FPass condition makes it 0 when the row no
// longer holds that value.
int updatePassword(Database& db, const QString& name, const QString& password, const QString* stored)
{
    const Dialect& d = db.dialect();
    QString sql = QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?")
                      .arg(d.ident(Table), d.ident(QStringLiteral("FPass")), d.ident(QStringLiteral("FUser")));
    if (stored)
        sql += QStringLiteral(" AND %1=?").arg(d.ident(QStringLiteral("FPass")));
    QSqlQuery q = db.prepare(sql);
    q.addBindValue(hashPassword(password));
    q.addBindValue(name);
    if (stored)
        q.addBindValue(*stored);
    Database::run(q);
    return q.numRowsAffected();
}

} // namespace

int setPassword(Database& db, const QString& name, const QString& password)
{
    if (!ServerRoles::inUse(db))
        return updatePassword(db, name, password, nullptr);
    const std::optional<UserRow> row = rowOf(db, db.dialect().stringLiteral(name));
    // rowOf ignores case, so this also requires the stored name to equal name exactly, as the
    // header promises.
    if (!row || row->user != name)
        return 0;
    ServerRoles::ensureRole(db, name, &password);
    return 1;
}

void replaceClearPassword(Database& db, const QString& name, const QString& stored, const QString& password)
{
    updatePassword(db, name, password, &stored);
}

int hashClearPasswords(Database& db)
{
    int replaced = 0;
    for (const UserRow& row : users(db)) {
        // An empty value admits nobody (the logon refuses an empty password): nothing to hide.
        if (row.passHash.isEmpty() || isPasswordHash(row.passHash))
            continue;
        // The stored clear text is both the password hashed and the guard value, so a row changed
        // since it was read is skipped.
        replaced += updatePassword(db, row.user, row.passHash, &row.passHash);
    }
    return replaced;
}

} // namespace kesto::UserStore
