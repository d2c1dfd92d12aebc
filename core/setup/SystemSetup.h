#pragma once

#include "core/db/Database.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kesto {

class Database;

// Connects to the system database the program-folder `sys.ini` names: the SQLite file
// of the data folder, or the server. Raises DbError when it cannot.
std::unique_ptr<Database> connectSystemDatabase();

// How the program reaches its system: one connection its users share, or (a server
// whose users log on as their own roles) the server's settings, to which the logon
// connects as the user.
struct SystemConnection {
    std::unique_ptr<Database> shared;
    std::optional<ConnectionSettings> perUser;
};
// Settings that ask for roles are followed without connecting; a shared connection
// that finds the system switched to roles is closed again.
SystemConnection connectSystem();

// The system after `--init`/`--demo` on a server: every user logs on as their own role
// from then on (`DBRoles` in sys.ini, the shared password no longer kept there). The
// users without a password are returned.
QStringList switchSystemToRoles(Database& db, const QString& administrator, const QString& password);

// Makes `folder` a system without users: its `sys.ini` (when none exists) and the system
// database with its system tables (tables already there are kept). The folder becomes
// the program folder of this process. The first start on an empty folder uses it; the
// logon then asks for the first administrator.
std::unique_ptr<Database> prepareSystem(const QString& folder);

// True when `folder` holds neither a `sys.ini` nor a system database file.
bool isEmptySystemFolder(const QString& folder);

// Makes a new, empty system in `folder`: its `sys.ini` (when none exists), the system
// database with its system tables, and the first administrator. The folder becomes
// the program folder of this process. Raises kesto::Error with a readable text.
std::unique_ptr<Database> initSystem(const QString& folder, const QString& adminName,
                                     const QString& adminPassword);

} // namespace kesto
