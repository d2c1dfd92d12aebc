/*
 * Manages the per-user database roles of a PostgreSQL system: names the roles, makes the owner and
 * users groups, hands the schema's tables to the owner group and keeps UserRoles, which maps each
 * user name to a role. prepareDatabase makes the groups and the UserRoles table that ensureRole
 * needs; ensureRole makes a user's role, joins it to the users group and records it, and later
 * calls find the role through roleFor. At logon the kesto_user() function reads UserRoles with its
 * owner's rights.
 */
#include "core/auth/ServerRoles.h"

#include "core/Error.h"
#include "core/auth/PasswordHash.h"
#include "core/db/Database.h"
#include "core/db/LongWrite.h"
#include "core/db/NativeHandles.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kesto::ServerRoles {
namespace {

// Gives the first `length` hex digits of the SHA-256 of the case-folded text, so names that differ
// only in case share a digest.
QString digest(const QString& text, int length)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toCaseFolded().toUtf8(), QCryptographicHash::Sha256).toHex().left(length));
}

bool readable(const QString& name, int maxLength)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9_]*$"));
    return name.size() <= maxLength && plain.match(name).hasMatch();
}

// Builds the prefix of every role of a database: 'Sales' gives 'sales', while a name with other
// characters or longer than 24 gives 'd' and 10 hex digits. A readable role is therefore at most
// 24+1+30 = 55 characters, within the server's 63-byte name limit.
QString base(const QString& database)
{
    const QString lower = database.toLower();
    return readable(lower, 24) ? lower : QStringLiteral("d") + digest(database, 10);
}

QString currentDatabase(Database& db)
{
    return db.scalar(QStringLiteral("SELECT current_database()")).toString();
}

QString schemaOf(Database& db)
{
    return db.scalar(QStringLiteral("SELECT current_schema()")).toString();
}

bool roleExists(Database& db, const QString& role)
{
    QSqlQuery q = db.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
    q.addBindValue(role);
    Database::run(q);
    return q.next();
}

bool memberOf(Database& db, const QString& role, const QString& group)
{
    QSqlQuery q = db.prepare(QStringLiteral("SELECT 1 FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member "
                                            "JOIN pg_roles g ON g.oid = m.roleid WHERE r.rolname = ? AND g.rolname = ?"));
    q.addBindValue(role);
    q.addBindValue(group);
    Database::run(q);
    return q.next();
}

void ensureGroup(Database& db, const QString& role)
{
    if (!roleExists(db, role))
        db.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoted(role)));
}

QString id(Database& db, const QString& name)
{
    return db.dialect().ident(name);
}

// Matches without regard to case; an empty string means the user has no recorded role.
QString recordedRole(Database& db, const QString& user)
{
    QSqlQuery q = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE lower(%3) = lower(?)")
                                 .arg(id(db, QStringLiteral("FRole")), id(db, Table), id(db, QStringLiteral("FUser"))));
    q.addBindValue(user);
    Database::run(q);
    return q.next() ? q.value(0).toString() : QString();
}

// Deleting before inserting keeps one row per user name, whatever its case.
void record(Database& db, const QString& user, const QString& role)
{
    QSqlQuery del = db.prepare(QStringLiteral("DELETE FROM %1 WHERE lower(%2) = lower(?)")
                                   .arg(id(db, Table), id(db, QStringLiteral("FUser"))));
    del.addBindValue(user);
    Database::run(del);
    db.insertRow(Table, {QStringLiteral("FUser"), QStringLiteral("FRole")}, {user, role});
}

// The verifier is made on the client from the folded password, so the clear text never appears in
// the statement; an empty verifier means it could not be made.
void applyPassword(Database& db, const QString& role, const QString& password)
{
    const QString verifier = postgresPasswordVerifier(db.connection(), role, foldedPassword(password));
    if (verifier.isEmpty())
        throw Error(QStringLiteral("不能为用户的数据库角色设置密码"));
    db.exec(QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(quoted(role), db.dialect().stringLiteral(verifier)));
}

void createTable(Database& db)
{
    if (db.tableExists(Table))
        return;
    db.exec(QStringLiteral("CREATE TABLE %1 (%2 Varchar(255), %3 Varchar(63))")
                .arg(id(db, Table), id(db, QStringLiteral("FUser")), id(db, QStringLiteral("FRole"))));
}

} // namespace

