#pragma once

#include <QString>

namespace kesto {

class Database;

// The copy of the program-folder `sys.ini` kept in the table `SysIni` (first row only).
namespace SysIniStore {

struct Result {
    bool ok = false;
    QString message; // shown with the caption below
    QString caption = QStringLiteral("警告  ");
};

// Loads the file's bytes into the first row (ID 1, FName "sys.ini").
Result save(Database& db, const QString& iniPath);
// Writes the stored bytes over the file, replacing it atomically.
Result restore(Database& db, const QString& iniPath);

} // namespace SysIniStore
} // namespace kesto
