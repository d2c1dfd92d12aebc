/*
 * Checks, on every backend, SummationUpdates hooks that keep an order's 合计 equal to the sum of its
 * lines' 金额. The order's own write goes through orderHooks, so 客户.余额 follows each change of the
 * total. SetUp makes orders D1 and D2 for customer K1 with NULL totals, a zero balance, the two
 * RecordStores, and a StockUpdates rule adding 合计 into 余额 by 客户. Tests write lines through a
 * SummationUpdates from summation() and read totals and the balance back.
 */
#include "core/relations/StockUpdates.h"
#include "core/relations/Summation.h"

#include "RelationFixture.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// An order and its lines; the lines' amounts sum into the order's total. The order
// itself adds its total to its customer's balance, which must count every change once.
class SummationTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        db().exec(QStringLiteral("CREATE TABLE 订单(单号 Varchar(20), 客户 Varchar(20), 日期 Date, 合计 Double Precision)"));
        db().exec(QStringLiteral("CREATE TABLE 明细(单号 Varchar(20), 日期 Date, 金额 Double Precision, 数量 Integer)"));
        db().exec(QStringLiteral("CREATE TABLE 客户(编号 Varchar(20), 余额 Double Precision)"));
        db().exec(QStringLiteral("INSERT INTO 订单 VALUES('D1', 'K1', '2026-12-01', NULL), ('D2', 'K1', '2026-12-02', NULL)"));
        db().exec(QStringLiteral("INSERT INTO 客户 VALUES('K1', 0)"));
        orders = std::make_shared<RecordStore>(db(), QStringLiteral("订单"),
                                               fieldsOf({{"单号", "ftString"}, {"客户", "ftString"}, {"日期", "ftDate"}, {"合计", "ftFloat"}}));
        lines = std::make_unique<RecordStore>(db(), QStringLiteral("明细"),
                                              fieldsOf({{"单号", "ftString"}, {"日期", "ftDate"}, {"金额", "ftFloat"}, {"数量", "ftInteger"}}));
        // Adds an order's 合计 into the 客户 row whose 编号 is the order's 客户. Each SummationUpdates
        // receives these hooks together with the orders store.
        orderHooks = std::make_shared<StockUpdates>(QList<StockRule>{
            {AddAllayVariant::Add, "合计", "客户", "余额", "客户", "编号", {}}});
    }
    // The link columns can be switched to 日期 so that lines join orders by date instead of by order
    // number.
    SummationUpdates summation(const char* masterLink = "单号", const char* detailLink = "单号")
    {
        SummationRule r{QStringLiteral("订单"), QString::fromUtf8(masterLink), QStringLiteral("明细"), QString::fromUtf8(detailLink),
                        {{QStringLiteral("金额"), QStringLiteral("合计")}}};
        return SummationUpdates(r, orders, orderHooks);
    }
    QVariant total(const char* order)
    {
        return valueWhere(db(), QStringLiteral("订单"), QStringLiteral("合计"), QStringLiteral("单号"), QString::fromUtf8(order));
    }
    double balance() { return valueWhere(db(), QStringLiteral("客户"), QStringLiteral("余额"), QStringLiteral("编号"), QStringLiteral("K1")).toDouble(); }
    // Every line is dated 2026-12-01, the same day as D1.
    static QVariantMap line(const char* order, double amount)
    {
        return {{QStringLiteral("单号"), QString::fromUtf8(order)}, {QStringLiteral("日期"), QStringLiteral("2026-12-01")},
                {QStringLiteral("金额"), amount}, {QStringLiteral("数量"), 1}};
    }

    std::shared_ptr<RecordStore> orders;
    std::unique_ptr<RecordStore> lines;
    std::shared_ptr<WriteHooks> orderHooks;
};

} // namespace

