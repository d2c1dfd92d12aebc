/*
 * Checks the exact SQL text the statistics builders produce for the SQLite dialect, without a
 * database, along with the plain helpers beside them. These are numericFields, footerColumns,
 * conditionText, chart, the PrintFields column layout and its ini storage, and pickField. Most
 * tests are tables of cases, labelled by name so a failure shows which case broke.
 */
#include "core/db/Dialect.h"
#include "core/statistics/GeneralStatistics.h"
#include "core/statistics/PickRows.h"
#include "core/statistics/PrintFields.h"
#include "core/statistics/SummaryStatement.h"
#include "core/config/ConfigFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kesto;
using namespace kesto::SummaryStatement;
using Op = QueryCondition::Op;

namespace {

// One SQLite dialect is created on first use and kept for the rest of the run. Names in the
// expected texts appear unquoted.
const Dialect& sqlite()
{
    static const std::unique_ptr<Dialect> d = Dialect::create(DbKind::SQLite);
    return *d;
}

QString u(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(GeneralStatisticsStatement, Shapes)
{
    struct Case {
        QStringList columns;
        const char* condition;
        const char* expected;
    } cases[] = {
        {{}, "", "SELECT COUNT(编号) AS 个数\nFROM 职工"},
        {{u("工资")}, "工资 > 100",
         "SELECT COUNT(编号) AS 个数,SUM(工资) AS 工资总和,AVG(工资) AS 工资平均,MAX(工资) AS 工资最大值,"
         "MIN(工资) AS 工资最小值\nFROM 职工\nWHERE 工资 > 100"},
        {{u("工资"), u("奖金")}, "",
         "SELECT COUNT(编号) AS 个数,SUM(工资) AS 工资总和,AVG(工资) AS 工资平均,MAX(工资) AS 工资最大值,"
         "MIN(工资) AS 工资最小值,SUM(奖金) AS 奖金总和,AVG(奖金) AS 奖金平均,MAX(奖金) AS 奖金最大值,"
         "MIN(奖金) AS 奖金最小值\nFROM 职工"},
    };
    // The count always uses the given key column, even with no other columns. Each further column
    // adds SUM, AVG, MAX and MIN in that order, and a WHERE line appears only for a non-empty
    // condition.
    for (const Case& c : cases)
        EXPECT_EQ(GeneralStatistics::statement(sqlite(), u("职工"), u("编号"), c.columns, c.columns, u(c.condition)),
                  u(c.expected));
}

TEST(GeneralStatisticsStatement, NumericFieldsLeaveOutAutoNumbersAndText)
{
    QueryFields f;
    f.names = {"a", "b", "c", "d", "e", "f", "g"};
    f.typeNames = {"ftAutoInc", "ftInteger", "ftString", "ftFloat", "ftCurrency", "ftBCD", "ftDate"};
    // Auto-increment, string and date types are left out, so only positions 1, 3, 4 and 5
    // (integer, float, currency, BCD) remain.
    EXPECT_EQ(GeneralStatistics::numericFields(f), (QList<int>{1, 3, 4, 5}));
}

TEST(SummaryStatementText, SummaryShapes)
{
    const QStringList three{u("数量"), u("单价"), u("金额")};
    struct Case {
        const char* name;
        QStringList groups;
        QStringList fields;
        Aggregate aggregate;
        bool grouped;
        const char* condition;
        const char* expected;
    } cases[] = {
        {"sum", {u("类别")}, {u("数量"), u("金额")}, Aggregate::Sum, true, "",
         "SELECT 类别,SUM(数量) As 数量总和,SUM(金额) As 金额总和\nFROM 货物\nGROUP BY 类别"},
        {"average with two groups and a condition", {u("类别"), u("产地")}, {u("单价")}, Aggregate::Avg, true, "数量 > 1",
         "SELECT 类别,产地,AVG(单价) As 单价均值\nFROM 货物\nWHERE 数量 > 1\nGROUP BY 类别,产地"},
        {"a count is one column whatever is ticked", {u("类别")}, three, Aggregate::Count, true, "",
         "SELECT 类别,COUNT(*) As 累计个数\nFROM 货物\nGROUP BY 类别"},
        {"not grouped lists every column", {u("类别")}, three, Aggregate::Sum, false, "数量 > 1",
         "SELECT *\nFROM 货物\nWHERE 数量 > 1"},
    };
    // Grouped sums and averages get the suffixes 总和 and 均值, and a count becomes a single COUNT(*)
    // whatever fields are ticked. Ungrouped, the statement is SELECT * with the condition, and
    // groups and fields are ignored.
    for (const Case& c : cases)
        EXPECT_EQ(summary(sqlite(), u("货物"), c.groups, c.fields, c.aggregate, c.grouped, u(c.condition)), u(c.expected))
            << c.name;
}

TEST(SummaryStatementText, FooterColumns)
{
    const QStringList fields{u("数量"), u("金额")};
    // Ungrouped, the footer totals the ticked fields found among the columns. Grouped, it totals
    // the sum aliases or the count column, and an average has nothing to total.
    EXPECT_EQ(footerColumns({u("编号"), u("数量"), u("名称"), u("金额")}, fields, Aggregate::Sum, false),
              (QStringList{u("数量"), u("金额")}));
    EXPECT_EQ(footerColumns({u("类别"), u("数量总和"), u("金额总和")}, fields, Aggregate::Sum, true),
              (QStringList{u("数量总和"), u("金额总和")}));
    EXPECT_EQ(footerColumns({u("类别"), u("累计个数")}, fields, Aggregate::Count, true), (QStringList{u("累计个数")}));
    EXPECT_TRUE(footerColumns({u("类别"), u("数量均值")}, fields, Aggregate::Avg, true).isEmpty());
}

TEST(SummaryStatementText, ConditionRows)
{
    struct Case {
        const char* name;
        QList<ConditionRow> rows;
        const char* expected;
    } cases[] = {
        {"empty rows give nothing", {{}, {}, {}}, ""},
        {"an emptiness test needs no value", {{u("备注"), FieldKind::String, Op::IsNull, {}}}, "备注 is null"},
        {"a row without a value is left out, the others joined with and",
         {{u("名称"), FieldKind::String, Op::Equal, u("O'Brien")}, {u("数量"), FieldKind::Integer, Op::Greater, {}},
          {u("数量"), FieldKind::Integer, Op::Greater, u("5")}},
         "名称 = 'O''Brien' and 数量 > 5"},
        {"dates are normalised", {{}, {u("日期"), FieldKind::Date, Op::GreaterEqual, u("2004-3-1")}},
         "日期 >= '2004-03-01'"},
    };
    // Empty rows are skipped, IsNull needs no value, quotes are doubled, and a row without a value
    // is dropped. A date such as 2004-3-1 becomes 2004-03-01.
    for (const Case& c : cases)
        EXPECT_EQ(conditionText(sqlite(), c.rows), u(c.expected)) << c.name;
    // A value that is not a number for an integer field throws ValueError instead of reaching the
    // SQL.
    EXPECT_THROW(conditionText(sqlite(), {{u("数量"), FieldKind::Integer, Op::Equal, u("1 or 1=1")}}),
                 QueryCondition::ValueError);
}

TEST(ChartStatementText, GroupsAndSeries)
{
    ChartRequest r;
    r.table = u("货物");
    r.groups = {u("类别"), u("日期")};
    r.groupKinds = {FieldKind::String, FieldKind::Date};
    r.fields = {u("数量"), u("金额")};

    r.time = TimeGroup::None; // "日": the groups as they are
    ChartStatement s = chart(sqlite(), r);
    // Without time grouping, the two groups come first, so the value columns are 2 and 3 and the
    // first group labels the bars.
    EXPECT_EQ(s.sql, u("SELECT 类别,日期,SUM(数量) As 数量总和,SUM(金额) As 金额总和\nFROM 货物\nGROUP BY 类别,日期\nORDER BY 类别,日期"));
    EXPECT_EQ(s.labelColumn, 0);
    EXPECT_EQ(s.valueColumns, (QList<int>{2, 3}));
    EXPECT_EQ(s.axisTitle, u("数量、金额"));
    EXPECT_EQ(s.groupText, u("类别,日期"));

    r.time = TimeGroup::Month;
    s = chart(sqlite(), r);
    EXPECT_EQ(s.groupText, u("类别,月份"));
    EXPECT_EQ(s.labelColumn, 1); // the time column labels the bars
    // With month grouping the date group becomes 月份, the rows go through a subquery aliased Temp,
    // and the order follows the MIN of the year and month columns.
    EXPECT_TRUE(s.sql.contains(u(") Temp"))) << s.sql.toStdString();
    EXPECT_TRUE(s.sql.endsWith(u("ORDER BY MIN(kesto_year),MIN(kesto_month)"))) << s.sql.toStdString();

    r.aggregate = Aggregate::Count;
    s = chart(sqlite(), r);
    // A count has one value column and one series title.
    EXPECT_EQ(s.valueColumns, (QList<int>{2}));
    EXPECT_EQ(s.seriesTitles.size(), 1);
    EXPECT_EQ(s.axisTitle, u("累计个数"));

    // Year grouping without a date column runs without time grouping.
    r.groups = {u("类别")};
    r.groupKinds = {FieldKind::String};
    r.time = TimeGroup::Year;
    s = chart(sqlite(), r);
    // Without a date group, Year changes nothing: no subquery, and the group text is just the
    // groups.
    EXPECT_FALSE(s.sql.contains(u("Temp")));
    EXPECT_EQ(s.groupText, u("类别"));
}

TEST(PrintFieldsLayout, ColumnLefts)
{
    struct Case {
        const char* name;
        bool serial;
        QList<int> widths;
        QList<int> lefts;
        QList<int> detail;
    } cases[] = {
        {"serial column", true, {100, 80}, {60, 165}, {120, 225}},
        {"no serial column", false, {100, 80}, {5, 110}, {55, 160}},
    };
    for (const Case& c : cases) {
        // With a serial column 50 wide and a gap of 5: 5+50+5=60, then 60+100+5=165. Without one:
        // 5, then 5+100+5=110. The detail lefts sit 60 to the right with a serial column and 50
        // without.
        EXPECT_EQ(PrintFields::columnLefts(c.serial, 50, c.widths, 5), c.lefts) << c.name;
        EXPECT_EQ(PrintFields::detailLefts(c.serial, c.widths, 5), c.detail) << c.name;
    }
    // Twenty widths are cut down to MaxColumns lefts.
    EXPECT_EQ(PrintFields::columnLefts(true, 50, QList<int>(20, 10), 5).size(), PrintFields::MaxColumns);
}

TEST(PrintFieldsLayout, StoredPerTableAndDetailTable)
{
    QTemporaryDir dir;
    ConfigFile ini(dir.filePath(QStringLiteral("sys.ini")));
    using PrintFields::Column;
    const QString t = u("入库单");
    // Each master and detail table pair gets its own sections, so saving one detail table leaves
    // the other's columns alone.
    PrintFields::save(ini, PrintFields::fieldSection(t, u("入库明细"), false), PrintFields::widthSection(t, u("入库明细"), false),
                      {{2, 120}, {0, 90}});
    PrintFields::save(ini, PrintFields::fieldSection(t, u("退货明细"), false), PrintFields::widthSection(t, u("退货明细"), false),
                      {{1, 60}});
    // The first column's field index, 2, is stored under a key made from both table names.
    EXPECT_EQ(ini.readString(u("入库单入库明细Printm1"), u("1")), u("2"));
    const auto first = PrintFields::load(ini, PrintFields::fieldSection(t, u("入库明细"), false),
                                         PrintFields::widthSection(t, u("入库明细"), false), 5);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].field, 2);
    EXPECT_EQ(first[1].width, 90);
    EXPECT_EQ(PrintFields::load(ini, PrintFields::fieldSection(t, u("退货明细"), false),
                                PrintFields::widthSection(t, u("退货明细"), false), 5).size(), 1);
    // A field position the table no longer has stops loading there.
    EXPECT_EQ(PrintFields::load(ini, PrintFields::fieldSection(t, u("入库明细"), false),
                                PrintFields::widthSection(t, u("入库明细"), false), 2).size(), 0);
    // Saving fewer columns leaves none of the old ones behind.
    PrintFields::save(ini, PrintFields::fieldSection(t, u("入库明细"), false), PrintFields::widthSection(t, u("入库明细"), false),
                      {{4, 50}});
    EXPECT_EQ(PrintFields::load(ini, PrintFields::fieldSection(t, u("入库明细"), false),
                                PrintFields::widthSection(t, u("入库明细"), false), 5).size(), 1);
}

TEST(PickRowsRules, FillFromTheTopOnce)
{
    const QStringList names{u("工资"), u(""), u(""), u("")};
    struct Case {
        const char* name;
        int row;
        const char* picked;
        PickResult result;
    } cases[] = {
        {"next empty row", 1, "奖金", PickResult::Accepted},
        {"below an empty row", 2, "奖金", PickResult::Dropped},
        {"chosen twice", 1, "工资", PickResult::Duplicate},
        {"the row's own field again", 0, "工资", PickResult::Duplicate},
        {"replacing the first row", 0, "奖金", PickResult::Accepted},
    };
    // Rows fill from the top: a field goes into the first empty row or replaces a filled one, a
    // pick below an empty row is dropped, and a name already listed, even in the same row, is a
    // duplicate.
    for (const Case& c : cases)
        EXPECT_EQ(pickField(names, c.row, u(c.picked)), c.result) << c.name;
}
