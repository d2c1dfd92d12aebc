/*
 * Checks a stored condition and sort text, then runs them once, read-only, against the associated
 * table before the grid uses them as its filter.
 */
#include "core/relations/QueryAssociation.h"

#include "core/db/Database.h"
#include "core/relations/SqlFragment.h"

namespace kesto::QueryAssociationView {

std::optional<Filter> filter(Database& db, const QString& table, const QString& condition, const QString& order)
{
    if (condition.trimmed().isEmpty())
        return std::nullopt;
    SqlFragment::checkReferences(db.dialect(), condition);
    SqlFragment::checkReferences(db.dialect(), order);
    // Parentheses keep an OR in the stored condition from mixing with clauses that are added
    // around it.
    Filter f{QLatin1Char('(') + condition + QLatin1Char(')'), order.trimmed()};
    // Counting at most one row runs the condition and the order on the server, so a bad fragment
    // raises here while reading no more than one row.
    QString probe = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2").arg(db.dialect().ident(table), f.condition);
    if (!f.order.isEmpty())
        probe += QStringLiteral(" ORDER BY ") + f.order;
    probe += QStringLiteral(" LIMIT 1) AS probe");
    SqlFragment::readOnly(db, [&] { db.query(probe); });
    return f;
}

QString nothing()
{
    return QStringLiteral("1 = 0");
}

} // namespace kesto::QueryAssociationView
