#pragma once

#include <QString>
#include <QStringList>

namespace kesto {

class ConfigFile;
class Database;

// What each user's database role may do, from the same rights and systems the windows
// go by: the query right reads the tables of the user's permitted systems, the entry
// right also writes them (and draws their serial numbers); administrators act as the
// owner group. Nothing happens on a system whose users share one login.
namespace ServerGrants {

// Brings every user's role and its grants in line with the users table, the grants
// table and the catalogue; roles of users who are gone are dropped. Safe to repeat.
void synchronize(Database& db, const ConfigFile& dataIni);

// Switches a system whose users share one login to a role per user. `administrator`
// (already logged on with `password`) gets that password on their role; a user whose
// clear password is still stored gets it; the users returned have none yet (set it in
// the users window or with --reset-password). The password hashes leave the users
// table: the server holds the passwords from now on.
QStringList switchToRoles(Database& db, const ConfigFile& dataIni, const QString& administrator, const QString& password);

} // namespace ServerGrants
} // namespace kesto
