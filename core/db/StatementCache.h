#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>

namespace kesto {

class Database;

// Statements run on every record write (the write itself and its rules), prepared once
// per connection and reused: a detail line's write then costs the statements' work, not
// their compilation. A statement is finished before it is handed out again; read all its
// rows before anything else can run the same text.
class StatementCache {
public:
    QSqlQuery& prepared(Database& db, const QString& sql);

private:
    QString connection_;
    int generation_ = -1;
    QHash<QString, QSqlQuery> statements_;
};

} // namespace kesto
