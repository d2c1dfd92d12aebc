/*
 * Keeps the information systems, their tables, which tables are shown and the structure templates
 * in two configuration files: data_ holds the catalogue and its relation sections, and program_
 * holds the templates. Each command checks its names with checkStorableName before writing, and
 * changes to several keys go through one update() call, so they are written together. deleteTable
 * is the only command that also reaches the database, through FieldDictionary, once both files are
 * updated.
 */
#include "core/metadata/Catalogue.h"

#include "core/db/Database.h"
#include "core/metadata/FieldDictionary.h"
#include "core/metadata/NameRules.h"

namespace kesto {
namespace {

// Passed to checkStorableName to say what kind of name is being checked.
const QString systemWhat = QStringLiteral("信息系统名");
const QString tableWhat = QStringLiteral("表名");

} // namespace

Catalogue::Catalogue(ConfigFile dataIni, ConfigFile programIni, Database& db)
    : data_(std::move(dataIni))
    , program_(std::move(programIni))
    , db_(db)
{
}

QStringList Catalogue::systems() const
{
    return data_.readSection(CatalogueSections::sysName());
}

QStringList Catalogue::tablesByKey(const QString& system) const
{
    return data_.readSection(sectionTable(system));
}

QStringList Catalogue::tablesByValue(const QString& system) const
{
    QStringList out;
    // Only the "True"/"False" markers are skipped; any other value is listed, including a table's
    // own name as addTableToSystem writes it.
    for (const IniEntry& e : data_.readSectionValues(sectionTable(system)))
        if (e.value != QLatin1String("True") && e.value != QLatin1String("False"))
            out.append(e.value);
    return out;
}

bool Catalogue::isTableShown(const QString& table) const
{
    // A missing key reads as 1, so only an explicit 0 hides a table.
    return data_.readInteger(CatalogueSections::tableVisite(), table, 1) != 0;
}

QStringList Catalogue::templates() const
{
    return program_.readSection(CatalogueSections::cyclostyle());
}

Outcome Catalogue::addTableToSystem(const QString& table, const QString& system, bool newSystem)
{
    const QString caption = QStringLiteral("输入信息系统名称  ");
    if (newSystem && system.isEmpty())
        return Outcome::failure(QStringLiteral("新建的信息系统名称"), caption);
    if (!newSystem && system.isEmpty())
        return Outcome::failure(QStringLiteral("新建信息系统名称"), caption);
    // Both names are checked before any write, so a refused name leaves the file untouched.
    if (Outcome o = checkStorableName(system, systemWhat); !o)
        return o;
    if (Outcome o = checkStorableName(table, tableWhat); !o)
        return o;
    // A new system is listed with the table as its value, and the table is listed in the system's
    // section under its own name.
    data_.update([&](IniDocument& ini) {
        if (newSystem)
            ini.setValue(CatalogueSections::sysName(), system, table);
        ini.setValue(sectionTable(system), table, table);
    });
    return Outcome::success();
}

Outcome Catalogue::shareTable(const QString& table, const QString& sourceSystem, const QString& targetSystem)
{
    const QString caption = QStringLiteral("注意  ");
    if (sourceSystem.isEmpty())
        return Outcome::failure(QStringLiteral("原信息系统不能为空！  "), caption);
    if (table.isEmpty())
        return Outcome::failure(QStringLiteral("共享数据库表不能为空！  "), caption);
    if (sourceSystem == targetSystem)
        return Outcome::failure(QStringLiteral("原信息系统不能与现信息系统是同一信息系统！  "), caption);
    // Without a target the entry would land in a section named "Table".
    if (targetSystem.isEmpty())
        return Outcome::failure(QStringLiteral("现信息系统不能为空！  "), caption);
    if (Outcome o = checkStorableName(targetSystem, systemWhat); !o)
        return o;
    if (Outcome o = checkStorableName(table, tableWhat); !o)
        return o;
    // A single key in the target system's section; the source system's list does not change.
    data_.writeString(sectionTable(targetSystem), table, table);
    return Outcome::success();
}

void Catalogue::removeTableFromSystem(const QString& table, const QString& system)
{
    data_.update([&](IniDocument& ini) {
        // The keys of the system's table section name the masters, so the table is removed from
        // each of their detail lists before it leaves that section.
        for (const QString& master : ini.keys(sectionTable(system)))
            ini.removeKey(RelationSections::assoTable(system, master), table);
        ini.removeKey(sectionTable(system), table);
    });
}

void Catalogue::deleteTable(const QString& table, const QString& system)
{
    data_.update([&](IniDocument& ini) {
        // First the sections the table owns, then every mention of it as a detail or query link
        // under each system's tables.
        ini.eraseSection(RelationSections::assoTable(system, table));
        ini.eraseSection(RelationSections::homologyField(system, table));
        ini.eraseSection(RelationSections::queryAsso(table));
        for (const QString& other : ini.keys(CatalogueSections::sysName())) {
            for (const QString& master : ini.keys(sectionTable(other))) {
                ini.removeKey(RelationSections::assoTable(other, master), table);
                ini.removeKey(RelationSections::queryAsso(master), table);
            }
        }
        ini.removeKey(sectionTable(system), table);
    });
    // The template entry is in the program file, which takes a write of its own.
    program_.update([&](IniDocument& ini) { ini.removeKey(CatalogueSections::cyclostyle(), table); });
    // The data table goes last, once neither file refers to it.
    FieldDictionary(db_).dropDataTable(table);
}

bool Catalogue::moveKey(const QString& section, int from, int to)
{
    // Reorders by reading the whole section and writing it back in the new order.
    IniEntries entries = data_.readSectionValues(section);
    const int n = int(entries.size());
    // With 3 entries, moving 0 to -1 or 2 to 3 returns false.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return false; // first up, last down, nothing selected: the file is not touched
    // The entry at `from` is taken out and put at index `to`: moving 0 to 2 in [A, B, C] gives [B,
    // C, A].
    entries.move(from, to);
    data_.rewriteSection(section, entries);
    return true;
}

bool Catalogue::moveTable(const QString& system, int from, int to)
{
    return moveKey(sectionTable(system), from, to);
}

bool Catalogue::moveSystem(int from, int to)
{
    return moveKey(CatalogueSections::sysName(), from, to);
}

void Catalogue::deleteSystem(const QString& system)
{
    data_.deleteKey(CatalogueSections::sysName(), system);
}

Outcome Catalogue::setTableShown(const QList<TableShown>& tables)
{
    // All names are checked first; the first bad one returns before anything is written.
    for (const TableShown& t : tables)
        if (Outcome o = checkStorableName(t.table, tableWhat); !o)
            return o;
    data_.update([&](IniDocument& ini) {
        for (const TableShown& t : tables)
            ini.setValue(CatalogueSections::tableVisite(), t.table,
                         t.shown ? QStringLiteral("1") : QStringLiteral("0"));
    });
    return Outcome::success(QStringLiteral("设置完毕！  "), QStringLiteral("警告  "));
}

Outcome Catalogue::addTemplate(const QString& name)
{
    if (Outcome o = checkStorableName(name, QStringLiteral("模板名")); !o)
        return o;
    // The value is the dictionary name that FieldDictionary derives from the template name.
    program_.writeString(CatalogueSections::cyclostyle(), name, FieldDictionary::dictionaryName(name));
    return Outcome::success();
}

void Catalogue::deleteTemplate(const QString& name)
{
    program_.deleteKey(CatalogueSections::cyclostyle(), name);
}

} // namespace kesto