TEST_P(SummationTest, LinesSumIntoTheirOrderAndTheBalanceCountsOnce)
{
    SummationUpdates sum = summation();
    // a is not const because moving the line to another order gives it a new key.
    RowKey a = lines->insert(line("D1", 10), &sum);
    EXPECT_DOUBLE_EQ(total("D1").toDouble(), 10.0);
    const RowKey b = lines->insert(line("D1", 5.5), &sum);
    EXPECT_DOUBLE_EQ(total("D1").toDouble(), 15.5);
    // The update recalculates from the lines: 10 + 6.5 = 16.5.
    lines->update(b, {{"金额", 6.5}}, &sum);
    // The balance follows only the differences of the total: +10, +5.5, then +1, ending at 16.5
    // rather than the sum of the three totals.
    EXPECT_DOUBLE_EQ(total("D1").toDouble(), 16.5);
    EXPECT_EQ(total("D2").toString(), QStringLiteral("NULL"));
    // The order's own addition saw each change of its total once.
    EXPECT_DOUBLE_EQ(balance(), 16.5);

    // A line moved to another order leaves the first and joins the second.
    a = lines->update(a, {{"单号", "D2"}}, &sum); // an address key moves with the row
    // Moving the 10 leaves D1 with 6.5 and gives D2 10. The balance loses 10 through D1 and gains
    // 10 through D2, so it stays at 16.5.
    EXPECT_DOUBLE_EQ(total("D1").toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(total("D2").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(balance(), 16.5);

    // Deleting the last line of an order empties its total.
    lines->remove(a, &sum);
    EXPECT_EQ(total("D2").toString(), QStringLiteral("NULL"));
    EXPECT_DOUBLE_EQ(balance(), 6.5);
}

TEST_P(SummationTest, DateLinkIsBound)
{
    SummationUpdates sum = summation("日期", "日期");
    // D9 matches no order, but the link is now 日期, and the line's date string must match D1's date
    // column.
    lines->insert(line("D9", 4), &sum);
    EXPECT_DOUBLE_EQ(total("D1").toDouble(), 4.0); // D1 is dated 2026-12-01
    EXPECT_EQ(total("D2").toString(), QStringLiteral("NULL"));
}

TEST_P(SummationTest, MastersSharingTheLinkAreEachWrittenThroughTheirRules)
{
    // With both orders on one date, the line's 4 reaches both totals, and each order's balance
    // rule adds 4, giving 8.
    db().exec(QStringLiteral("UPDATE 订单 SET 日期 = '2026-12-01'"));
    SummationUpdates sum = summation("日期", "日期");
    lines->insert(line("D9", 4), &sum);
    EXPECT_DOUBLE_EQ(total("D1").toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(total("D2").toDouble(), 4.0);
    // Each order's own addition saw its total change.
    EXPECT_DOUBLE_EQ(balance(), 8.0);
}

TEST_P(SummationTest, LineWithoutMasterWritesNothing)
{
    SummationUpdates sum = summation();
    // D7 has no order, so no total changes and no order row is made.
    lines->insert(line("D7", 4), &sum);
    EXPECT_EQ(total("D1").toString(), QStringLiteral("NULL"));
    EXPECT_EQ(countWhere(db(), QStringLiteral("订单")), 2);
}

TEST_P(SummationTest, TotalsOfNoRowsAreEmpty)
{
    const SummationRule r{QStringLiteral("订单"), QStringLiteral("单号"), QStringLiteral("明细"), QStringLiteral("单号"),
                          {{QStringLiteral("金额"), QStringLiteral("合计")}, {QStringLiteral("数量"), QStringLiteral("客户")}}};
    // D1 has no lines, so both the 金额 sum and the 数量 sum come back null rather than 0.
    const QVariantMap t = Summation::totals(db(), r, QStringLiteral("D1"));
    EXPECT_TRUE(t.value(QStringLiteral("合计")).isNull());
    EXPECT_TRUE(t.value(QStringLiteral("客户")).isNull());
}

KESTO_ON_EVERY_BACKEND(SummationTest);
