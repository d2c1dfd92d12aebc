#pragma once

#include <QString>

class QWidget;

namespace kesto {

class Database;

// The definition dialogs of the development platform, each shown modally over `parent`.
// They read and write the data-folder configuration file and the system database
// through the metadata calls; nothing is pending when they close.
namespace DefinitionDialogs {

// Relations.
void masterDetail(QWidget* parent, Database& db);
void citation(QWidget* parent, Database& db);
void summation(QWidget* parent, Database& db);
void addAllay(QWidget* parent, Database& db);
void queryAssociation(QWidget* parent, Database& db);

// Rules.
void formula(QWidget* parent, Database& db);
void autoNumber(QWidget* parent, Database& db);
void repeatPrompt(QWidget* parent, Database& db);
void sqlDataTables(QWidget* parent, Database& db);

// Catalogue. addTableToSystem: "纳入数据库表为某一信息系统中" for a table just created;
// returns whether it wrote anything.
bool addTableToSystem(QWidget* parent, Database& db, const QString& table);
void shareTable(QWidget* parent, Database& db);
void removeOrMoveTables(QWidget* parent, Database& db);
void deleteOrMoveSystems(QWidget* parent, Database& db);
void tableVisibility(QWidget* parent, Database& db);

} // namespace DefinitionDialogs
} // namespace kesto
