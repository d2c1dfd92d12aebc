#pragma once

#include "core/config/ConfigFile.h"
#include "core/db/Dialect.h"
#include "core/db/RowKey.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace kesto {
class Database;
}

namespace kesto::exchange {

// The values of `record` (stored row by column name) that a table of `target` columns
// takes, under the target's spelling of each name: names compared without regard to
// letter case; the target's automatic number left to the target; memo, picture and
// file values only into a column of the same kind. Columns only the source has are
// left out.
QVariantMap transferredValues(const QList<ColumnInfo>& source, const QVariantMap& record,
                              const QList<ColumnInfo>& target);

// "转移记录到它表": the row `key` finds in `source` is appended to `target` and deleted
// from `source` in one transaction, the delete by the same key. Each value is converted
// to the target column's kind first. Raises Error (the target is the source, the row is
// gone, a value does not fit, naming the column) or DbError; nothing has changed then.
// With `rules`, the tables' rules as each system defines them: the record is written
// into the target as a new record and deleted from the source as "删除" does.
struct TransferRules {
    ConfigFile dataIni;
    QString sourceSystem;
    QString targetSystem;
};
void transferRecord(Database& db, const QString& source, const RowKey& key, const QString& target,
                    const TransferRules* rules = nullptr);

} // namespace kesto::exchange
