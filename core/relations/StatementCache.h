#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>

namespace kesto {

class Database;

// Statements a hook runs on every write, prepared once per connection and reused: a
// detail line's write then costs the statements' work, not their compilation.
class StatementCache {
public:
    QSqlQuery& prepared(Database& db, const QString& sql);

private:
    QString connection_;
    QHash<QString, QSqlQuery> statements_;
};

} // namespace kesto