// Names are written quoted, always: the server keeps them as spelled.
QString quoted(const QString& name)
{
    // Inner double quotes are doubled, so a"b becomes "a""b".
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString roleOf(const QString& database, const QString& user)
{
    // Surrounding spaces are dropped first. With database 'Sales', user 'Anna' gives 'sales_anna',
    // and 'Anna Lee' (it has a space) gives 'sales#' and 16 hex digits; either way, letter case
    // does not change the role.
    const QString lower = user.trimmed().toLower();
    return base(database) + (readable(lower, 30) ? QStringLiteral("_") + lower : QStringLiteral("#") + digest(user.trimmed(), 16));
}

QString ownerRole(const QString& database)
{
    return base(database) + QStringLiteral("$owner");
}

QString usersRole(const QString& database)
{
    return base(database) + QStringLiteral("$users");
}

QString roleFor(Database& db, const QString& user)
{
    const QString recorded = recordedRole(db, user);
    return recorded.isEmpty() ? roleOf(currentDatabase(db), user) : recorded;
}

bool inUse(Database& db)
{
    return db.kind() == DbKind::PostgreSQL && db.tableExists(Table);
}

void prepareDatabase(Database& db)
{
    if (db.kind() != DbKind::PostgreSQL)
        throw Error(QStringLiteral("只有数据库服务器上的系统才能让每个用户以自己的数据库角色登录"));
    const QString database = currentDatabase(db);
    const QString owner = quoted(ownerRole(database));
    const QString users = quoted(usersRole(database));
    const QString schema = quoted(schemaOf(db));
    Transaction t(db);
    ensureGroup(db, ownerRole(database));
    ensureGroup(db, usersRole(database));
    // Administrators act as the owner group, so it is the group that makes and changes
    // the users' roles.
    db.exec(QStringLiteral("ALTER ROLE %1 CREATEROLE").arg(owner));
    // The login doing this hands its tables to the owner group, which it must be able
    // to act as.
    const QString login = db.scalar(QStringLiteral("SELECT current_user")).toString();
    // PostgreSQL lets a role hand a table to another role only when it is a member of that role,
    // so the ALTER TABLE ... OWNER statements below need this grant.
    if (!memberOf(db, login, ownerRole(database)))
        db.exec(QStringLiteral("GRANT %1 TO %2").arg(owner, quoted(login)));
    db.exec(QStringLiteral("GRANT USAGE, CREATE ON SCHEMA %1 TO %2").arg(schema, owner));
    db.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, users));
    // PUBLIC loses CREATE on the schema, while the owner group keeps it through the grant above.
    db.exec(QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM PUBLIC").arg(schema));
    // The role and holder tables are made before the listing below, so they are handed to the
    // owner group too.
    createTable(db);
    LongWrites::ensureHolderTable(db);

    QSqlQuery tables = db.query(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"));
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    for (const QString& table : names) {
        db.exec(QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(quoted(table), owner));
        db.exec(QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(quoted(table)));
    }

    const QString fUser = id(db, QStringLiteral("FUser"));
    // SECURITY DEFINER runs the function with its owner's rights, so a user's session can read
    // UserRoles, which no grant here gives to the users group; the fixed search_path keeps the
    // function from resolving names in another schema.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1.%2() RETURNS text LANGUAGE sql STABLE SECURITY DEFINER "
                           "SET search_path = %1 AS $f$ SELECT %3 FROM %4 WHERE %5 = session_user $f$")
                .arg(schema, SessionUserFunction, fUser, id(db, Table), id(db, QStringLiteral("FRole"))));
    db.exec(QStringLiteral("ALTER FUNCTION %1.%2() OWNER TO %3").arg(schema, SessionUserFunction, owner));
    db.exec(QStringLiteral("REVOKE ALL ON FUNCTION %1.%2() FROM PUBLIC").arg(schema, SessionUserFunction));
    db.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION %1.%2() TO %3").arg(schema, SessionUserFunction, users));

    // Each user sees their own row of the users and grants tables, never a password.
    for (const QString& table : {UserStore::Table, QStringLiteral("SysQx")}) {
        const QString t = id(db, table);
        db.exec(QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(t));
        // The policy is dropped before it is made, so the function can run again on a database
        // that is already prepared.
        db.exec(QStringLiteral("DROP POLICY IF EXISTS kesto_own ON %1").arg(t));
        // A table's owner is exempt from its row-level policies, so the owner group still sees
        // every row.
        db.exec(QStringLiteral("CREATE POLICY kesto_own ON %1 FOR SELECT TO %2 USING (lower(%3) = lower(%4.%5()))")
                    .arg(t, users, fUser, schema, SessionUserFunction));
    }
    QStringList visible;
    // Every column of the users table except FPass, matched without regard to case, is granted by
    // name.
    for (const ColumnInfo& c : db.columns(UserStore::Table))
        if (c.name.compare(QLatin1String("FPass"), Qt::CaseInsensitive) != 0)
            visible.append(quoted(c.name));
    db.exec(QStringLiteral("GRANT SELECT (%1) ON %2 TO %3").arg(visible.join(QLatin1Char(',')), id(db, UserStore::Table), users));
    // A long writer's note is read by everyone who waits for it.
    db.exec(QStringLiteral("GRANT SELECT, INSERT, DELETE ON kesto_holders TO %1").arg(users));
    // Catalogue tables that a system may lack are granted only where they exist.
    for (const QString& table : {QStringLiteral("SysQx"), QStringLiteral("SQLMemo"), QStringLiteral("Special")})
        if (db.tableExists(table))
            db.exec(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(id(db, table), users));
    t.commit();
}

