#pragma once

#include "core/config/ConfigFile.h"

#include <QList>
#include <QString>
#include <optional>

namespace kesto {

class Database;
struct CurrentUser;

// How a table is shown: alone, with its detail tables, or with its query tables.
enum class TableKind { Plain = 0, MasterDetail = 1, QueryAssociation = 2 };

struct TableMenuItem {
    QString caption;
    QString table;
    TableKind kind = TableKind::Plain;
    bool operator==(const TableMenuItem&) const = default;
};

// The "信息系统" list: the systems of the catalogue in order; a user limited to granted
// systems (and a non-empty grants table) sees only those granted to them.
QStringList permittedSystems(const ConfigFile& dataIni, Database& db, const CurrentUser& user);

// The tables of the user's permitted systems, each once, in catalogue order. What every
// path outside the catalogue menu (command line, designers, reports) may reach.
QStringList permittedTables(const ConfigFile& dataIni, Database& db, const CurrentUser& user);
// Whether `table` is one of them (letter case ignored); an administrator reaches every table.
bool mayReachTable(const ConfigFile& dataIni, Database& db, const CurrentUser& user, const QString& table);
// The tables a report or a designer may read for the user: nullopt for an
// administrator (every table), none without the query or entry right, else the
// permitted tables.
std::optional<QStringList> queryableTables(const ConfigFile& dataIni, Database& db, const CurrentUser& user);

// The "数据库表" items of a system: "t" when shown, "t主从表" and "t查询表" when the
// table has such relations; empty when the system lists no table.
QList<TableMenuItem> catalogueMenu(const ConfigFile& dataIni, const QString& system);

// The table opened when a system's catalogue is opened: the first with a relation, in
// its relation kind (query association when it has both), else the first table plain.
std::optional<TableMenuItem> firstTableToOpen(const ConfigFile& dataIni, const QString& system);

// Virtual tables are the SQL data tables listed as "True" (query system only) or
// "False" in the system's table section.
enum class VirtualKind { Real = 0, NotEnterable = 1, QueryOnly = 2 };
VirtualKind virtualKindOf(const ConfigFile& dataIni, const QString& system, const QString& table);

} // namespace kesto
