#pragma once

#include "core/importing/ImportWriter.h"

#include <QString>

namespace kesto {

class ConfigFile;
class Database;

struct FileImportOptions {
    QString encoding; // of a .csv or .dbf file; empty: guessed
    QString sheet;    // of a workbook; empty: the active one
};

// "--import FILE --table T": the file's columns matched by name onto the table's fields
// (ImportMappings::automatic), written with the rules of the first information system
// that lists the table, all rows or none. A workbook is read from its sheet `options.sheet`
// (empty: the active one); one whose first row is a lone title
// above the heading (as this program exports them) is read from its heading. Writes
// nothing else before the rows are in: a table without a field dictionary is imported
// by its columns and keeps having none. Raises Error for an unknown table, a file that
// cannot be read, no common column names or a value that does not fit.
ImportResult importFileIntoTable(Database& db, const ConfigFile& programIni, const ConfigFile& dataIni,
                                 const QString& path, const QString& table, const FileImportOptions& options = {});

} // namespace kesto
