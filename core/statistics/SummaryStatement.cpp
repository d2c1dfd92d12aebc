/*
 * Builds the SQL text of the summary report and of the chart: the aggregate lists and their column
 * names, the WHERE text from condition rows, the grouped statement, the footer sums over it, and
 * the chart's grouped statement with its result layout. Identifiers pass through the dialect's
 * ident(); condition text and the statement given to footerSums are spliced in as given.
 */
#include "core/statistics/SummaryStatement.h"

#include "core/db/Dialect.h"

#include <algorithm>

namespace kesto::SummaryStatement {

namespace {

QString joinIdents(const Dialect& d, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << d.ident(n);
    return out.join(QLatin1Char(','));
}

bool isDate(FieldKind k) { return k == FieldKind::Date || k == FieldKind::DateTime; }

} // namespace

QString resultName(const QString& field, Aggregate aggregate)
{
    switch (aggregate) {
    case Aggregate::Sum: return field + QStringLiteral("总和");
    case Aggregate::Avg: return field + QStringLiteral("均值");
    case Aggregate::Count: break;
    }
    // Count gives the same name whatever the field, so aggregateList emits it only once.
    return QStringLiteral("累计个数");
}

QString aggregateList(const Dialect& d, const QStringList& fields, Aggregate aggregate)
{
    // The fields are ignored here: there is one COUNT(*) per group.
    if (aggregate == Aggregate::Count)
        return QStringLiteral("COUNT(*) As ") + d.ident(resultName({}, aggregate));
    const QString fn = aggregate == Aggregate::Sum ? QStringLiteral("SUM") : QStringLiteral("AVG");
    QStringList items;
    // Fields {q, r} with Sum give "SUM(q) As q总和,SUM(r) As r总和", with each name quoted by the
    // dialect.
    for (const QString& f : fields)
        items << fn + QLatin1Char('(') + d.ident(f) + QStringLiteral(") As ") + d.ident(resultName(f, aggregate));
    return items.join(QLatin1Char(','));
}

QString conditionText(const Dialect& d, const QList<ConditionRow>& rows)
{
    QStringList parts;
    for (const ConditionRow& r : rows) {
        if (r.field.isEmpty())
            continue;
        // A row with no field is not used. A row whose operator needs a value but has none is
        // dropped rather than compared with empty text.
        if (QueryCondition::needsValue(r.op) && r.value.isEmpty())
            continue;
        parts << QueryCondition::comparison(d, QueryCondition::column(d, r.field, r.kind), r.op, r.value);
    }
    // When no row is usable the text is empty, which summary and chart both take as no WHERE.
    return parts.join(QStringLiteral(" and "));
}

QString summary(const Dialect& d, const QString& table, const QStringList& groups, const QStringList& fields,
                Aggregate aggregate, bool grouped, const QString& condition)
{
    const QString g = joinIdents(d, groups);
    // Without grouping, the groups, fields and aggregate are not used, and the statement selects
    // every column of the table.
    QString sql = grouped ? QStringLiteral("SELECT ") + g + QLatin1Char(',') + aggregateList(d, fields, aggregate)
                          : QStringLiteral("SELECT *");
    sql += QStringLiteral("\nFROM ") + d.ident(table);
    if (!condition.isEmpty())
        sql += QStringLiteral("\nWHERE ") + condition;
    if (grouped)
        sql += QStringLiteral("\nGROUP BY ") + g;
    return sql;
}

QString footerSums(const Dialect& d, const QString& statement, const QStringList& columns)
{
    QStringList items;
    for (const QString& c : columns)
        items << QStringLiteral("SUM(") + d.ident(c) + QLatin1Char(')');
    // The statement becomes a derived table named kesto_sums, so its WHERE and GROUP BY apply
    // before the summing.
    return QStringLiteral("SELECT ") + items.join(QLatin1Char(',')) + QStringLiteral(" FROM (") + statement
           + QStringLiteral(") kesto_sums");
}

QStringList footerColumns(const QStringList& resultColumns, const QStringList& fields, Aggregate aggregate,
                          bool grouped)
{
    QStringList out;
    for (const QString& c : resultColumns) {
        bool takes = false;
        // Result columns keep their own order. Ungrouped, the ticked fields are taken; grouped
        // with Count, 累计个数; grouped with Sum, each f总和; grouped with Avg, nothing.
        if (!grouped)
            takes = fields.contains(c);
        else if (aggregate == Aggregate::Count)
            takes = c == resultName({}, aggregate);
        else if (aggregate == Aggregate::Sum)
            takes = std::any_of(fields.cbegin(), fields.cend(), [&](const QString& f) { return resultName(f, aggregate) == c; });
        if (takes)
            out << c;
    }
    return out;
}

ChartStatement chart(const Dialect& d, const ChartRequest& r)
{
    ChartStatement out;
    int dateColumn = -1;
    if (r.time != TimeGroup::None) {
        // The loop keeps the last date-typed group, so when there are two date groups the later
        // one is time-grouped.
        for (int i = 0; i < r.groups.size(); ++i)
            if (isDate(r.groupKinds.value(i)))
                dateColumn = i;
    }
    // This name is also set when time is None, but it is used only when a date column was found.
    const QString timeName = r.time == TimeGroup::Year ? QStringLiteral("年份") : QStringLiteral("月份");
    QStringList groupSql;
    QStringList groupNames;
    for (int i = 0; i < r.groups.size(); ++i) {
        // The date group is replaced by the label's name, so SELECT and GROUP BY use that derived
        // column.
        groupSql << d.ident(i == dateColumn ? timeName : r.groups.at(i));
        groupNames << (i == dateColumn ? timeName : r.groups.at(i));
    }
    const QString g = groupSql.join(QLatin1Char(','));
    out.groupText = groupNames.join(QLatin1Char(','));

    QString from = d.ident(r.table);
    QString order = g;
    if (dateColumn >= 0) {
        const QString col = d.ident(r.groups.at(dateColumn));
        const QString year = QStringLiteral("YEAR(") + col + QLatin1Char(')');
        const QString month = QStringLiteral("MONTH(") + col + QLatin1Char(')');
        // Labels are joined as text ('2004'+'-'+'3' would add up as numbers).
        QString label = QStringLiteral("CAST(") + year + QStringLiteral(" AS TEXT)");
        // kesto_year and kesto_month are carried in the derived table only to order the groups.
        QString extra = year + QStringLiteral(" AS kesto_year");
        // Ordering by the label text would put "2004-10" before "2004-3". Taking MIN of each
        // group's year (and month) orders the groups as numbers instead.
        order = QStringLiteral("MIN(kesto_year)");
        const QString shown = d.ident(timeName);
        // Under year grouping the label is the year alone, so a numeric cast orders the grid.
        out.gridOrder = QStringLiteral("CAST(") + shown + QStringLiteral(" AS INTEGER)");
        if (r.time == TimeGroup::Month) {
            label += QStringLiteral("||'-'||CAST(") + month + QStringLiteral(" AS TEXT)");
            extra += QStringLiteral(",") + month + QStringLiteral(" AS kesto_month");
            order += QStringLiteral(",MIN(kesto_month)");
            // Years of four digits, then the month after the dash.
            out.gridOrder = QStringLiteral("CAST(SUBSTR(%1,1,4) AS INTEGER),CAST(SUBSTR(%1,6) AS INTEGER)").arg(shown);
        }
        // For example, a date of 2004-03-15 under Month grouping gets the label 2004-3, kesto_year
        // 2004 and kesto_month 3.
        from = QStringLiteral("(SELECT *,") + label + QStringLiteral(" AS ") + d.ident(timeName) + QLatin1Char(',')
               + extra + QStringLiteral(" FROM ") + d.ident(r.table) + QStringLiteral(") Temp");
    }
    out.sql = QStringLiteral("SELECT ") + g + QLatin1Char(',') + aggregateList(d, r.fields, r.aggregate)
              + QStringLiteral("\nFROM ") + from;
    if (!r.condition.isEmpty())
        out.sql += QStringLiteral("\nWHERE ") + r.condition;
    out.sql += QStringLiteral("\nGROUP BY ") + g + QStringLiteral("\nORDER BY ") + order;

    out.labelColumn = dateColumn >= 0 ? dateColumn : 0;
    // The aggregates follow the groups in the SELECT: groups {部门, 日期} with fields {q, r} put the
    // series at positions 2 and 3.
    const int first = int(r.groups.size());
    if (r.aggregate == Aggregate::Count) {
        out.valueColumns = {first};
        // Count has one series, titled by the first field, or left empty when no field is ticked.
        out.seriesTitles = {r.fields.value(0)};
        out.axisTitle = resultName({}, r.aggregate);
    } else {
        for (int k = 0; k < r.fields.size(); ++k)
            out.valueColumns << first + k;
        out.seriesTitles = r.fields;
        out.axisTitle = r.fields.join(QStringLiteral("、"));
    }
    return out;
}

} // namespace kesto::SummaryStatement
