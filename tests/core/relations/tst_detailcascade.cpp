/*
 * Builds an order, its lines and each line's batches over one goods row, and checks that deleting
 * an order through a DetailCascade removes its lines and their batches while each removed line
 * gives its quantity back to the stock. Batch inserts go through a summation that writes the
 * line's total back through the line hooks, so the stock rule sees every change. The order cascade
 * reaches the batches only through the nested line cascade.
 */
#include "core/relations/DetailCascade.h"
#include "core/relations/StockUpdates.h"
#include "core/relations/Summation.h"

#include "RelationFixture.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// An order, its lines (taking goods off the stock) and each line's batches (summed into
// the line's quantity): deleting the order takes everything under it along, each row
// through its own rules.
class DetailCascadeTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        db().exec(QStringLiteral("CREATE TABLE 单(单号 Varchar(20), 合计 Double Precision)"));
        db().exec(QStringLiteral("CREATE TABLE 行(明细号 Varchar(20), 单号 Varchar(20), 商品 Varchar(20), 数量 Double Precision)"));
        db().exec(QStringLiteral("CREATE TABLE 批(明细号 Varchar(20), 数量 Double Precision)"));
        db().exec(QStringLiteral("CREATE TABLE 货(编号 Varchar(20), 库存 Double Precision)"));
        db().exec(QStringLiteral("INSERT INTO 货 VALUES('G1', 100)"));
        orders = std::make_shared<RecordStore>(db(), QStringLiteral("单"), fieldsOf({{"单号", "ftString"}, {"合计", "ftFloat"}}));
        lines = std::make_shared<RecordStore>(db(), QStringLiteral("行"),
                                              fieldsOf({{"明细号", "ftString"}, {"单号", "ftString"}, {"商品", "ftString"},
                                                        {"数量", "ftFloat"}}));
        batches = std::make_shared<RecordStore>(db(), QStringLiteral("批"), fieldsOf({{"明细号", "ftString"}, {"数量", "ftFloat"}}));
        // One Allay rule takes a line's 数量 off 库存 of the 货 row whose 编号 equals the line's 商品.
        stock = std::make_shared<StockUpdates>(QList<StockRule>{{AddAllayVariant::Allay, "数量", "货", "库存", "商品", "编号", {}}});
        lineHooks = std::make_shared<WriteHookChain>();
        lineHooks->add(stock.get());
        batchSum = std::make_shared<SummationUpdates>(
            SummationRule{QStringLiteral("行"), QStringLiteral("明细号"), QStringLiteral("批"), QStringLiteral("明细号"),
                          {{QStringLiteral("数量"), QStringLiteral("数量")}}},
            lines, lineHooks);
        lineCascade = std::make_shared<DetailCascade>();
        // Batches have no hooks and no deeper cascade, so they go as plain rows matched on 明细号.
        lineCascade->add({QStringLiteral("明细号"), QStringLiteral("明细号"), batches, std::shared_ptr<WriteHooks>(), {}, nullptr});
        // With the cascade in the same chain as the stock rule, a line deleted through lineHooks
        // gives its stock back and takes its batches along.
        lineHooks->add(lineCascade.get());
        orderCascade = std::make_shared<DetailCascade>();
        // Lines are deleted through lineHooks, and lineCascade is the next level, so counting and
        // deleting reach the batches.
        orderCascade->add({QStringLiteral("单号"), QStringLiteral("单号"), lines, lineHooks, {}, lineCascade});
    }
    void addLine(const char* order, const char* line, std::initializer_list<double> batchQuantities)
    {
        // The line starts without a quantity. Each batch insert runs batchSum, which writes the
        // summed 数量 back through lineHooks, so L1 with batches 2 and 3 ends at 5 and takes 5 off
        // the stock.
        lines->insert({{"明细号", line}, {"单号", order}, {"商品", "G1"}}, lineHooks.get());
        for (double q : batchQuantities)
            batches->insert({{"明细号", line}, {"数量", q}}, batchSum.get());
    }
    double stockLeft() { return valueWhere(db(), QStringLiteral("货"), QStringLiteral("库存"), QStringLiteral("编号"), "G1").toDouble(); }
    RowKey orderKey(const char* order)
    {
        return RowKey{db().dialect().ident(QStringLiteral("单号")) + QStringLiteral(" = ?"), QString::fromUtf8(order), {}};
    }

    std::shared_ptr<RecordStore> orders, lines, batches;
    std::shared_ptr<StockUpdates> stock;
    std::shared_ptr<WriteHookChain> lineHooks;
    std::shared_ptr<SummationUpdates> batchSum;
    std::shared_ptr<DetailCascade> lineCascade, orderCascade;
};

} // namespace

TEST_P(DetailCascadeTest, DeletingAnOrderTakesItsLinesAndBatchesAndGivesTheStockBack)
{
    orders->insert({{"单号", "D1"}});
    orders->insert({{"单号", "D2"}});
    addLine("D1", "L1", {2, 3});
    addLine("D1", "L2", {4});
    addLine("D2", "L3", {10});
    // 100 minus 5 for L1, 4 for L2 and 10 for L3.
    ASSERT_DOUBLE_EQ(stockLeft(), 81.0);
    EXPECT_EQ(orderCascade->count(db(), {{QStringLiteral("单号"), QStringLiteral("D1")}}), 5); // 2 lines, 3 batches

    orders->remove(orderKey("D1"), orderCascade.get());
    EXPECT_EQ(countWhere(db(), QStringLiteral("行")), 1);
    EXPECT_EQ(countWhere(db(), QStringLiteral("批")), 1);
    // Only L1 and L2 go, so their 9 come back: 81 + 9 = 90. L3 and its batch remain.
    EXPECT_DOUBLE_EQ(stockLeft(), 90.0);

    // The next order with the same number starts empty.
    orders->insert({{"单号", "D1"}});
    EXPECT_EQ(orderCascade->count(db(), {{QStringLiteral("单号"), QStringLiteral("D1")}}), 0);
}

TEST_P(DetailCascadeTest, AFailureUnderTheOrderKeepsEverything)
{
    orders->insert({{"单号", "D1"}});
    addLine("D1", "L1", {2});
    // A stock rule that cannot run refuses the line's delete, and with it the order's.
    db().exec(QStringLiteral("DROP TABLE 货"));
    // The test expects the refusal to leave the order, its line and its batch in place.
    EXPECT_ANY_THROW(orders->remove(orderKey("D1"), orderCascade.get()));
    EXPECT_EQ(countWhere(db(), QStringLiteral("单")), 1);
    EXPECT_EQ(countWhere(db(), QStringLiteral("行")), 1);
    EXPECT_EQ(countWhere(db(), QStringLiteral("批")), 1);
}

TEST(DetailCascade, TheQuestionSaysHowManyRowsGoAlong)
{
    // With no rows going along, only the base prompt is returned. A positive count appends a
    // second line naming it.
    EXPECT_EQ(DetailCascade::question(0), QStringLiteral("确实要删除吗?  "));
    EXPECT_EQ(DetailCascade::question(3), QStringLiteral("确实要删除吗?  \n相关的3条明细记录将一并删除。"));
}

KESTO_ON_EVERY_BACKEND(DetailCascadeTest);
