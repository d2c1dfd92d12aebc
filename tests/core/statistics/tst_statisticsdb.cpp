/*
 * Runs the statistics code against a real database on every backend. StatisticsDbTest builds a 货物
 * table of four rows: one row has a null 编号 and a null 单价, and the dates span 2003 to 2005. The
 * tests feed GeneralStatistics::compute, the SQL from summary and footerSums, chart with
 * readBarChart, SqlReportRows paging and LinkedDetailRows with that data and check the numbers
 * that come back. A last test checks the geometry from layOutBarChart without a database.
 */
#include "core/db/Database.h"
#include "core/statistics/BarChart.h"
#include "core/statistics/GeneralStatistics.h"
#include "core/statistics/ReportRows.h"
#include "core/statistics/SummaryStatement.h"
#include "support/TestDatabases.h"

#include <QSqlQuery>
#include <algorithm>
#include <QSqlRecord>

using namespace kesto;
using namespace kesto::SummaryStatement;
using kesto::test::DatabaseTest;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese table and column names in the source become
// text.
QString u(const char* s) { return QString::fromUtf8(s); }

// 货物: a null in the first column, two months in 2004 whose labels sort wrongly as text,
// and a second date column.
class StatisticsDbTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return; // no server of that kind
        const Dialect& d = dialect();
        // Column types come from the dialect, so one CREATE works on every backend. %1 is the
        // integer type (编号 and 数量), %2 a 20-character string, %3 float and %4 date (日期 and 到货).
        db().exec(u("CREATE TABLE 货物(编号 %1, 类别 %2, 数量 %1, 单价 %3, 日期 %4, 到货 %4)")
                      .arg(d.createColumnType(DType::Integer, 0), d.createColumnType(DType::String, 20),
                           d.createColumnType(DType::Float, 0), d.createColumnType(DType::Date, 0)));
        const QStringList c{u("编号"), u("类别"), u("数量"), u("单价"), u("日期"), u("到货")};
        db().insertRow(u("货物"), c, {1, u("甲"), 10, 2.5, u("2004-03-05"), u("2005-01-01")});
        db().insertRow(u("货物"), c, {2, u("甲"), 20, 1.25, u("2004-10-07"), u("2005-01-01")});
        db().insertRow(u("货物"), c, {3, u("乙"), 5, 4.0, u("2004-03-20"), u("2005-02-01")});
        // The null 编号 and null 单价 test how counts and averages skip nulls. The 2003 date adds a
        // separate year and month group.
        db().insertRow(u("货物"), c, {QVariant(), u("乙"), 1, QVariant(), u("2003-12-31"), u("2005-02-01")});
    }

    // The QueryFields lists run parallel by index. 单价 gets a different display name so the tests
    // can see display names used. columns holds each name quoted by the dialect.
    QueryFields fields()
    {
        QueryFields f;
        f.names = {u("编号"), u("类别"), u("数量"), u("单价"), u("日期")};
        f.displayNames = {u("编号"), u("类别"), u("数量"), u("单价(元)"), u("日期")};
        f.typeNames = {u("ftInteger"), u("ftString"), u("ftInteger"), u("ftFloat"), u("ftDate")};
        for (const QString& n : f.names)
            f.columns << dialect().ident(n);
        return f;
    }

    // Reads every column of every row as a string, in the order the query returns them.
    QList<QStringList> rowsOf(const QString& sql)
    {
        QList<QStringList> out;
        QSqlQuery q = db().query(sql);
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row;
        }
        return out;
    }
};

} // namespace

TEST_P(StatisticsDbTest, GeneralStatisticsReadsByPosition)
{
    using GeneralStatistics::Line;
    // Positions 2 and 3 in fields() are 数量 and 单价. For 数量: sum 10+20+5+1=36, average 36/4=9, max
    // 20, min 1. The count of 3 comes from the three non-null 编号. For 单价 the null row is skipped:
    // sum 2.5+1.25+4=7.75, average 7.75/3≈2.583, shown as 2.58.
    auto lines = GeneralStatistics::compute(db(), fields(), u("货物"), {2, 3}, {});
    ASSERT_EQ(lines.size(), 2);
    // The count is of the first column's values: the row without a number is not counted.
    EXPECT_EQ(lines[0].count, u("3"));
    EXPECT_EQ(lines[0].displayName, u("数量"));
    EXPECT_EQ(lines[0].sum, u("36"));
    EXPECT_EQ(lines[0].average, u("9"));
    EXPECT_EQ(lines[0].maximum, u("20"));
    EXPECT_EQ(lines[0].minimum, u("1"));
    EXPECT_EQ(lines[1].displayName, u("单价(元)"));
    EXPECT_EQ(lines[1].sum, u("7.75"));
    EXPECT_EQ(lines[1].average, u("2.58"));

    // No rows: empty cells and a count of 0, not an error.
    lines = GeneralStatistics::compute(db(), fields(), u("货物"), {2}, u("数量 > 1000"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].count, u("0"));
    EXPECT_TRUE(lines[0].sum.isEmpty());
    EXPECT_TRUE(lines[0].minimum.isEmpty());
}

