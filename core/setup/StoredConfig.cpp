#include "core/setup/StoredConfig.h"

#include "core/db/Database.h"

namespace kesto {

StoredConfig storedConfig(Database& db)
{
    // The first row by ID, as the restore reads it.
    const Dialect& d = db.dialect();
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                               .arg(d.ident(QStringLiteral("FFile")), d.ident(QStringLiteral("SysIni")),
                                    d.ident(QStringLiteral("ID"))));
    if (!q.next())
        return StoredConfig::Missing;
    return q.value(0).toByteArray().trimmed().isEmpty() ? StoredConfig::Empty : StoredConfig::Present;
}

} // namespace kesto
