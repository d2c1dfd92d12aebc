#pragma once

#include "core/query/QueryFields.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {

class Database;
class Dialect;

// "一般统计": count, sum, average, maximum and minimum of numeric fields over the rows
// of the current query, all in one aggregate statement.
namespace GeneralStatistics {

// Positions of the fields that can be totalled: integer, float, currency and BCD, in
// table order. Automatic numbers are not among them.
QList<int> numericFields(const QueryFields& fields);

// "SELECT COUNT(<first column>) AS 个数,SUM(q) AS q总和,AVG(q) AS q平均,MAX(q) AS
// q最大值,MIN(q) AS q最小值,..." / "FROM <table>" / "WHERE <condition>", one line each.
// Aliases are spelled for the backend; the result is read by position, so an alias the
// server shortens does no harm.
// `columns` as the statement spells them, `names` their bare names for the aliases.
QString statement(const Dialect& d, const QString& from, const QString& firstColumn, const QStringList& columns,
                  const QStringList& names, const QString& condition);

// One result line per field.
struct Line {
    QString displayName;
    QString count, sum, average, maximum, minimum; // "0.##"; empty over no values
};
// The result grid's rows (title row first): 序号, 字段名称, 数据个数, 数据总和, 平均值, 最大值, 最小值.
QStringList headers();

// Runs the statement for the fields at `positions` of `fields` and reads the one row.
// Raises DbError when the database refuses it.
QList<Line> compute(Database& db, const QueryFields& fields, const QString& from, const QList<int>& positions,
                    const QString& condition);

} // namespace GeneralStatistics
} // namespace kesto
