/*
 * Computes the count, sum, average, maximum and minimum of chosen numeric fields of a query in one
 * SQL statement, and turns its single result row into display lines. numericFields picks the
 * fields whose type name is numeric, statement builds the SELECT, and compute runs it and reads
 * the row back by column position. The column order in statement and the offsets in compute must
 * therefore stay in step.
 */
#include "core/statistics/GeneralStatistics.h"

#include "core/db/Database.h"
#include "core/grid/DisplayText.h"

#include <QSqlQuery>

namespace kesto::GeneralStatistics {

QList<int> numericFields(const QueryFields& fields)
{
    QList<int> out;
    for (int i = 0; i < fields.count(); ++i) {
        // Only ftInteger, ftFloat, ftCurrency and ftBCD count as numeric; every other type name is
        // skipped.
        const QString& t = fields.typeNames.at(i);
        if (t == QLatin1String("ftInteger") || t == QLatin1String("ftFloat") || t == QLatin1String("ftCurrency")
            || t == QLatin1String("ftBCD"))
            out.append(i);
    }
    return out;
}

QString statement(const Dialect& d, const QString& from, const QString& firstColumn, const QStringList& columns,
                  const QStringList& names, const QString& condition)
{
    // One COUNT over the first column serves every field, so every line shows the same count,
    // taken from that column's non-null values.
    QString select = QStringLiteral("SELECT COUNT(") + firstColumn + QStringLiteral(") AS ") + d.ident(QStringLiteral("个数"));
    for (int i = 0; i < columns.size(); ++i) {
        const QString& q = columns.at(i);
        const QString bare = names.value(i);
        // Each alias is the field's bare name with a suffix, quoted by the dialect, while `q` is
        // the column expression as given.
        const auto item = [&](const char* fn, const char* suffix) {
            return QLatin1Char(',') + QLatin1String(fn) + QLatin1Char('(') + q + QStringLiteral(") AS ")
                   + d.ident(bare + QString::fromUtf8(suffix));
        };
        // The four aggregates always come in the order SUM, AVG, MAX, MIN, which compute relies
        // on.
        select += item("SUM", "总和") + item("AVG", "平均") + item("MAX", "最大值") + item("MIN", "最小值");
    }
    QString sql = select + QStringLiteral("\nFROM ") + from;
    if (!condition.isEmpty())
        sql += QStringLiteral("\nWHERE ") + condition;
    return sql;
}

QStringList headers()
{
    return {QStringLiteral("序号"), QStringLiteral("字段名称"), QStringLiteral("数据个数"), QStringLiteral("数据总和"),
            QStringLiteral("平均值"), QStringLiteral("最大值"), QStringLiteral("最小值")};
}

namespace {

QString number(const QVariant& v)
{
    // A NULL result, as from aggregates over no rows, shows as empty text.
    if (v.isNull() || !v.isValid())
        return {};
    bool ok = false;
    const double x = v.toDouble(&ok);
    // A value that does not convert to a number is formatted from its text instead.
    if (!ok)
        return hashDotHash(v.toString());
    return hashDotHash(x);
}

} // namespace

QList<Line> compute(Database& db, const QueryFields& fields, const QString& from, const QList<int>& positions,
                    const QString& condition)
{
    QStringList columns, names;
    for (int p : positions) {
        columns << fields.columns.value(p);
        names << fields.names.value(p);
    }
    QSqlQuery q = db.query(statement(db.dialect(), from, fields.columns.value(0), columns, names, condition));
    QList<Line> out;
    // A statement that returns no row gives an empty list.
    if (!q.next())
        return out;
    // A NULL count is shown as "0".
    const QString count = q.value(0).isNull() ? QStringLiteral("0") : q.value(0).toString();
    for (int k = 0; k < positions.size(); ++k) {
        // Column 0 holds the count, so for example the second field (k=1) reads its sum, average,
        // maximum and minimum from columns 5 to 8.
        const int base = 1 + 4 * k;
        out.append(Line{fields.displayNames.value(positions.at(k)), count, number(q.value(base)),
                        number(q.value(base + 1)), number(q.value(base + 2)), number(q.value(base + 3))});
    }
    return out;
}

} // namespace kesto::GeneralStatistics
