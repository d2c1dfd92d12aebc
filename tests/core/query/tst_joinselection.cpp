/*
 * Tests JoinSelection, which collects chosen tables and the fields taken from each and turns them
 * into SELECT, FROM and WHERE lines with aliases a1, a2 by table position. The link fields between
 * tables come from an Association callback, and joinWithCondition joins the lines with newlines
 * and adds a user condition in parentheses. The database test runs one such join on each backend
 * and checks the condition does not widen it.
 */
#include "core/Error.h"
#include "core/db/SqliteDialect.h"
#include "core/grid/TableWindowModel.h"
#include "core/query/JoinSelection.h"
#include "core/query/MultiTableQuery.h"
#include "core/query/QueryCondition.h"
#include "support/TestDatabases.h"

#include <set>

using namespace kesto;
using kesto::test::DatabaseTest;

namespace {

JoinSelection::Association links(const QMap<QString, LinkFields>& byTable)
{
    // The map is captured by value so the returned callback stays usable after its argument is
    // gone; a table not in the map gives nullopt.
    return [byTable](const QString& other) -> std::optional<LinkFields> {
        if (!byTable.contains(other))
            return std::nullopt;
        return byTable.value(other);
    };
}

TEST(JoinSelection, TablesFieldsAndStatementLines)
{
    const SqliteDialect d;
    JoinSelection s;
    s.chooseTable(QStringLiteral("学生"));
    s.addField(QStringLiteral("姓名"));
    s.chooseTable(QStringLiteral("成绩"));
    s.addField(QStringLiteral("分数"));
    const auto assoc = links({{QStringLiteral("成绩"), {QStringLiteral("学号"), QStringLiteral("学号")}},
                              {QStringLiteral("课程"), {QStringLiteral("课号"), QStringLiteral("编号")}}});
    // The WHERE line uses the pair given for 成绩, joining a1.学号 to a2.学号.
    EXPECT_EQ(s.statementLines(d, assoc),
              (QStringList{"SELECT a1.姓名,a2.分数", "FROM 学生 a1,成绩 a2", "WHERE (a1.学号=a2.学号)"}));
    EXPECT_EQ(s.fieldEntries(), (QStringList{"a1.姓名", "a2.分数"}));

    // A table chosen without adding a field from it is replaced by the next one.
    JoinSelection r;
    r.chooseTable(QStringLiteral("学生"));
    r.addField(QStringLiteral("姓名"));
    r.chooseTable(QStringLiteral("成绩"));
    r.chooseTable(QStringLiteral("课程"));
    r.addField(QStringLiteral("课名"));
    EXPECT_EQ(r.tables(), (QStringList{"学生", "课程"}));
    EXPECT_EQ(r.statementLines(d, assoc).at(2), QStringLiteral("WHERE (a1.课号=a2.编号)"));
    // Removes 学生's only field; 课名 keeps its alias a2.
    r.removeField(0);
    EXPECT_EQ(r.statementLines(d, assoc).at(0), QStringLiteral("SELECT a2.课名"));

    // One table: no WHERE line. A missing association is refused.
    JoinSelection one;
    one.chooseTable(QStringLiteral("学生"));
    one.addField(QStringLiteral("Name"));
    EXPECT_EQ(one.statementLines(d, assoc), (QStringList{"SELECT a1.Name", "FROM 学生 a1"}));
    one.chooseTable(QStringLiteral("宿舍"));
    one.addField(QStringLiteral("号"));
    // 宿舍 has no association, so building the lines throws.
    EXPECT_THROW(one.statementLines(d, assoc), Error);
    one.clearFields();
    // With no fields there are no lines at all, not even FROM.
    EXPECT_TRUE(one.statementLines(d, assoc).isEmpty());

    EXPECT_EQ(joinWithCondition({"SELECT a1.x", "FROM t a1"}, QStringLiteral("a1.x = 1 or a1.x = 2")),
              QStringLiteral("SELECT a1.x\nFROM t a1\nWHERE (a1.x = 1 or a1.x = 2)"));
    // An empty condition adds nothing; the existing WHERE line passes through as given.
    EXPECT_EQ(joinWithCondition({"SELECT a1.x", "FROM t a1", "WHERE (a1.k=a2.k)"}, QString()),
              QStringLiteral("SELECT a1.x\nFROM t a1\nWHERE (a1.k=a2.k)"));
}

class MultiTableDbTest : public DatabaseTest {};

// An "or" stays inside the join, and the join key itself can be queried by its
// qualified name.
TEST_P(MultiTableDbTest, ConditionsStayInsideTheJoin)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("CREATE TABLE 学生(学号 %1, 姓名 %1)").arg(d.createColumnType(DType::String, 10)));
    db().exec(QStringLiteral("CREATE TABLE 成绩(学号 %1, 分数 %2)")
                  .arg(d.createColumnType(DType::String, 10), d.createColumnType(DType::Integer, 0)));
    for (const char* row : {"1", "2", "3"})
        db().insertRow(QStringLiteral("学生"), {"学号", "姓名"}, {row, QStringLiteral("生") + QLatin1String(row)});
    db().insertRow(QStringLiteral("成绩"), {"学号", "分数"}, {"1", 90});
    db().insertRow(QStringLiteral("成绩"), {"学号", "分数"}, {"2", 60});
    db().insertRow(QStringLiteral("成绩"), {"学号", "分数"}, {"3", 75});

    JoinSelection s;
    s.chooseTable(QStringLiteral("学生"));
    s.addField(QStringLiteral("学号"));
    s.addField(QStringLiteral("姓名"));
    s.chooseTable(QStringLiteral("成绩"));
    s.addField(QStringLiteral("学号"));
    s.addField(QStringLiteral("分数"));
    const QStringList join =
        s.statementLines(d, links({{QStringLiteral("成绩"), {QStringLiteral("学号"), QStringLiteral("学号")}}}));
    using namespace QueryCondition;
    // Matches student 1 (score 90 > 80) and student 3 (学号 3); if the "or" leaked out of the join,
    // the second test would also match 学生 rows paired with other scores.
    const QString cond = comparison(d, qualifiedColumn(d, QStringLiteral("a2"), QStringLiteral("分数"), FieldKind::Integer),
                                    Op::Greater, QStringLiteral("80"))
                         + QStringLiteral(" or ")
                         + comparison(d, qualifiedColumn(d, QStringLiteral("a1"), QStringLiteral("学号"), FieldKind::String),
                                      Op::Equal, QStringLiteral("3"));
    TableWindowModel m(db());
    m.setStatement(joinWithCondition(join, cond));
    ASSERT_EQ(m.rowCount(), 2); // no cross-product rows
    std::set<QString> names;
    for (int r = 0; r < 2; ++r)
        names.insert(m.data(m.index(r, 1)).toString());
    EXPECT_EQ(names, (std::set<QString>{"生1", "生3"}));
    m.setStatement(joinWithCondition(join, {}));
    // Without a condition the join gives one row per student.
    EXPECT_EQ(m.rowCount(), 3);
}

KESTO_ON_EVERY_BACKEND(MultiTableDbTest);

} // namespace
