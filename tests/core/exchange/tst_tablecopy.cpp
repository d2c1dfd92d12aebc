/*
 * Tests copyTable, which copies a table's rows and field dictionary entries into a new table, on
 * each backend. Each test starts from the goods table of the GoodsTable fixture and fills a
 * TableCopy through copyOf. It then checks the target's columns, rows and dictionary through db(),
 * column() and entryNames(). The cases cover whole and partial copies, names the copy must refuse,
 * replacing an existing target only when asked, a failed replace that keeps the old target, and a
 * source that has no dictionary.
 */
#include "core/exchange/ExchangeFixture.h"
#include "core/exchange/TableCopy.h"

#include <QSqlQuery>

using namespace kesto;
using namespace kesto::exchange;

namespace {

// Only source and target are set here. The tests rely on the remaining defaults, under which rows
// are copied and an existing target is not replaced.
TableCopy copyOf(const QString& source, const QString& target)
{
    TableCopy c;
    c.source = source;
    c.target = target;
    return c;
}

class TableCopyTest : public kesto::test::GoodsTable {
protected:
    // Lists the field names of a table's dictionary entries in the order entries() returns them,
    // so tests can compare the dictionary's column order.
    QStringList entryNames(const QString& table)
    {
        QStringList names;
        for (const FieldEntry& e : FieldDictionary(db()).entries(table))
            names << e.FName;
        return names;
    }
};

TEST_P(TableCopyTest, WholeCopyKeepsRowsDictionaryAndAutomaticNumbers)
{
    const Outcome o = copyTable(db(), copyOf(QStringLiteral("货物"), QStringLiteral("货物副本")));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    // The name column of the copy, ordered by its automatic number, must equal the source's, so
    // the rows keep their numbers.
    EXPECT_EQ(column(QStringLiteral("货物副本"), QStringLiteral("名称"), dialect().ident(QStringLiteral("编号"))),
              column(QStringLiteral("货物"), QStringLiteral("名称"), dialect().ident(QStringLiteral("编号"))));
    FieldDictionary dict(db());
    EXPECT_EQ(dict.entries(QStringLiteral("货物副本")), dict.entries(QStringLiteral("货物")));
    // The automatic number goes on after the copied ones.
    db().insertRow(QStringLiteral("货物副本"), {QStringLiteral("名称")}, {QStringLiteral("新")});
    // The source holds three rows, so the first row added to the copy must get the number 4.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '新'")
                              .arg(dialect().ident(QStringLiteral("编号")), dialect().ident(QStringLiteral("货物副本")),
                                   dialect().ident(QStringLiteral("名称"))))
                  .toInt(),
              4);
}

TEST_P(TableCopyTest, QueryRowsInOrderAndChosenColumnsInNewOrder)
{
    TableCopy c = copyOf(QStringLiteral("货物"), QStringLiteral("新表"));
    c.columns = {QStringLiteral("数量"), QStringLiteral("名称")};
    // Of the source quantities 30, 20 and 10, this condition keeps two rows, which the descending
    // order lists as 30, 20.
    c.condition = dialect().ident(QStringLiteral("数量")) + QStringLiteral(" >= 20");
    c.order = dialect().ident(QStringLiteral("数量")) + QStringLiteral(" DESC");
    ASSERT_TRUE(copyTable(db(), c).ok);
    QStringList names;
    for (const ColumnInfo& col : db().columns(QStringLiteral("新表")))
        names << col.name;
    EXPECT_EQ(names, c.columns);
    EXPECT_EQ(entryNames(QStringLiteral("新表")), c.columns) << "the dictionary follows the new order";
    const QList<FieldEntry> entries = FieldDictionary(db()).entries(QStringLiteral("新表"));
    // The new dictionary starts at ID 1, and its second entry, 名称 in the new order, keeps its
    // selection list.
    EXPECT_EQ(entries[0].ID, 1);
    EXPECT_EQ(entries[1].FSelect, QStringLiteral("螺丝\r\n螺母")) << "choices survive";
    EXPECT_EQ(column(QStringLiteral("新表"), QStringLiteral("数量")), (QStringList{QStringLiteral("30"), QStringLiteral("20")}));

    TableCopy empty = copyOf(QStringLiteral("货物"), QStringLiteral("空表"));
    // With copyRows off, the target table is made but holds no row.
    empty.copyRows = false;
    ASSERT_TRUE(copyTable(db(), empty).ok);
    EXPECT_TRUE(column(QStringLiteral("空表"), QStringLiteral("名称")).isEmpty());
}

