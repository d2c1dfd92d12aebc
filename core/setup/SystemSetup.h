#pragma once

#include <QString>
#include <memory>

namespace kesto {

class Database;

// Connects to the system database the program-folder `sys.ini` names: the SQLite file
// of the data folder, or the server. Raises DbError when it cannot.
std::unique_ptr<Database> connectSystemDatabase();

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
