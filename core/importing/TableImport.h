#pragma once

#include "core/importing/ImportWriter.h"

#include <QString>

namespace kesto {

class ConfigFile;
class Database;

// "--import FILE --table T": the file's columns matched by name onto the table's fields
// (ImportMappings::automatic), written with the rules of the first information system
// that lists the table, all rows or none. `sheet` names the worksheet of a workbook (empty:
// the active one). Raises Error for an unknown table, a file that cannot be read, no
// common column names or a value that does not fit.
ImportResult importFileIntoTable(Database& db, const ConfigFile& programIni, const ConfigFile& dataIni,
                                 const QString& path, const QString& table, const QString& sheet = {});

} // namespace kesto
