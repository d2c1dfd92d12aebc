#pragma once

#include "core/db/Dialect.h"

#include <QString>

namespace kesto {

class Database;

// A statement typed by a person ("利用SQL编辑") runs alone: one statement per run, on
// either backend, whatever the driver would otherwise accept.
namespace SingleStatement {

// The one statement of `sql` without its closing ";" and the blanks and comments after
// it; empty when `sql` holds no statement. Raises Error when a second statement follows.
// Quotes, quoted names and comments are read as `kind` reads them.
QString extract(const QString& sql, DbKind kind);

// Runs the one statement of `sql`. On PostgreSQL it goes through the extended protocol,
// where the server itself refuses a text with two commands. Raises Error with a readable
// text when the statement is refused or fails.
void run(Database& db, const QString& sql);

inline QString tooManyText() { return QStringLiteral("一次只能执行一条SQL语句！  "); }

} // namespace SingleStatement
} // namespace kesto
