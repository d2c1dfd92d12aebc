/*
 * Writes statistics results through a table-file writer picked by the path's suffix. open sets the
 * title and one text column per heading; rows are then added, and finish is called once all of
 * them are written.
 */
#include "core/statistics/ResultFile.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/exchange/TableFile.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kesto::ResultFile {

namespace {

std::unique_ptr<exchange::TableFileWriter> open(const QString& path, const QString& title, const QStringList& headers)
{
    exchange::TableLayout layout;
    layout.title = title;
    for (const QString& h : headers)
        layout.columns.append({h, exchange::CellKind::Text, 0});
    auto writer = exchange::openForSuffix(path, layout);
    if (!writer)
        throw Error(QStringLiteral("不能写入文件") + path);
    return writer;
}

} // namespace

void writeTable(const QString& path, const QString& title, const QStringList& headers, const QList<QStringList>& rows)
{
    auto writer = open(path, title, headers);
    for (const QStringList& row : rows) {
        QVariantList values;
        for (const QString& v : row)
            values << v;
        writer->addRow(values);
    }
    writer->finish();
}

qint64 writeQuery(Database& db, const QString& path, const QString& title, const QStringList& headers,
                  const QString& statement)
{
    auto writer = open(path, title, headers);
    QSqlQuery q = db.query(statement, true);
    // The number of cells per row follows the statement's result columns, not the number of
    // headings.
    const int columns = q.record().count();
    qint64 n = 0;
    while (q.next()) {
        QVariantList values;
        for (int i = 0; i < columns; ++i)
            values << q.value(i);
        writer->addRow(values);
        ++n;
    }
    writer->finish();
    // Returns the number of rows written.
    return n;
}

} // namespace kesto::ResultFile
