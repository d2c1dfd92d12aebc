/*
 * Mirrors the application's users and rights into PostgreSQL roles and grants. synchronize revokes
 * every table and sequence privilege from each user's role. It then grants read access on field
 * dictionaries to a shared users role, and read or write access on each user's permitted tables.
 * Finally it drops roles of users no longer stored, all inside one transaction. switchToRoles
 * first creates a role for every stored user, then empties the stored passwords and synchronizes.
 */
#include "core/workspace/ServerGrants.h"

#include "core/auth/PasswordHash.h"
#include "core/auth/ServerRoles.h"
#include "core/auth/UserRights.h"
#include "core/auth/UserStore.h"
#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "core/workspace/CatalogueMenu.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace kesto::ServerGrants {
namespace {

using ServerRoles::quoted;

// The schema's tables by folded name -> stored name: the catalogue's spelling may
// differ in letter case from what the server keeps.
QHash<QString, QString> schemaTables(Database& db)
{
    QHash<QString, QString> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"));
    while (q.next()) {
        const QString name = q.value(0).toString();
        out.insert(name.toCaseFolded(), name);
    }
    return out;
}

// The sequences that number a table's columns: drawn by every insert into it.
QStringList sequencesOf(Database& db, const QString& table)
{
    QSqlQuery q = db.prepare(QStringLiteral(
        "SELECT s.relname FROM pg_class s JOIN pg_depend d ON d.objid = s.oid AND d.deptype IN ('a', 'i') "
        "JOIN pg_class t ON t.oid = d.refobjid WHERE s.relkind = 'S' AND t.relname = ? "
        "AND t.relnamespace = current_schema()::regnamespace"));
    q.addBindValue(table);
    Database::run(q);
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

QStringList catalogueTables(const ConfigFile& dataIni)
{
    const IniDocument doc = dataIni.document();
    QStringList out;
    for (const QString& system : doc.keys(CatalogueSections::sysName()))
        out.append(doc.keys(sectionTable(system)));
    return out;
}

void grantTo(Database& db, const QString& role, const QString& table, bool write)
{
    db.exec(QStringLiteral("GRANT %1 ON %2 TO %3")
                .arg(write ? QStringLiteral("SELECT, INSERT, UPDATE, DELETE") : QStringLiteral("SELECT"),
                     quoted(table), quoted(role)));
    // Inserts draw from the table's sequences, so a writer needs USAGE and SELECT on each of them;
    // a reader needs neither.
    if (write)
        for (const QString& sequence : sequencesOf(db, table))
            db.exec(QStringLiteral("GRANT USAGE, SELECT ON SEQUENCE %1 TO %2").arg(quoted(sequence), quoted(role)));
}

} // namespace

void synchronize(Database& db, const ConfigFile& dataIni)
{
    // Without server roles in use there is nothing to mirror, and nothing is changed.
    if (!ServerRoles::inUse(db))
        return;
    const QString database = db.scalar(QStringLiteral("SELECT current_database()")).toString();
    const QString schema = quoted(db.scalar(QStringLiteral("SELECT current_schema()")).toString());
    Transaction t(db);
    const QHash<QString, QString> tables = schemaTables(db);
    // Every user reads the field dictionaries: how a table is laid out, never its rows.
    for (const QString& table : catalogueTables(dataIni))
        if (const QString dict = tables.value(FieldDictionary::dictionaryName(table).toCaseFolded()); !dict.isEmpty())
            db.exec(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(quoted(dict), quoted(ServerRoles::usersRole(database))));

    const QList<UserRow> users = UserStore::users(db);
    QSet<QString> present;
    for (const UserRow& user : users) {
        present.insert(user.user.toCaseFolded());
        ServerRoles::ensureRole(db, user.user);
        ServerRoles::setAdministrator(db, user.user, user.rights.type);
        const QString role = ServerRoles::roleFor(db, user.user);
        // Revoking everything first makes the result depend only on the current rights, so a right
        // removed since the last run leaves no grant behind.
        for (const char* kind : {"TABLES", "SEQUENCES"})
            db.exec(QStringLiteral("REVOKE ALL ON ALL %1 IN SCHEMA %2 FROM %3").arg(QLatin1String(kind), schema, quoted(role)));
        // Administrators get their access through setAdministrator. Users with neither query nor
        // entry right end with no table grant.
        if (user.rights.type || !(user.rights.query || user.rights.input))
            continue;
        // A CurrentUser is built so that server grants follow the same systems rule as the menus
        // through permittedTables.
        CurrentUser as;
        as.name = user.user;
        as.rights = user.rights;
        as.loggedOn = true;
        // Catalogue tables that the schema does not hold are skipped; write access follows the
        // entry right.
        for (const QString& table : permittedTables(dataIni, db, as))
            if (const QString stored = tables.value(table.toCaseFolded()); !stored.isEmpty())
                grantTo(db, role, stored, user.rights.input);
    }
    // Any recorded user not among the stored users, compared by folded name, loses their role.
    for (const QString& gone : ServerRoles::recordedUsers(db))
        if (!present.contains(gone.toCaseFolded()))
            ServerRoles::dropRole(db, gone);
    t.commit();
}

QStringList switchToRoles(Database& db, const ConfigFile& dataIni, const QString& administrator, const QString& password)
{
    Transaction t(db);
    ServerRoles::prepareDatabase(db);
    QStringList withoutPassword;
    for (const UserRow& user : UserStore::users(db)) {
        if (user.user.compare(administrator, Qt::CaseInsensitive) == 0) {
            ServerRoles::ensureRole(db, user.user, &password);
        } else if (!user.passHash.isEmpty() && !isPasswordHash(user.passHash)) {
            ServerRoles::ensureRole(db, user.user, &user.passHash);
        } else {
            ServerRoles::ensureRole(db, user.user);
            withoutPassword.append(user.user);
        }
    }
    // Runs only after every role exists; from here on the users table keeps no password for
    // anyone.
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ''").arg(db.dialect().ident(UserStore::Table), db.dialect().ident(QStringLiteral("FPass"))));
    synchronize(db, dataIni);
    t.commit();
    // The users whose roles have no password, for the caller to handle.
    return withoutPassword;
}

} // namespace kesto::ServerGrants
