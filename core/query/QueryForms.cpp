/*
 * Turns the query dialogs' inputs into condition text and checks, apart from their windows.
 * generalCondition chains the usable general-query rows with "and". ConditionList keeps each
 * advanced piece with its connector and caption, so the shown lines and the statement text stay in
 * step through adds and removals. checkSortChoice checks a sort row's field against the rows
 * already chosen.
 */
#include "core/query/QueryForms.h"

namespace kesto::QueryForms {

QString generalCondition(const Dialect& d, const QList<GeneralRow>& rows, bool fuzzy)
{
    using namespace QueryCondition;
    QStringList parts;
    for (const GeneralRow& row : rows) {
        // A row with no field or an empty value adds nothing, so a dialog with every row empty
        // gives an empty string.
        if (!row.field || row.value.isEmpty())
            continue;
        // Fuzzy matching applies only to text-class fields; numbers and dates are still compared
        // with Equal when `fuzzy` is set.
        const bool like = fuzzy && typeClassOf(row.field->kind) == TypeClass::Text;
        parts << comparison(d, *row.field, like ? Op::Like : Op::Equal, row.value);
    }
    return parts.join(QStringLiteral(" and "));
}

void ConditionList::add(const QString& connector, const QString& connectorCaption, const QString& piece,
                        const QString& line)
{
    // The first piece is stored without a connector or caption whatever the caller passes.
    if (pieces_.isEmpty())
        pieces_.append({{}, {}, piece, line});
    else
        pieces_.append({connector, connectorCaption, piece, line});
}

void ConditionList::remove(int index)
{
    if (index < 0 || index >= pieces_.size())
        return;
    pieces_.removeAt(index);
    // Keeps the first piece bare after a removal: removing piece 0 of "a", "and b" leaves "b", not
    // "and b".
    if (!pieces_.isEmpty()) {
        pieces_.first().connector.clear();
        pieces_.first().connectorCaption.clear();
    }
}

void ConditionList::clear()
{
    pieces_.clear();
}

QStringList ConditionList::lines() const
{
    QStringList out;
    for (const Piece& p : pieces_)
        out << (p.connectorCaption.isEmpty() ? p.line : p.connectorCaption + QLatin1Char(' ') + p.line);
    return out;
}

QString ConditionList::text() const
{
    QStringList out;
    for (const Piece& p : pieces_)
        out << (p.connector.isEmpty() ? p.condition : p.connector + QLatin1Char(' ') + p.condition);
    return out.join(QLatin1Char(' '));
}

QString checkSortChoice(const QList<int>& chosen, int row, int field)
{
    static const QString tooEarly[] = {
        QStringLiteral("第一排序未设置不能设置第二排序！  "),
        QStringLiteral("第二排序未设置不能设置第三排序！  "),
        QStringLiteral("第三排序未设置不能设置第四排序！  "),
    };
    if (field < 0)
        return {};
    // Rows 1 to 3 need the row above set; value() makes a missing entry count as unset, so row 2
    // with chosen {4} gives the second message. Row 0 skips this check.
    if (row > 0 && row <= 3 && chosen.value(row - 1, -1) < 0)
        return tooEarly[row - 1];
    // The row's own entry is skipped, so choosing again the field it already holds is allowed.
    for (int i = 0; i < chosen.size(); ++i)
        if (i != row && chosen.at(i) == field)
            return QStringLiteral("此字段已被设置！  ");
    return {};
}

} // namespace kesto::QueryForms
