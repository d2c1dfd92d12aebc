#pragma once

#include <QString>
#include <QStringList>

namespace kesto {

class ConfigFile;
class Database;
struct LevelRules;

// Every lookup the relations and rules make at run time is served by an index: link
// fields, the key fields of stock updates, unique fields and numbered fields. Indexes
// are made when the development platform defines a relation or a rule, and checked
// again when the runtime opens a view, so a database made elsewhere catches up.
namespace Indexes {

// CREATE INDEX IF NOT EXISTS over `columns` (names or expressions, spelled for the
// backend). The index name is derived from table and columns, short enough for every
// backend. A table that does not exist (a definition naming a dropped table) or a
// column the database refuses is skipped: the lookup then still works, only slower.
// Each returns whether it made the index now.
bool ensure(Database& db, const QString& table, const QStringList& columns);
bool ensureOnField(Database& db, const QString& table, const QString& field);
bool ensureNumberIndex(Database& db, const QString& table, const QString& field);

// The indexes the runtime needs for `table` opened in `system`: its own link fields as
// a detail, its details' and level-3 tables' link fields, the key fields of the stock
// tables it updates, its unique fields and its numbered field.
void ensureForTable(Database& db, const ConfigFile& dataIni, const QString& system, const QString& table);

// Before a bulk write with `rules`: the indexes its set statements look up by (stock
// keys, links to the master and to the related tables, unique and numbered fields), on
// every level it reaches. Returns "table(field)" for each index it had to make.
QStringList ensureForRules(Database& db, const LevelRules& rules);

} // namespace Indexes
} // namespace kesto
