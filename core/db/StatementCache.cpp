/*
 * Keeps prepared queries by SQL text and empties the cache whenever the database's connection name
 * or generation changes, so queries prepared on an earlier connection are not handed out.
 */
#include "core/db/StatementCache.h"

#include "core/db/Database.h"

namespace kesto {

QSqlQuery& StatementCache::prepared(Database& db, const QString& sql)
{
    if (connection_ != db.connectionName() || generation_ != db.generation()) {
        statements_.clear();
        connection_ = db.connectionName();
        generation_ = db.generation();
    }
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.insert(sql, db.prepare(sql));
    it->finish();
    return *it;
}

} // namespace kesto
