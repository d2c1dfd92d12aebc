/*
 * Checks, on every backend, that money written through RecordStore hooks adds up exactly. The
 * currency columns use each backend's own dialect type. SetUp makes an order table 单 with one row
 * D1 and an empty total, its lines table 行, and an accounts table 账. One test pushes lines through
 * SummationUpdates and the other through StockUpdates, and each compares the stored result with an
 * exact double.
 */
#include "core/relations/StockUpdates.h"
#include "core/relations/Summation.h"

#include "RelationFixture.h"

using namespace kesto;
using namespace kesto::test;

namespace {

// Money columns as the dictionary makes them on each backend.
class MoneyTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skipped backend has no database, so no tables or stores may be made.
        if (IsSkipped())
            return;
        // The type comes from the dialect with length 0, so each backend stores its own currency
        // type rather than a plain double.
        const QString money = db().dialect().createColumnType(DType::Currency, 0);
        db().exec(QStringLiteral("CREATE TABLE 单(单号 Varchar(20), 合计 %1)").arg(money));
        db().exec(QStringLiteral("CREATE TABLE 行(单号 Varchar(20), 账户 Varchar(20), 金额 %1)").arg(money));
        db().exec(QStringLiteral("CREATE TABLE 账(编号 Varchar(20), 余额 %1)").arg(money));
        // D1 starts with a NULL total, so the summation has to fill it from nothing.
        db().exec(QStringLiteral("INSERT INTO 单 VALUES('D1', NULL)"));
        // orders is a shared pointer because SummationUpdates takes it as its master store; lines
        // belongs to the fixture alone.
        orders = std::make_shared<RecordStore>(db(), QStringLiteral("单"), fieldsOf({{"单号", "ftString"}, {"合计", "ftCurrency"}}));
        lines = std::make_unique<RecordStore>(db(), QStringLiteral("行"),
                                              fieldsOf({{"单号", "ftString"}, {"账户", "ftString"}, {"金额", "ftCurrency"}}));
    }
    // Compared as doubles with ==: 0.1 + 0.1 + 0.1 is 0.30000000000000004, not 0.3.
    double stored(const char* table, const char* column, const char* keyColumn, const char* key)
    {
        return valueWhere(db(), QString::fromUtf8(table), QString::fromUtf8(column), QString::fromUtf8(keyColumn),
                          QString::fromUtf8(key))
            .toDouble();
    }

    std::shared_ptr<RecordStore> orders;
    std::unique_ptr<RecordStore> lines;
};

} // namespace

TEST_P(MoneyTest, AHundredCentsMakeExactlyOne)
{
    // Sums line 金额 into 单.合计 for the order with the same 单号; no hooks are given for the order's
    // own write.
    SummationUpdates sum(SummationRule{QStringLiteral("单"), QStringLiteral("单号"), QStringLiteral("行"), QStringLiteral("单号"),
                                       {{QStringLiteral("金额"), QStringLiteral("合计")}}},
                         orders, nullptr);
    // All hundred inserts run inside one transaction that is committed before the total is read.
    Transaction t(db());
    for (int i = 0; i < 100; ++i)
        lines->insert({{"单号", "D1"}, {"金额", "0.01"}}, &sum);
    t.commit();
    EXPECT_EQ(stored("单", "合计", "单号", "D1"), 1.0);
}

TEST_P(MoneyTest, StockOfMoneyAddsExactly)
{
    // No 账 row exists for account A yet, so the first insert has to create one; the empty list
    // copies no further fields.
    StockUpdates stock({{AddAllayVariant::Add, "金额", "账", "余额", "账户", "编号", {}}});
    for (int i = 0; i < 3; ++i)
        lines->insert({{"单号", "D1"}, {"账户", "A"}, {"金额", "0.1"}}, &stock);
    // Three lines of 0.1 must give exactly 0.3, and a further -0.3 line must bring the balance to
    // exactly 0.
    EXPECT_EQ(stored("账", "余额", "编号", "A"), 0.3);
    lines->insert({{"单号", "D1"}, {"账户", "A"}, {"金额", "-0.3"}}, &stock);
    EXPECT_EQ(stored("账", "余额", "编号", "A"), 0.0);
}

KESTO_ON_EVERY_BACKEND(MoneyTest);
