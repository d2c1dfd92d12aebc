#pragma once

#include "core/config/ConfigFile.h"
#include "core/metadata/Outcome.h"
#include "core/metadata/RelationSections.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {

class Database;

// Section names of the catalogue. Per-system sections are the system's name followed
// directly by a suffix; nothing separates the parts.
namespace CatalogueSections {
inline QString sysName() { return QStringLiteral("SysName"); }
inline QString tableVisite() { return QStringLiteral("TableVisite"); }
inline QString cyclostyle() { return QStringLiteral("cyclostyle"); }
inline QString sourceTable() { return QStringLiteral("SourceTable"); }
} // namespace CatalogueSections

inline QString sectionTable(const QString& system) { return system + QStringLiteral("Table"); }

// Shorter names for the relation sections the catalogue reads and cleans up.
inline QString sectionAssoTable(const QString& system, const QString& table)
{
    return RelationSections::assoTable(system, table);
}
inline QString sectionQueryAsso(const QString& table) { return RelationSections::queryAsso(table); }

struct TableShown {
    QString table;
    bool shown = true;
};

// Which information systems exist and in which order, the tables of each, which tables
// the runtime hides and which structure templates exist. Everything lives in the
// data-folder configuration file except the templates, which live in the program-folder
// file. Nothing is cached: every reading opens the file, every command is one write.
class Catalogue {
public:
    Catalogue(ConfigFile dataIni, ConfigFile programIni, Database& db);

    QStringList systems() const;
    QStringList tablesByKey(const QString& system) const;
    // The values, skipping the "True"/"False" markers of SQL data tables.
    QStringList tablesByValue(const QString& system) const;
    // A table without an entry is shown.
    bool isTableShown(const QString& table) const;
    QStringList templates() const;

    // "纳入数据库表": a new system is also listed with the table it was created with.
    Outcome addTableToSystem(const QString& table, const QString& system, bool newSystem);
    // "共用数据库表": lists `table` of `sourceSystem` in `targetSystem` as well.
    Outcome shareTable(const QString& table, const QString& sourceSystem, const QString& targetSystem);
    // "移出": the table leaves the system's list and the master-detail lists of its tables.
    void removeTableFromSystem(const QString& table, const QString& system);
    // "删除": removes the table's relations and template entry, then drops the table and
    // its dictionary. Other systems' lists keep the name.
    void deleteTable(const QString& table, const QString& system);
    // Moves one entry of the list; an index outside the list (first up, last down,
    // nothing selected = -1) does nothing. Returns whether anything moved.
    bool moveTable(const QString& system, int from, int to);
    bool moveSystem(int from, int to);
    // The system's table section stays, so a system added again under the same name
    // gets its tables back.
    void deleteSystem(const QString& system);
    // One write for the whole list of the dialog.
    Outcome setTableShown(const QList<TableShown>& tables);
    Outcome addTemplate(const QString& name);
    void deleteTemplate(const QString& name);

private:
    bool moveKey(const QString& section, int from, int to);

    ConfigFile data_;
    ConfigFile program_;
    Database& db_;
};

} // namespace kesto
