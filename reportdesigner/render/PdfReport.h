#pragma once

#include <QString>

namespace kesto {
class Database;
}

namespace kesto::report {

// The template a command line names: a path when it ends in ".prn" or holds a folder,
// else the report registered under that name for any table in the data folder's sys.ini.
// Empty when there is none.
QString findTemplate(const QString& nameOrPath, const QString& dataFolder);

// Renders the template over every row of its master table in the table's default order
// into one PDF; returns the number of pages. Raises kesto::Error (a missing table, no
// rows, a file that cannot be written); the PDF is then left as it was.
int writePdfReport(Database& db, const QString& templatePath, const QString& dataFolder, const QString& pdfPath);

} // namespace kesto::report