TEST_P(TableCopyTest, RefusedNamesLoseNothing)
{
    // An unrelated data table whose name is a name + "b".
    ASSERT_TRUE(copyTable(db(), copyOf(QStringLiteral("货物"), QStringLiteral("库存b"))).ok);
    // Each of these names must fail even with replace set; two more names are tried on SQLite
    // only.
    QStringList refused{QStringLiteral("货物"), QStringLiteral("货物b"), QStringLiteral("UserPopedom"),
                        QStringLiteral("库存"), QStringLiteral("a]b")};
    if (db().kind() == DbKind::SQLite)
        refused << QStringLiteral("货物").toUpper() + QStringLiteral("") << QStringLiteral("sysqx");
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        TableCopy c = copyOf(QStringLiteral("货物"), name);
        c.replace = true;
        EXPECT_FALSE(copyTable(db(), c).ok);
    }
    // After all refusals the source keeps its three rows and five dictionary entries, and 库存b
    // keeps its three rows.
    EXPECT_EQ(column(QStringLiteral("货物"), QStringLiteral("名称")).size(), 3);
    EXPECT_EQ(entryNames(QStringLiteral("货物")).size(), 5);
    EXPECT_EQ(column(QStringLiteral("库存b"), QStringLiteral("名称")).size(), 3);
}

TEST_P(TableCopyTest, ExistingTargetIsReplacedOnlyWhenAsked)
{
    TableCopy c = copyOf(QStringLiteral("货物"), QStringLiteral("副本"));
    // A condition that matches nothing still creates the target, empty, so the next copy meets an
    // existing table.
    c.condition = QStringLiteral("1 = 0");
    ASSERT_TRUE(copyTable(db(), c).ok);
    c.condition.clear();
    // The target exists and replace is off, so this copy is refused; with replace set it succeeds
    // and holds all three rows.
    EXPECT_FALSE(copyTable(db(), c).ok);
    c.replace = true;
    ASSERT_TRUE(copyTable(db(), c).ok);
    EXPECT_EQ(column(QStringLiteral("副本"), QStringLiteral("名称")).size(), 3);
}

TEST_P(TableCopyTest, FailedCopyKeepsTheOldTarget)
{
    ASSERT_TRUE(copyTable(db(), copyOf(QStringLiteral("货物"), QStringLiteral("副本"))).ok);
    TableCopy c = copyOf(QStringLiteral("货物"), QStringLiteral("副本"));
    c.replace = true;
    // An unknown column makes the replacing copy fail, and the old target must keep its rows and
    // dictionary.
    c.condition = QStringLiteral("没有的字段 = 1");
    EXPECT_FALSE(copyTable(db(), c).ok);
    EXPECT_EQ(column(QStringLiteral("副本"), QStringLiteral("名称")).size(), 3);
    EXPECT_EQ(entryNames(QStringLiteral("副本")).size(), 5);
}

TEST_P(TableCopyTest, SourceWithoutDictionaryLendsItsColumns)
{
    const QString outside = QStringLiteral("外来");
    // The table is made with plain SQL, so it has no dictionary entries of its own.
    db().exec(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(20), %3 INTEGER)")
                  .arg(dialect().ident(outside), dialect().ident(QStringLiteral("名称")),
                       dialect().ident(QStringLiteral("数量"))));
    db().insertRow(outside, {QStringLiteral("名称"), QStringLiteral("数量")}, {QStringLiteral("垫圈"), 7});
    TableCopy c = copyOf(outside, QStringLiteral("外来副本"));
    c.columns = {QStringLiteral("数量"), QStringLiteral("名称")};
    const Outcome o = copyTable(db(), c);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    // The copy gets dictionary entries in the chosen column order, and no dictionary is created
    // for the source.
    EXPECT_EQ(entryNames(QStringLiteral("外来副本")), c.columns);
    EXPECT_EQ(column(QStringLiteral("外来副本"), QStringLiteral("数量")), QStringList{QStringLiteral("7")});
    EXPECT_FALSE(FieldDictionary(db()).dictionaryExists(outside)) << "the source is left as it was";
}

// Instantiates every TEST_P above once for each backend the macro supplies.
KESTO_ON_EVERY_BACKEND(TableCopyTest);

} // namespace
