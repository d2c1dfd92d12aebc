#pragma once

#include "core/auth/UserStore.h"

#include <QString>
#include <optional>

namespace kesto {

class Database;

// On the server kind a system may have each user log on as a database role of their
// own. The server then checks the password (no client reads another user's hash) and
// holds every session to what the user's rights grant, the user's own psql session
// included. An owner group holds every table; administrators work as it. A users group
// reads the catalogue tables; each user reads only their own row of the users and
// grants tables, and never the password column.
namespace ServerRoles {

// User name -> role name, so a renamed user keeps their role.
inline const QString Table = QStringLiteral("UserRoles");
// The SQL function that names the user of the session's role.
inline const QString SessionUserFunction = QStringLiteral("kesto_user");

// Role names are shared by every database of the server, so they start with the
// database's name. Lower-case letters, digits and '_' stay readable; any other name
// becomes a digest after a '#', which no readable name holds. Groups end in '$owner'
// and '$users', which no user's role does.
QString roleOf(const QString& database, const QString& user);
// A role, table or sequence name as the server keeps it, quoted for a statement.
QString quoted(const QString& name);
QString ownerRole(const QString& database);
QString usersRole(const QString& database);

// The role a user of this database has: the recorded one (a rename keeps it), else
// the derived name.
QString roleFor(Database& db, const QString& user);

// Whether the system's users log on as their own roles (the role table is there).
bool inUse(Database& db);

// The groups, the role table, the function naming the session's user, every table of
// the schema given to the owner group, the password column hidden and other users'
// rows of the users and grants tables out of sight. Needs a login that may make roles
// and owns the tables (or a superuser). Nothing about single users; safe to repeat.
void prepareDatabase(Database& db);

// The role of `user`, made when missing and recorded, a member of the users group.
// With a password, the role's password becomes it (sent as a SCRAM verifier).
void ensureRole(Database& db, const QString& user, const QString* password = nullptr);
void setPassword(Database& db, const QString& user, const QString& password);
void renameRole(Database& db, const QString& from, const QString& to);
void dropRole(Database& db, const QString& user);
// Administrators work as the owner group (what they make belongs to it) and may make
// roles for the users window; everyone else neither.
void setAdministrator(Database& db, const QString& user, bool administrator);
// The users whose roles are recorded.
QStringList recordedUsers(Database& db);

// The row of the user the session's role belongs to, without the password; nullopt
// when the role is no user's of this system.
std::optional<UserRow> sessionUser(Database& db);

} // namespace ServerRoles
} // namespace kesto
