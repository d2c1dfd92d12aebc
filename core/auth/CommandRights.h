#pragma once

#include <QString>
#include <QStringList>

namespace kesto {

class ConfigFile;
class Database;

// What an action started from the command line asks of its user: the same rights the
// windows ask for the same work.
enum class CommandNeed {
    Export,        // query and export rights, the table in a permitted system
    Import,        // entry and import rights, the table in a permitted system
    Report,        // query and print rights, every table of the report permitted
    Administrator, // backup, restore, the development platform
};

// Logs `user` on with `password` (one attempt, as the logon window's "确定") and checks
// `need` on `tables`. Empty when the action may go on; else why not, one line. A wrong
// name and a wrong password read the same, so the answer does not tell which users exist.
QString refuseCommand(Database& db, const ConfigFile& dataIni, const QString& user, const QString& password,
                      CommandNeed need, const QStringList& tables = {});

// The rights part alone, for the user already logged on (CurrentUser): a user logged
// on as their own database role.
QString refuseRights(Database& db, const ConfigFile& dataIni, CommandNeed need, const QStringList& tables = {});

} // namespace kesto
