#pragma once

#include "core/config/ConfigFile.h"
#include "core/metadata/Outcome.h"

#include <QString>
#include <QStringList>

namespace kesto {
class Database;
}

namespace kesto::exchange {

// A new table made from an existing one: the chosen columns in the chosen order, with
// their dictionary rows in that order, and the source's rows when asked. The table is
// created from the dictionary, so automatic numbers and keys are those of the source.
struct TableCopy {
    QString source;
    QString target;
    QStringList columns;  // empty: every column in table order
    QString condition;    // statement text of the query system; empty: every row
    QString order;        // likewise; empty: stored order
    bool copyRows = true;
    bool replace = false; // an existing target (with its own dictionary) is replaced
};

// The name of the existing table `name` refers to: the same on the server kind, letter
// case aside on SQLite, which resolves names that way. Empty when there is none.
QString existingTable(Database& db, const QString& name);

// Why `target` cannot receive a copy of `source` at all: the source itself (any case on
// SQLite), a system table, a dictionary, a name whose dictionary name is taken by
// another table, or a name that cannot be stored. Success when it can (it may exist:
// ask, then copy with `replace`).
Outcome checkCopyTarget(Database& db, const QString& source, const QString& target);

// Checks, then drops (with `replace`), creates, copies and writes the dictionary in one
// transaction: on any failure nothing has changed. The failure's message is the one to
// show; an existing target without `replace` is refused.
Outcome copyTable(Database& db, const TableCopy& copy);

// Lists the table under `system` (data-folder file) and, with `asTemplate`, its
// dictionary among the structure templates (program-folder file).
void registerTable(ConfigFile dataIni, ConfigFile programIni, const QString& system, const QString& table,
                   bool asTemplate);

} // namespace kesto::exchange
