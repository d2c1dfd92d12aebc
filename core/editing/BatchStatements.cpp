/*
 * Turns the input of the two batch-modify dialogs into UPDATE statements and runs them. Every
 * value passes through FieldValues::storable first, so a number or date that does not fit raises
 * Error while the statement is being built, and nothing reaches the database. batchModify returns
 * a BoundStatement whose new date value, and whose old date or time value, are bound by name.
 * advancedBatchModify returns plain SQL text with every value written in as a literal. run
 * prepares a BoundStatement and binds its named values before executing it.
 */
#include "core/editing/BatchStatements.h"

#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/FieldValues.h"

namespace kesto::BatchStatements {
namespace {

bool isText(FieldKind k)
{
    return k == FieldKind::String || k == FieldKind::WideString || k == FieldKind::Memo;
}

// A number as the statement will show it; raises Error for anything else.
QString numberText(FieldKind k, const QString& value)
{
    // storable gives the checked value and its text is what the statement shows, e.g. "5" for an
    // Integer field, while "5.5" there raises Error; whitespace-only text becomes NULL and so
    // raises Error too.
    const QVariant v = FieldValues::storable(k, value);
    if (v.isNull())
        throw Error(QStringLiteral("“%1”不是有效的数值").arg(value));
    return v.toString();
}

// A date, time or date-time as ISO text; raises Error when it cannot be read.
QString dateText(FieldKind k, const QString& value)
{
    const QVariant v = FieldValues::storable(k, value);
    if (v.isNull())
        throw Error(QStringLiteral("“%1”不是有效的日期").arg(value));
    return v.toString();
}

// Numbers go in unquoted after the check, dates and times as quoted normalised text, and every
// other kind, pictures and files included, as a quoted escaped literal.
QString literalFor(const Dialect& d, FieldKind k, const QString& value)
{
    if (FieldValues::isNumeric(k))
        return numberText(k, value);
    if (FieldValues::isDateLike(k))
        return d.stringLiteral(dateText(k, value));
    return d.stringLiteral(value);
}

} // namespace

BoundStatement batchModify(const Dialect& d, const QString& table, const QString& field, FieldKind kind,
                           const QString& newValue, const QString& oldValue)
{
    BoundStatement s;
    if (field.isEmpty() || newValue.isEmpty())
        return s;
    const QString col = d.ident(field);
    QString& set = s.assignments;
    set = col;
    if (FieldValues::isDateLike(kind)) {
        set += QStringLiteral("=:Param1");
        s.bindings.insert(QStringLiteral(":Param1"), dateText(kind, newValue));
    } else if (!FieldValues::isNumeric(kind)) {
        // Text, and anything else that is not a checked number (pictures, files).
        set += QLatin1Char('=') + d.stringLiteral(newValue);
    } else {
        set += QLatin1Char('=') + numberText(kind, newValue);
    }
    if (!oldValue.isEmpty()) {
        QString& where = s.condition;
        where = col;
        // Old date and time values are bound as :Param2, while an old date-time value is written
        // in as a quoted literal; either way it is normalised first so it matches the stored text.
        // Example: an Integer field with new "5" and old "3" gives SET <field>=5 and WHERE
        // <field>=3.
        if (kind == FieldKind::Date || kind == FieldKind::Time) {
            where += QStringLiteral("=:Param2");
            s.bindings.insert(QStringLiteral(":Param2"), dateText(kind, oldValue));
        } else if (kind == FieldKind::DateTime) {
            where += QLatin1Char('=') + d.stringLiteral(dateText(kind, oldValue));
        } else if (!FieldValues::isNumeric(kind)) {
            where += QLatin1Char('=') + d.stringLiteral(oldValue);
        } else {
            where += QLatin1Char('=') + numberText(kind, oldValue);
        }
    }
    s.sql = QStringLiteral("UPDATE ") + d.ident(table) + QStringLiteral(" SET ") + set;
    if (!s.condition.isEmpty())
        s.sql += QStringLiteral("\nWHERE ") + s.condition;
    return s;
}

QString advancedAssignments(const Dialect& d, const QList<Assignment>& rows)
{
    // The first row decides: without a field name or a value there is nothing to set, and the
    // empty list then makes advancedBatchModify return nothing as well.
    if (rows.isEmpty() || rows.first().field.isEmpty() || rows.first().value.isEmpty())
        return {};
    QStringList items;
    for (const Assignment& a : rows) {
        // Rows after the first empty field name are ignored even when they are filled.
        if (a.field.isEmpty())
            break;
        const QString col = d.ident(a.field);
        // Only later rows can reach this with an empty value, since an empty first value ended the
        // work above; an empty text value stays an empty quoted string.
        if (a.value.isEmpty() && !isText(a.kind))
            items << col + QStringLiteral("=NULL"); // an emptied number or date is no value
        else if (FieldValues::isDateLike(a.kind))
            items << col + QStringLiteral(" = ") + literalFor(d, a.kind, a.value);
        else
            items << col + QLatin1Char('=') + literalFor(d, a.kind, a.value);
    }
    return items.join(QLatin1Char(','));
}

QString advancedBatchModify(const Dialect& d, const QString& table, const QList<Assignment>& rows,
                            const QString& condition)
{
    const QString list = advancedAssignments(d, rows);
    if (list.isEmpty())
        return {};
    QString sql = QStringLiteral("UPDATE ") + d.ident(table) + QStringLiteral(" SET ") + list;
    // A blank condition leaves out WHERE, so the statement changes every row; a condition that is
    // not blank goes in as typed.
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return sql;
}

void run(Database& db, const BoundStatement& statement)
{
    // An empty statement, as batchModify returns for missing input, runs nothing.
    if (statement.isEmpty())
        return;
    QSqlQuery q = db.prepare(statement.sql);
    for (auto it = statement.bindings.cbegin(); it != statement.bindings.cend(); ++it)
        q.bindValue(it.key(), it.value());
    Database::run(q);
}

} // namespace kesto::BatchStatements
