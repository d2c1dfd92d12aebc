#pragma once

#include "core/metadata/Outcome.h"

#include <QStringList>

#include <QString>

namespace kesto {

class Dialect;

// System, table and field names are used inside section names, keys and values of the
// configuration file. A name containing "]", "=", a line break, or a separator of the
// values it goes into (">" or "."), or starting with ";" or "[" could not be read back as written, so it is refused.
// `what` names the thing in the message, e.g. "表名" or "字段名".
Outcome checkStorableName(const QString& name, const QString& what);

// The tables of the system itself (users, rights, saved configuration, SQL data tables,
// special processing). The table commands never create, replace or drop them; compared
// without regard to case, as SQLite resolves names.
bool isSystemTableName(const QString& name);

// A name longer than the backend keeps would be cut short without a word (so a table's
// dictionary, its name + "b", could become the table itself): refused beforehand.
// `suffix` is what the system appends to the name (the dictionary's "b").
Outcome checkNameLength(const Dialect& dialect, const QString& name, const QString& what,
                        const QString& suffix = {});

} // namespace kesto
