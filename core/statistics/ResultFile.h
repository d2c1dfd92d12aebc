#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {

class Database;

// Statistics results into a workbook (.xlsx) or a document (.docx), chosen by the file
// name's suffix: a title line, the heading and the rows. The file appears only when it is
// complete; a failure raises kesto::Error and leaves no half-written file.
namespace ResultFile {

// Rows already on screen (the general statistics grid, "数据统计表").
void writeTable(const QString& path, const QString& title, const QStringList& headers, const QList<QStringList>& rows);
// The rows of a statement, read forward once.
qint64 writeQuery(Database& db, const QString& path, const QString& title, const QStringList& headers,
                  const QString& statement);

} // namespace ResultFile
} // namespace kesto