TEST_P(StatisticsDbTest, LongColumnNamesKeepTheirAggregatesApart)
{
    // 20 characters plus "最大值" pass PostgreSQL's 63 bytes: the aliases are cut and
    // would collide, so the row is read by position.
    const QString longName = QString(20, QChar(0x957F));
    // U+957F takes 3 bytes in UTF-8, so the name is 60 bytes, and with "最大值" (9 bytes) added it
    // reaches 69.
    db().exec(u("CREATE TABLE 长名(编号 %1, %2 %1)").arg(dialect().createColumnType(DType::Integer, 0), dialect().ident(longName)));
    db().insertRow(u("长名"), {u("编号"), longName}, {1, 4});
    db().insertRow(u("长名"), {u("编号"), longName}, {2, 8});
    QueryFields f;
    f.names = {u("编号"), longName};
    f.displayNames = f.names;
    f.typeNames = {u("ftInteger"), u("ftInteger")};
    f.columns = {dialect().ident(u("编号")), dialect().ident(longName)};
    // Position 1 is the long column. The sum 4+8=12 and distinct max and min show that each
    // aggregate came from its own position.
    const auto lines = GeneralStatistics::compute(db(), f, u("长名"), {1}, {});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].sum, u("12"));
    EXPECT_EQ(lines[0].maximum, u("8"));
    EXPECT_EQ(lines[0].minimum, u("4"));
}

TEST_P(StatisticsDbTest, SummaryAndFooterSums)
{
    // Grouping by 类别 gives two rows, 甲 and 乙. footerSums then totals the 数量总和 alias over them:
    // 30+6=36.
    const QString grouped = summary(dialect(), u("货物"), {u("类别")}, {u("数量"), u("单价")}, Aggregate::Sum, true, {});
    EXPECT_EQ(rowsOf(grouped + u(" ORDER BY 类别")).size(), 2);
    const QString sums = footerSums(dialect(), grouped, {u("数量总和")});
    EXPECT_EQ(db().scalar(sums).toInt(), 36);

    // Ungrouped, with 类别 = 甲: two rows, and the footer total is 10+20=30.
    const QString plain = summary(dialect(), u("货物"), {}, {u("数量")}, Aggregate::Sum, false,
                                  conditionText(dialect(), {{u("类别"), FieldKind::String, QueryCondition::Op::Equal, u("甲")}}));
    EXPECT_EQ(rowsOf(plain).size(), 2);
    EXPECT_EQ(db().scalar(footerSums(dialect(), plain, {u("数量")})).toInt(), 30);
    // Over no rows the sum is empty, not an error.
    EXPECT_TRUE(db().scalar(footerSums(dialect(), plain + u(" AND 数量 > 100"), {u("数量")})).isNull());
}

TEST_P(StatisticsDbTest, ChartLabelsAndOrder)
{
    // A user's own table named Temp is neither dropped nor touched.
    const QString temp = dialect().ident(u("Temp"));
    // A user table named Temp is created because the chart statement with time grouping uses a
    // subquery aliased Temp. The check at the end shows the user's table is untouched.
    db().exec(u("CREATE TABLE %1(x %2)").arg(temp, dialect().createColumnType(DType::Integer, 0)));
    db().insertRow(u("Temp"), {u("x")}, {7});

    ChartRequest r;
    r.table = u("货物");
    r.groups = {u("日期")};
    r.groupKinds = {FieldKind::Date};
    r.fields = {u("数量")};
    r.time = TimeGroup::Month;
    ChartStatement s = chart(dialect(), r);
    // Month groups: 2003-12 holds 1, 2004-3 holds 10+5=15, 2004-10 holds 20. Ordering by year and
    // month as numbers puts 2004-3 before 2004-10, where text order would not.
    BarChartData data = readBarChart(db(), s, u("货物拄状分析图"));
    // Year and month in number order, labels joined as text.
    EXPECT_EQ(data.labels, (QStringList{u("2003-12"), u("2004-3"), u("2004-10")}));
    ASSERT_EQ(data.series.size(), 1);
    EXPECT_EQ(data.series[0].values, (QList<double>{1, 15, 20}));

    r.time = TimeGroup::Year;
    data = readBarChart(db(), chart(dialect(), r), {});
    EXPECT_EQ(data.labels, (QStringList{u("2003"), u("2004")}));

    // Two date columns: only the last ticked one is grouped by time.
    r.groups = {u("日期"), u("到货")};
    r.groupKinds = {FieldKind::Date, FieldKind::Date};
    r.time = TimeGroup::Month;
    r.aggregate = Aggregate::Count;
    s = chart(dialect(), r);
    // Only the last date group, 到货, is replaced by the month, while 日期 stays as it is, so the four
    // distinct 日期 values each form their own label.
    EXPECT_EQ(s.groupText, u("日期,月份"));
    data = readBarChart(db(), s, {});
    EXPECT_EQ(data.labels.size(), 4); // every 日期 is its own group
    EXPECT_TRUE(data.labels.contains(u("2005-1")));

    EXPECT_EQ(db().scalar(u("SELECT x FROM ") + temp).toInt(), 7);
}

