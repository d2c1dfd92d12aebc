#pragma once

#include <QString>
#include <functional>
#include <QStringList>

namespace kesto {

class Database;
class Dialect;

// Expressions, conditions and sort texts that the developer or the user stored in the
// settings or in a record go into our statements as SQL. They must stay one fragment
// of one statement: the server kind runs every statement of a text it is given.
namespace SqlFragment {

// Refuses (Error, with a message for the user) a fragment that holds a ";" or a comment
// ("--", "/*") outside quotes, a quote that is not closed, or parentheses that do not
// pair in order.
void checkSingleStatement(const QString& fragment);

// A stored formula spelled for the backend, so that it gives the same value on both:
// field names of `fields` (matched without regard to case) are quoted as the backend
// needs, function names take the backend's spelling ("LOG" is the natural log), and
// "/" divides as real numbers, never truncating integers, and a zero divisor gives an
// empty value. Checks the fragment first as checkReferences does.
QString rewriteExpression(const Dialect& d, const QString& expression, const QStringList& fields);

// Refuses (Error) a fragment that is not one statement, calls a function outside the
// list both backends share, or names a sub-query or a system table.
void checkReferences(const Dialect& d, const QString& fragment);

// Runs `work` inside a transaction made read-only where the backend allows it, rolled
// back afterwards: for statements built from stored conditions that only read.
void readOnly(Database& db, const std::function<void()>& work);

} // namespace SqlFragment
} // namespace kesto
