#pragma once

#include "core/query/QueryCondition.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {

class Dialect;

// The statements of the summary report ("数据汇总报表") and the chart analysis
// ("统计分析图表"): grouped aggregates of chosen columns under up to three conditions.
namespace SummaryStatement {

enum class Aggregate { Sum, Avg, Count }; // "总和", "平均", "个数"

// The result column an aggregate of `field` gives: f总和, f均值, or 累计个数 for every
// field alike.
QString resultName(const QString& field, Aggregate aggregate);
// "SUM(f) As f总和,..." / "AVG(f) As f均值,..." / "COUNT(*) As 累计个数" (once).
QString aggregateList(const Dialect& d, const QStringList& fields, Aggregate aggregate);

// One condition row: "查询项目", "操作符", "查询值".
struct ConditionRow {
    QString field; // empty: the row is not used
    FieldKind kind = FieldKind::String;
    QueryCondition::Op op = QueryCondition::Op::Equal;
    QString value;
};
// The rows that count (a field and a value, or an emptiness test) joined with " and ",
// each built by the shared condition builder. Raises QueryCondition::ValueError.
QString conditionText(const Dialect& d, const QList<ConditionRow>& rows);

// "SELECT G,A" / "FROM table" / "WHERE condition" / "GROUP BY G" with grouping,
// "SELECT *" / "FROM table" / "WHERE condition" without.
QString summary(const Dialect& d, const QString& table, const QStringList& groups, const QStringList& fields,
                Aggregate aggregate, bool grouped, const QString& condition);

// "SELECT SUM(c1),SUM(c2) FROM (statement) s": footer sums in one aggregate.
QString footerSums(const Dialect& d, const QString& statement, const QStringList& columns);
// The columns that get a footer sum: without grouping the ticked fields, with grouping
// the totals and the counts (an average of averages would mislead).
QStringList footerColumns(const QStringList& resultColumns, const QStringList& fields, Aggregate aggregate,
                          bool grouped);

enum class TimeGroup { None, Year, Month }; // "日" groups by the values themselves

struct ChartRequest {
    QString table;
    QStringList groups;
    QList<FieldKind> groupKinds;
    QStringList fields;
    Aggregate aggregate = Aggregate::Sum;
    TimeGroup time = TimeGroup::None;
    QString condition;
};

struct ChartStatement {
    QString sql;
    QString groupText;      // the chart's foot text: the group list
    int labelColumn = 0;    // result position of the bar labels
    QList<int> valueColumns; // result positions of the series
    QStringList seriesTitles;
    QString axisTitle;
    // The same order for a grid that reads the statement as a derived table (its own
    // ORDER BY is lost there): the time label's year and month as numbers; empty
    // without time grouping.
    QString gridOrder;
};

// The chart's grouped statement. Time grouping replaces the last ticked date column by
// its year ("年份", e.g. 2004) or year-month ("月份", e.g. 2004-3) label, computed in a
// derived table so that no work table is written; bars then come in year and month
// order as numbers. Without time grouping (or without a date column) the groups are
// used as they are and the first labels the bars.
ChartStatement chart(const Dialect& d, const ChartRequest& request);

} // namespace SummaryStatement
} // namespace kesto
