/*
 * Keeps the tables and fields picked for a join and turns them into the SELECT, FROM and WHERE
 * lines. `chooseTable` and `addField` share the `newTable_` flag: a field marks the next table
 * choice as an append rather than a replacement. `statementLines` joins every later table to the
 * first one through the association callback.
 */
#include "core/query/JoinSelection.h"

#include "core/Error.h"
#include "core/db/Dialect.h"

namespace kesto {
namespace {

QString alias(int k)
{
    // Aliases are 1-based: table 1 is "a1".
    return QStringLiteral("a") + QString::number(k);
}

} // namespace

void JoinSelection::chooseTable(const QString& table)
{
    // Example: choose A, then B before adding a field, and the tables are [B]. Add a field, then
    // choose C, and they are [B, C].
    if (newTable_ || tables_.isEmpty())
        tables_.append(table);
    else
        tables_.last() = table;
    newTable_ = false;
}

void JoinSelection::addField(const QString& column)
{
    if (tables_.isEmpty())
        return;
    // The field takes the current table count, i.e. the alias of the last chosen table.
    fields_.append({int(tables_.size()), column});
    newTable_ = true;
}

void JoinSelection::removeField(int index)
{
    if (index >= 0 && index < fields_.size())
        fields_.removeAt(index);
}

void JoinSelection::clearFields()
{
    fields_.clear();
}

QStringList JoinSelection::fieldEntries() const
{
    QStringList out;
    for (const Field& f : fields_)
        out << alias(f.table) + QLatin1Char('.') + f.column;
    return out;
}

QStringList JoinSelection::statementLines(const Dialect& d, const Association& association) const
{
    if (fields_.isEmpty())
        return {};
    QStringList select, from, where;
    for (const Field& f : fields_)
        select << alias(f.table) + QLatin1Char('.') + d.ident(f.column);
    for (int k = 1; k <= tables_.size(); ++k)
        from << d.ident(tables_.at(k - 1)) + QLatin1Char(' ') + alias(k);
    // Each later table is linked to the first table only, never to the one before it.
    for (int k = 2; k <= tables_.size(); ++k) {
        const auto link = association(tables_.at(k - 1));
        if (!link || link->masterField.isEmpty() || link->detailField.isEmpty())
            throw Error(QStringLiteral("%1与%2之间没有定义关联！  ").arg(tables_.first(), tables_.at(k - 1)));
        where << QStringLiteral("(a1.") + d.ident(link->masterField) + QLatin1Char('=') + alias(k) + QLatin1Char('.')
                     + d.ident(link->detailField) + QLatin1Char(')');
    }
    QStringList lines{QStringLiteral("SELECT ") + select.join(QLatin1Char(',')),
                      QStringLiteral("FROM ") + from.join(QLatin1Char(','))};
    if (!where.isEmpty())
        lines << QStringLiteral("WHERE ") + where.join(QStringLiteral(" and "));
    return lines;
}

} // namespace kesto