TEST_P(StatisticsDbTest, ReportRowsReadOnePageAtATime)
{
    // 数量 > 1 keeps 20, 10 and 5, in descending order: (甲, 1.25), (甲, 2.5), (乙, 4). The second page
    // asks for two rows from offset 2 and gets the one that is left.
    SqlReportRows rows(db(), u("货物"), u("数量 > 1"), dialect().ident(u("数量")) + u(" DESC"),
                       {{dialect().ident(u("类别")), FieldKind::String}, {dialect().ident(u("单价")), FieldKind::Float}});
    EXPECT_EQ(rows.count(), 3);
    EXPECT_EQ(rows.rows(0, 2), (QList<QStringList>{{u("甲"), u("1.25")}, {u("甲"), u("2.5")}}));
    EXPECT_EQ(rows.rows(2, 2), (QList<QStringList>{{u("乙"), u("4")}}));
}

// A printed list's detail rows under one master: the value is bound, never spliced.
TEST_P(StatisticsDbTest, LinkedDetailRowsOfOneMaster)
{
    LinkedDetailRows details(db(), u("货物"), {u("编号"), u("数量")}, dialect().ident(u("类别")));
    QList<QStringList> rows = details.rows(u("甲"));
    // The rows are sorted as strings because the query gives no order. The text with a quote in it
    // matches nothing, and an empty column list yields no rows.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<QStringList>{{u("1"), u("10")}, {u("2"), u("20")}}));
    EXPECT_TRUE(details.rows(u("甲' OR '1'='1")).isEmpty());
    EXPECT_TRUE(LinkedDetailRows(db(), u("货物"), {}, dialect().ident(u("类别"))).rows(u("甲")).isEmpty());
}

TEST_P(StatisticsDbTest, TooManyGroupsDrawTheFirstOnes)
{
    {
        Transaction t(db());
        QSqlQuery insert = db().prepareInsert(u("货物"), {u("编号"), u("类别"), u("数量")});
        // Inserts MaxBars+5 extra categories in one transaction. Their labels are zero-padded to
        // four digits, so text order matches number order and k0000 sorts first, ahead of 甲 and 乙.
        for (int i = 0; i < BarChartData::MaxBars + 5; ++i) {
            insert.bindValue(0, 100 + i);
            insert.bindValue(1, QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0')));
            insert.bindValue(2, i);
            Database::run(insert);
        }
        t.commit();
    }
    ChartRequest r;
    r.table = u("货物");
    r.groups = {u("类别")};
    r.groupKinds = {FieldKind::String};
    r.fields = {u("数量")};
    const BarChartData data = readBarChart(db(), chart(dialect(), r), {});
    // readBarChart keeps only the first MaxBars groups and sets truncated.
    EXPECT_TRUE(data.truncated);
    EXPECT_EQ(data.labels.size(), BarChartData::MaxBars);
    EXPECT_EQ(data.labels.first(), u("k0000"));
}

KESTO_ON_EVERY_BACKEND(StatisticsDbTest);

TEST(BarChartLayout, BarsStandInThePlot)
{
    BarChartData data;
    // Two series over three labels: the first is 10, 20, 30, the second is -5 each, so the value
    // range must reach from -5 to 30 and hold a zero line.
    data.series = {{u("数量"), {}}, {u("金额"), {}}};
    for (int i = 0; i < 3; ++i) {
        data.labels << QString::number(i);
        data.series[0].values << (i + 1) * 10;
        data.series[1].values << -5;
    }
    const BarChartLayout l = layOutBarChart(data, QRectF(0, 0, 800, 400));
    ASSERT_EQ(l.bars.size(), 2);
    ASSERT_EQ(l.bars[0].size(), 3);
    EXPECT_LE(l.low, -5);
    EXPECT_GE(l.high, 30);
    // Taller values, taller bars; negative bars hang below the zero line.
    EXPECT_GT(l.bars[0][2].height(), l.bars[0][0].height());
    EXPECT_NEAR(l.bars[1][0].top(), l.bars[0][0].bottom(), 0.01);
    // Bars of one label stand side by side inside the plot.
    EXPECT_LE(l.bars[0][0].right(), l.bars[1][0].left() + 0.01);
    EXPECT_GE(l.bars[0][0].left(), l.plot.left());
    EXPECT_LE(l.bars[1][2].right(), l.plot.right() + 0.01);
    EXPECT_FALSE(data.truncated);
}
