#include "core/importing/TableImport.h"

#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/relations/Indexes.h"
#include "core/relations/LevelRules.h"

namespace kesto {
namespace {

QString systemListing(const ConfigFile& dataIni, const ConfigFile& programIni, Database& db, const QString& table)
{
    const Catalogue catalogue(dataIni, programIni, db);
    for (const QString& system : catalogue.systems())
        if (catalogue.tablesByValue(system).contains(table, Qt::CaseInsensitive))
            return system;
    return {};
}

} // namespace

ImportResult importFileIntoTable(Database& db, const ConfigFile& programIni, const ConfigFile& dataIni,
                                 const QString& path, const QString& table)
{
    QString name;
    for (const QString& t : db.tableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            name = t;
    if (name.isEmpty())
        throw Error(QStringLiteral("数据库中没有表%1").arg(table));
    const TableFields fields = loadTableFields(db, programIni, name).fields;

    SourceRequest request;
    request.path = path;
    request.table = name;
    const std::unique_ptr<ImportSource> source = openImportSource(request);
    const ImportMapping mapping = ImportMappings::automatic(source->columns(), fields, source->isDatabaseFile());
    if (mapping.isEmpty())
        throw Error(QStringLiteral("文件的列名与表%1的字段名没有一个相同：没有设置对应字段！  ").arg(name));

    const QString system = systemListing(dataIni, programIni, db, name);
    // The rules' lookups (duplicates, stock keys, numbers) are indexed before the rows go in.
    Indexes::ensureForTable(db, dataIni, system, name);
    LevelRules rules = loadWriteRules(db, dataIni, system, fields, name);
    ImportWriter writer(db, name, fields);
    writer.setRules(&rules);
    return writer.run(*source, mapping);
}

} // namespace kesto