void ensureRole(Database& db, const QString& user, const QString* password)
{
    const QString database = currentDatabase(db);
    const QString recorded = recordedRole(db, user);
    const QString role = recorded.isEmpty() ? roleOf(database, user) : recorded;
    Transaction t(db);
    if (roleExists(db, role))
        db.exec(QStringLiteral("ALTER ROLE %1 LOGIN").arg(quoted(role)));
    else
        db.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(quoted(role)));
    if (!memberOf(db, role, usersRole(database)))
        db.exec(QStringLiteral("GRANT %1 TO %2").arg(quoted(usersRole(database)), quoted(role)));
    // A derived role is recorded on first use, since recorded is then empty.
    if (recorded != role)
        record(db, user, role);
    if (password)
        applyPassword(db, role, *password);
    t.commit();
}

void setPassword(Database& db, const QString& user, const QString& password)
{
    applyPassword(db, roleFor(db, user), password);
}

void renameRole(Database& db, const QString& from, const QString& to)
{
    const QString role = roleFor(db, from);
    const QString wanted = roleOf(currentDatabase(db), to);
    // The role is renamed only when the new name differs, the old role exists and the new name is
    // free; otherwise the user keeps the old role under the new user name.
    Transaction t(db);
    // The password stays: the server keeps SCRAM verifiers across a rename.
    if (wanted != role && roleExists(db, role) && !roleExists(db, wanted)) {
        db.exec(QStringLiteral("ALTER ROLE %1 RENAME TO %2").arg(quoted(role), quoted(wanted)));
        record(db, to, wanted);
    } else {
        record(db, to, role);
    }
    t.commit();
}

void dropRole(Database& db, const QString& user)
{
    const QString role = roleFor(db, user);
    Transaction t(db);
    if (roleExists(db, role)) {
        const QString schema = quoted(schemaOf(db));
        // PostgreSQL refuses to drop a role that still holds privileges, so its grants on the
        // schema's tables and sequences are revoked first.
        for (const char* kind : {"TABLES", "SEQUENCES"})
            db.exec(QStringLiteral("REVOKE ALL ON ALL %1 IN SCHEMA %2 FROM %3").arg(QLatin1String(kind), schema, quoted(role)));
        db.exec(QStringLiteral("DROP ROLE %1").arg(quoted(role)));
    }
    // The record is deleted even when the role was already gone.
    QSqlQuery del = db.prepare(QStringLiteral("DELETE FROM %1 WHERE lower(%2) = lower(?)")
                                   .arg(id(db, Table), id(db, QStringLiteral("FUser"))));
    del.addBindValue(user);
    Database::run(del);
    t.commit();
}

void setAdministrator(Database& db, const QString& user, bool administrator)
{
    const QString database = currentDatabase(db);
    const QString name = roleFor(db, user);
    const QString role = quoted(name);
    const QString owner = quoted(ownerRole(database));
    if (administrator) {
        if (!memberOf(db, name, ownerRole(database)))
            db.exec(QStringLiteral("GRANT %1 TO %2").arg(owner, role));
        // Each session of the role then starts acting as the owner group, so whatever it creates
        // belongs to the group; the setting takes the group's name as an unquoted string.
        db.exec(QStringLiteral("ALTER ROLE %1 SET role = %2").arg(role, db.dialect().stringLiteral(ownerRole(database))));
    } else {
        if (memberOf(db, name, ownerRole(database)))
            db.exec(QStringLiteral("REVOKE %1 FROM %2").arg(owner, role));
        db.exec(QStringLiteral("ALTER ROLE %1 RESET role").arg(role));
    }
}

QStringList recordedUsers(Database& db)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2").arg(id(db, QStringLiteral("FUser")), id(db, Table)));
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

std::optional<UserRow> sessionUser(Database& db)
{
    // The text of the function call goes to UserStore::rowOf, so the user is whichever one the
    // server names for the session's role.
    return UserStore::rowOf(db, SessionUserFunction + QStringLiteral("()"));
}

} // namespace kesto::ServerRoles
