#pragma once

#include "core/db/Database.h"

#include <QStringList>

namespace kesto::report {

// A read-only transaction that sees one snapshot of the data until it goes, so the two
// passes of a report agree on its rows and its page count while others write. It ends
// by rolling back: nothing is written through it. Inside a transaction already open on
// the connection it is a savepoint and sees what that transaction sees.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& db);

private:
    // Asked before the transaction begins: the dialect may read from the server at its
    // first use, and these must be the transaction's first statements.
    QStringList setup_;
    Transaction transaction_;
};

} // namespace kesto::report
