#pragma once

#include "core/config/ConfigFile.h"
#include "core/db/DataType.h"
#include "core/exchange/TableFile.h"

#include <QList>
#include <QString>

namespace kesto {
class Database;
}

namespace kesto::exchange {

// One exported column: where its values are read, the heading it gets, its kind.
struct ExportField {
    QString column;
    QString title;
    FieldKind kind = FieldKind::String;
    int position = -1; // with ExportSource::select: the column's place in its result
};

// The rows to export: a table's columns, filtered and sorted as the query system holds
// them (`condition` and `order` are statement text the query system built; empty: all
// rows in stored order). A query over several tables gives its whole SELECT in `select`
// instead, in the order it shows its rows; its fields then name result columns by
// position (a join may name two columns alike).
struct ExportSource {
    QString table;
    QList<ExportField> fields;
    QString condition;
    QString order;
    QString select{}; // {} keeps brace initialisers that end at `order` free of warnings
};

struct ExportOptions {
    bool serial = true; // a first column "序号" counting the rows from 1
    DocumentForm form = DocumentForm::Table;
    bool exactCsv{}; // CSV text exactly as stored (see TableLayout)
};

// Writes the rows to `path` in the format its suffix names (.xlsx, .docx, .csv), reading
// them forward in one pass. Workbooks and the text form of a document carry the title
// "数据表" above the heading; the table form and CSV do not. Returns the number of rows;
// raises kesto::Error (DbError for the database), leaving no file behind. `cutCells`
// receives the number of texts cut to what a workbook cell holds.
qint64 exportRows(Database& db, const ExportSource& source, const QString& path,
                  const ExportOptions& options = {}, qint64* cutCells = nullptr);

// The SELECT the export reads.
QString exportStatement(const Database& db, const ExportSource& source);

// The whole table in its default order (`[OrderField]` of the data-folder file), every
// column the dictionary lists, titled by its display name.
ExportSource wholeTable(Database& db, ConfigFile dataIni, const QString& table);

// `[SetDerive]` in the program-folder file: the zero-based positions of the ticked
// entries, kept for every table alike.
QList<int> storedTicks(const ConfigFile& programIni);
void storeTicks(ConfigFile programIni, const QList<int>& positions);

} // namespace kesto::exchange
