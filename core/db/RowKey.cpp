/*
 * Resolves a table's key columns, giving an invalid KeyColumn for a table that does not exist.
 */
#include "core/db/RowKey.h"

#include "core/db/Database.h"

namespace kesto {

KeyColumn KeyColumn::of(Database& db, const QString& table)
{
    return db.tableExists(table) ? db.dialect().keyColumn(db, table) : KeyColumn{};
}

} // namespace kesto
