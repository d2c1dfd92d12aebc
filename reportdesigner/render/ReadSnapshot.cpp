#include "reportdesigner/render/ReadSnapshot.h"

namespace kesto::report {
namespace {

QStringList setupFor(Database& db)
{
    if (db.transactionDepth() > 0)
        return {}; // only a transaction's first statements can choose how it reads
    QStringList statements;
    // A SQLite transaction reads one snapshot from its first read on; the server's
    // default reads each statement afresh.
    if (const QString snapshot = db.dialect().snapshotStatement(); !snapshot.isEmpty())
        statements.append(snapshot);
    const QString readOnly = db.dialect().readOnlyStatement();
    if (!readOnly.isEmpty())
        statements.append(readOnly);
    return statements;
}

} // namespace

ReadSnapshot::ReadSnapshot(Database& db) : setup_(setupFor(db)), transaction_(db, Transaction::Mode::Read)
{
    for (const QString& statement : setup_)
        db.exec(statement);
}

} // namespace kesto::report
