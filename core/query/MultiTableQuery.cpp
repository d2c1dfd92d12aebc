/*
 * Adds a user condition to the join lines made by `JoinSelection::statementLines`, keeping the
 * condition's own logic inside parentheses.
 */
#include "core/query/MultiTableQuery.h"

namespace kesto {

QString joinWithCondition(const QStringList& joinLines, const QString& condition)
{
    QStringList lines = joinLines;
    if (!condition.trimmed().isEmpty()) {
        // A third line can only be the WHERE line that `statementLines` adds for two tables or
        // more.
        if (lines.size() >= 3)
            lines[2] += QStringLiteral(" and (") + condition + QLatin1Char(')');
        else
            lines << QStringLiteral("WHERE (") + condition + QLatin1Char(')');
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace kesto
