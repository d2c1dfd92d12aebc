/*
 * Exports a table's rows, or the result of a caller's SELECT, to a workbook, document or CSV file,
 * and keeps ticked export positions in the program-folder file. exportStatement builds the query,
 * or passes the caller's one through. exportRows lays out the columns from the fields and streams
 * the rows into the writer that openForSuffix picks for the path. Rows come as raw cells from
 * StoredRows when it opens for the statement, otherwise as QVariant values from an ordinary query;
 * both paths give the writer the same columns. wholeTable builds a source covering a complete
 * table.
 */
#include "core/exchange/TableExport.h"
#include "core/exchange/StoredRows.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/db/OrderClause.h"
#include "core/metadata/FieldDictionary.h"

#include <QSqlQuery>
#include <optional>

namespace kesto::exchange {

namespace {

// The section name shared by storedTicks and storeTicks.
const QString SetDerive = QStringLiteral("SetDerive");

} // namespace

QString exportStatement(const Database& db, const ExportSource& source)
{
    // A caller's SELECT is used as it is; its fields then supply only titles, kinds and positions.
    if (!source.select.isEmpty())
        return source.select;
    const Dialect& d = db.dialect();
    QStringList columns;
    for (const ExportField& f : source.fields) {
        const QString column = d.ident(f.column);
        // The server's driver would make a local date-time of a timestamp, which loses
        // the hour a clock change skips; its text is read without a zone.
        const bool stamp = f.kind == FieldKind::Date || f.kind == FieldKind::DateTime;
        columns << (stamp ? d.zonelessTimestamp(column) : column);
    }
    // Columns follow source.fields in order, which is why exportRows can read field i at result
    // column i.
    QString sql = QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                  + d.ident(source.table);
    if (!source.condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + source.condition;
    if (!source.order.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + source.order;
    return sql;
}

qint64 exportRows(Database& db, const ExportSource& source, const QString& path, const ExportOptions& options,
                  qint64* cutCells)
{
    if (source.fields.isEmpty())
        throw Error(QStringLiteral("没有设置导出字段！  "));
    // The suffix is the text after the last dot, lowercased: "a.b.XLSX" gives "xlsx". A name
    // without a dot yields the whole name, which matches neither suffix here.
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    TableLayout layout;
    if (suffix == QLatin1String("xlsx") || (suffix == QLatin1String("docx") && options.form == DocumentForm::Text))
        layout.title = QStringLiteral("数据表");
    if (options.serial)
        layout.columns << Column{QStringLiteral("序号"), CellKind::Number, 6};
    for (const ExportField& f : source.fields)
        layout.columns << Column{f.title, cellKindOf(f.kind), 0};
    // The serial column counts toward the limit: eight fields plus the serial make nine columns,
    // which turns documents to landscape.
    layout.landscape = layout.columns.size() > 8;
    layout.exactCsv = options.exactCsv;

    // Where each field's value sits in a row of the statement.
    QList<int> places;
    // With a built statement, field i is result column i. With a caller's SELECT it is the field's
    // own position, which stays -1 when unset.
    for (qsizetype i = 0; i < source.fields.size(); ++i)
        places << (source.select.isEmpty() ? int(i) : source.fields.at(i).position);

    // Read forward only: the rows stream from the database into the file.
    const QString sql = exportStatement(db, source);
    // StoredRows is tried first; when it gives null, an ordinary query runs the same statement.
    const std::unique_ptr<StoredRows> stored = StoredRows::open(db, sql);
    std::optional<QSqlQuery> rows;
    if (!stored)
        rows = db.query(sql);
    std::unique_ptr<TableFileWriter> writer = openForSuffix(path, layout, options.form);
    if (!writer)
        throw Error(QStringLiteral("不能导出为这种文件：%1").arg(path));
    // n counts the data rows and also supplies the serial number, starting at 1.
    qint64 n = 0;
    if (stored) {
        std::vector<StoredCell> cells;
        while (stored->next()) {
            ++n;
            cells.clear();
            if (options.serial)
                cells.push_back(StoredCell{StoredCell::Type::Integer, n, 0, {}});
            // A place outside the stored row, such as -1 or one past the last column, becomes a
            // null cell and is written empty.
            for (const int place : places)
                cells.push_back(place >= 0 && std::size_t(place) < stored->cells().size()
                                    ? stored->cells()[std::size_t(place)]
                                    : StoredCell{});
            writer->addStoredRow(cells);
        }
    } else {
        QVariantList values;
        while (rows->next()) {
            ++n;
            values.clear();
            if (options.serial)
                values << n;
            for (const int place : places)
                values << rows->value(place);
            writer->addRow(values);
        }
    }
    // The rows are counted and written before finish(); cutCells is read only afterwards, once
    // every cell has been written.
    writer->finish();
    if (cutCells)
        *cutCells = writer->cutCells();
    return n;
}

ExportSource wholeTable(Database& db, ConfigFile dataIni, const QString& table)
{
    ExportSource source;
    source.table = table;
    // When dictionary rows exist, the columns follow the dictionary and use the alias as title
    // when one is set. A table without rows falls back to its own columns under their own names.
    QList<FieldEntry> entries = FieldDictionary(db).entries(table);
    if (entries.isEmpty()) {
        for (const ColumnInfo& c : db.columns(table))
            source.fields << ExportField{c.name, c.name, c.kind};
    } else {
        for (const FieldEntry& e : entries) {
            const auto type = dtypeFromName(e.DType);
            // A DType name that dtypeFromName does not recognise is exported as text.
            source.fields << ExportField{e.FName, e.FAlias.isEmpty() ? e.FName : e.FAlias,
                                         type ? fieldKindOf(*type) : FieldKind::String};
        }
    }
    // The table's key in [OrderField] gives the default order, which orderClause turns into
    // statement text for this dialect.
    source.order = orderClause(db.dialect(), dataIni.readString(QStringLiteral("OrderField"), table));
    return source;
}

QList<int> storedTicks(const ConfigFile& programIni)
{
    QList<int> positions;
    // Keys are ignored and the list keeps the section's order. A value that is not a non-negative
    // integer after trimming is skipped.
    for (const IniEntry& e : programIni.readSectionValues(SetDerive)) {
        bool ok = false;
        const int p = e.value.trimmed().toInt(&ok);
        if (ok && p >= 0)
            positions << p;
    }
    return positions;
}

void storeTicks(ConfigFile programIni, const QList<int>& positions)
{
    IniEntries entries;
    // Keys are renumbered from 1 in list order and replace the whole section: {4, 0} becomes 1=4
    // and 2=0.
    for (qsizetype i = 0; i < positions.size(); ++i)
        entries << IniEntry{QString::number(i + 1), QString::number(positions.at(i))};
    programIni.rewriteSection(SetDerive, entries);
}

} // namespace kesto::exchange
