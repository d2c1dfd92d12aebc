/*
 * Imports one file into an existing table: it finds the table's own spelling, gets its fields,
 * opens the file as an ImportSource and matches its columns to fields by name. When nothing
 * matches and the file is a workbook, it probes the sheet for a lone title row above a real
 * heading. If it finds one, it rereads the sheet through BelowHeading with that heading's names.
 * Only after a mapping exists are indexes ensured and the owning information system's write rules
 * loaded, and ImportWriter then writes the rows with those rules.
 */
#include "core/importing/TableImport.h"

#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "core/relations/Indexes.h"
#include "core/relations/LevelRules.h"
#include "core/workspace/TableFields.h"

#include <QFileInfo>
#include <optional>

namespace kesto {
namespace {

// The first system, in the catalogue's order, whose tables include `table` regardless of case;
// empty when none does, and that empty name is passed on as the system.
QString systemListing(const ConfigFile& dataIni, const ConfigFile& programIni, Database& db, const QString& table)
{
    const Catalogue catalogue(dataIni, programIni, db);
    for (const QString& system : catalogue.systems())
        if (catalogue.tablesByValue(system).contains(table, Qt::CaseInsensitive))
            return system;
    return {};
}

// Judged by the suffix alone, in any case: book.XLSX counts, a workbook under another suffix does
// not.
bool isWorkbook(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("xlsx") || ext == QLatin1String("xls");
}

struct Heading {
    qint64 row = 0; // 0-based, among the sheet's rows
    QList<SourceColumn> columns;
};

// The heading of a sheet read without one whose first row holds a lone title, as this
// program's workbooks carry it: the next row that names two or more columns.
std::optional<Heading> headingBelowTitle(ImportSource& rows)
{
    QVariantList row;
    bool title = false;
    // Only the first ten rows are examined; blank rows are skipped but count toward the ten and
    // the index. For rows Report, a blank row, then A, B, an empty cell, C, the title is row 0 and
    // the heading is row 2 with columns A, B, an empty name and C.
    for (qint64 index = 0; index < 10 && rows.next(row); ++index) {
        int named = 0, last = -1;
        for (int i = 0; i < row.size(); ++i) {
            if (!row.at(i).isNull() && !row.at(i).toString().trimmed().isEmpty()) {
                ++named;
                last = i;
            }
        }
        if (named == 0)
            continue;
        if (!title) {
            if (named != 1)
                return std::nullopt;
            title = true;
            continue;
        }
        if (named < 2)
            return std::nullopt;
        Heading h;
        h.row = index;
        // Columns run to the last named cell, so trailing empty cells are dropped while empty
        // cells between names keep an empty name.
        for (int i = 0; i <= last; ++i)
            h.columns.append({row.at(i).toString().trimmed(), false});
        return h;
    }
    return std::nullopt;
}

// A sheet read without a heading, from the row below `heading` on.
class BelowHeading : public ImportSource {
public:
    BelowHeading(std::unique_ptr<ImportSource> rows, Heading heading)
        : rows_(std::move(rows)), heading_(std::move(heading))
    {
    }
    QList<SourceColumn> columns() const override { return heading_.columns; }
    bool next(QVariantList& row) override
    {
        // The first call reads past rows 0 through heading.row, title and heading included;
        // skipped_ then stays past the heading, so later calls skip nothing.
        for (; skipped_ <= heading_.row; ++skipped_)
            if (!rows_->next(row))
                return false;
        if (!rows_->next(row))
            return false;
        // Each data row is cut, or padded with nulls, to the heading's width.
        row.resize(heading_.columns.size());
        return true;
    }

private:
    std::unique_ptr<ImportSource> rows_;
    Heading heading_;
    qint64 skipped_ = 0;
};

} // namespace

ImportResult importFileIntoTable(Database& db, const ConfigFile& programIni, const ConfigFile& dataIni,
                                 const QString& path, const QString& table, const FileImportOptions& options)
{
    QString name;
    // No break: with several case-insensitive matches the last one listed is used.
    for (const QString& t : db.tableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            name = t;
    if (name.isEmpty())
        throw Error(QStringLiteral("数据库中没有表%1").arg(table));
    // A missing dictionary is made when the table is opened, not by an import that may
    // yet be refused.
    const TableFields fields = db.tableExists(FieldDictionary::dictionaryName(name))
                                   ? loadTableFields(db, programIni, name).fields
                                   : columnFields(db.columns(name));

    SourceRequest request;
    request.path = path;
    request.table = name;
    request.encoding = options.encoding;
    request.workbook.sheet = options.sheet;
    std::unique_ptr<ImportSource> source = openImportSource(request);
    ImportMapping mapping = ImportMappings::automatic(source->columns(), fields, source->isDatabaseFile());
    if (mapping.isEmpty() && isWorkbook(path)) {
        SourceRequest wide = request;
        wide.workbook.headerRow = false;
        // The probe reads up to 16384 columns without a header so the title and heading rows are
        // seen whole; the real read below is limited to the heading's width.
        wide.workbook.columns = 16384;
        const std::unique_ptr<ImportSource> probe = openImportSource(wide);
        if (std::optional<Heading> heading = headingBelowTitle(*probe)) {
            SourceRequest exact = request;
            exact.workbook.headerRow = false;
            exact.workbook.columns = int(heading->columns.size());
            // The probe is released at the end of this block; the sheet is opened a third time for
            // the rows.
            source = std::make_unique<BelowHeading>(openImportSource(exact), std::move(*heading));
            mapping = ImportMappings::automatic(source->columns(), fields, false);
        }
    }
    if (mapping.isEmpty())
        throw Error(QStringLiteral("文件的列名与表%1的字段名没有一个相同：没有设置对应字段！  ").arg(name));

    const QString system = systemListing(dataIni, programIni, db, name);
    // The rules' lookups (duplicates, stock keys, numbers) are indexed before the rows go in.
    Indexes::ensureForTable(db, dataIni, system, name);
    LevelRules rules = loadWriteRules(db, dataIni, system, fields, name);
    ImportWriter writer(db, name, fields);
    // The writer keeps only a pointer to rules, which lives until run() returns.
    writer.setRules(&rules);
    return writer.run(*source, mapping);
}

} // namespace kesto
