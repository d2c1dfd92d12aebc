/*
 * Turns the catalogue configuration and the grants table into what a user may see and open.
 * permittedSystems filters the catalogue's system list by the rows of SysQx. permittedTables,
 * mayReachTable and queryableTables build on it, so every table-level check runs the same grants
 * query. catalogueMenu and firstTableToOpen read only the configuration and derive items from each
 * table's relation sections. Each call rereads the configuration document and, where rights
 * matter, queries the database again, so nothing is cached between calls.
 */
#include "core/workspace/CatalogueMenu.h"

#include "core/auth/UserRights.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"

namespace kesto {
namespace {

// Appended to the table name to form the item's caption; the item's table field keeps the bare
// name.
const QString masterDetailSuffix = QStringLiteral("主从表");
const QString querySuffix = QStringLiteral("查询表");

} // namespace

QStringList permittedSystems(const ConfigFile& dataIni, Database& db, const CurrentUser& user)
{
    const QStringList all = dataIni.readSection(CatalogueSections::sysName());
    // rights.sys marks a user limited to granted systems; without it every catalogue system is
    // returned.
    if (!user.rights.sys)
        return all;
    const Dialect& d = db.dialect();
    const QString table = d.ident(QStringLiteral("SysQx"));
    // An empty grants table limits no one: with no rows, every system is returned even for a
    // limited user.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() == 0)
        return all;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1,%2,%3 FROM %4")
                               .arg(d.ident(QStringLiteral("FUser")), d.ident(QStringLiteral("SysName")),
                                    d.ident(QStringLiteral("Popedom")), table));
    QStringList granted;
    // Rows are filtered here rather than in SQL so that user names compare without letter case,
    // and only rows whose Popedom is true grant. For example, rows (ANNA, Sales, 1) and (anna,
    // Stock, 0) grant user "Anna" only Sales.
    while (q.next())
        if (q.value(2).toBool() && q.value(0).toString().compare(user.name, Qt::CaseInsensitive) == 0)
            granted.append(q.value(1).toString());
    QStringList out;
    // Walking the catalogue list keeps catalogue order and drops grants that name systems no
    // longer in the catalogue.
    for (const QString& s : all)
        if (granted.contains(s, Qt::CaseInsensitive))
            out.append(s);
    return out;
}

QStringList permittedTables(const ConfigFile& dataIni, Database& db, const CurrentUser& user)
{
    const QStringList systems = permittedSystems(dataIni, db, user);
    const IniDocument doc = dataIni.document();
    QStringList out;
    // A table listed under two systems appears once, at its first position; duplicates are found
    // ignoring case.
    for (const QString& system : systems)
        for (const QString& t : doc.keys(sectionTable(system)))
            if (!out.contains(t, Qt::CaseInsensitive))
                out.append(t);
    return out;
}

bool mayReachTable(const ConfigFile& dataIni, Database& db, const CurrentUser& user, const QString& table)
{
    // The administrator right reaches any name, even one that no catalogue system lists.
    if (user.rights.type)
        return true;
    return permittedTables(dataIni, db, user).contains(table, Qt::CaseInsensitive);
}

std::optional<QStringList> queryableTables(const ConfigFile& dataIni, Database& db, const CurrentUser& user)
{
    // nullopt means unrestricted, which differs from the empty list below, which means no table at
    // all.
    if (user.rights.type)
        return std::nullopt;
    if (!user.rights.query && !user.rights.input)
        return QStringList();
    return permittedTables(dataIni, db, user);
}

QList<TableMenuItem> catalogueMenu(const ConfigFile& dataIni, const QString& system)
{
    const IniDocument doc = dataIni.document();
    QList<TableMenuItem> items;
    for (const QString& t : doc.keys(sectionTable(system))) {
        // A table with no visibility entry defaults to "1" and is shown. A value parsing to 0
        // hides only the plain item; its relation items are still added.
        const QString shown = doc.value(CatalogueSections::tableVisite(), t).value_or(QStringLiteral("1"));
        if (ConfigFile::parseInteger(shown, 1) != 0)
            items.append({t, t, TableKind::Plain});
        if (!doc.keys(RelationSections::assoTable(system, t)).isEmpty())
            items.append({t + masterDetailSuffix, t, TableKind::MasterDetail});
        if (!doc.keys(RelationSections::queryAsso(t)).isEmpty())
            items.append({t + querySuffix, t, TableKind::QueryAssociation});
    }
    return items;
}

std::optional<TableMenuItem> firstTableToOpen(const ConfigFile& dataIni, const QString& system)
{
    const IniDocument doc = dataIni.document();
    const QStringList tables = doc.keys(sectionTable(system));
    if (tables.isEmpty())
        return std::nullopt;
    // Within one table a query association wins over master-detail. However, an earlier table with
    // only master-detail still wins over a later table with a query association.
    for (const QString& t : tables) {
        const bool detail = !doc.keys(RelationSections::assoTable(system, t)).isEmpty();
        const bool query = !doc.keys(RelationSections::queryAsso(t)).isEmpty();
        if (query)
            return TableMenuItem{t + querySuffix, t, TableKind::QueryAssociation};
        if (detail)
            return TableMenuItem{t + masterDetailSuffix, t, TableKind::MasterDetail};
    }
    // Reached only when no listed table has either relation.
    return TableMenuItem{tables.first(), tables.first(), TableKind::Plain};
}

VirtualKind virtualKindOf(const ConfigFile& dataIni, const QString& system, const QString& table)
{
    // "system" is the default when the key is absent. Like any value other than exactly "False" or
    // "True" (compared with case), it gives Real.
    const QString v = dataIni.readString(sectionTable(system), table, QStringLiteral("system"));
    if (v == QLatin1String("False"))
        return VirtualKind::NotEnterable;
    if (v == QLatin1String("True"))
        return VirtualKind::QueryOnly;
    return VirtualKind::Real;
}

} // namespace kesto
