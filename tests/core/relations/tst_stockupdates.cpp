/*
 * Checks, on every backend, StockUpdates hooks that add or subtract a line's 数量 into 库存.库存数量 of
 * the row whose 编号 equals the line's 商品. The fixture makes the line and stock tables and a
 * RecordStore for the lines. Each test builds StockUpdates from one or more StockRule values and
 * passes it to insert, update or remove, so the hooks see every write. The cases cover edits, key
 * moves, deletes, blank values, creation of missing stock rows, a failing second rule that must
 * undo everything, an incomplete rule, and two connections racing on one new key.
 */
#include "core/Error.h"
#include "core/relations/StockUpdates.h"

#include "RelationFixture.h"

#include <functional>

using namespace kesto;
using namespace kesto::test;

namespace {

// Order lines add their quantity to (or take it from) the stock of their product.
class StockUpdatesTest : public DatabaseTest {
public:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        db().exec(QStringLiteral("CREATE TABLE 明细(单号 Varchar(20), 商品 Varchar(20), 名称 Varchar(20), 数量 Double Precision)"));
        db().exec(QStringLiteral("CREATE TABLE 库存(编号 Varchar(20), 品名 Varchar(20), 库存数量 Double Precision)"));
        lines = std::make_unique<RecordStore>(db(), QStringLiteral("明细"),
                                              fieldsOf({{"单号", "ftString"}, {"商品", "ftString"}, {"名称", "ftString"}, {"数量", "ftFloat"}}));
    }
    // StockRule fields in order: variant, source field, target table, target field, the line's key
    // field, the target key field, and pairs copied into a newly made target row. targetTable
    // defaults to 库存; another name lets a test aim a second rule at a table lacking the target
    // field.
    StockRule rule(AddAllayVariant v, const char* targetTable = "库存") const
    {
        return {v, QStringLiteral("数量"), QString::fromUtf8(targetTable), QStringLiteral("库存数量"),
                QStringLiteral("商品"), QStringLiteral("编号"),
                {{QStringLiteral("名称"), QStringLiteral("品名")}}};
    }
    void stock(const QString& key, const QVariant& quantity)
    {
        // Rows seeded here carry 品名 旧, so a row the hooks create, whose 品名 is copied from the
        // line, can be told apart from a seeded one.
        db().insertRow(QStringLiteral("库存"), {"编号", "品名", "库存数量"}, {key, QStringLiteral("旧"), quantity});
    }
    QVariant stockOf(const QString& key) { return valueWhere(db(), QStringLiteral("库存"), QStringLiteral("库存数量"), QStringLiteral("编号"), key); }
    // Every line belongs to order D1 and carries 名称 新品, which the rule copies into 品名 when it has
    // to create a stock row.
    static QVariantMap line(const QString& product, const QVariant& quantity)
    {
        return {{QStringLiteral("单号"), QStringLiteral("D1")}, {QStringLiteral("商品"), product},
                {QStringLiteral("名称"), QStringLiteral("新品")}, {QStringLiteral("数量"), quantity}};
    }

    std::unique_ptr<RecordStore> lines;
};

// before seeds stock rows, and steps writes lines through the hooks it is given. expected lists
// every stock row's key and quantity afterwards, and its size must equal the row count.
struct StockCase {
    const char* name;
    AddAllayVariant variant;
    std::function<void(StockUpdatesTest&)> before;                          // stock rows
    std::function<void(StockUpdatesTest&, RecordStore&, WriteHooks&)> steps; // writes of lines
    QList<std::pair<QString, QVariant>> expected;                           // stock rows after
};

} // namespace

TEST_P(StockUpdatesTest, Cases)
{
    const QString P1 = QStringLiteral("P1");
    // Most cases start from P1 holding 100.
    const auto stockP1 = [](StockUpdatesTest& t) { t.stock(QStringLiteral("P1"), 100); };
    const StockCase cases[] = {
        {"new line 5", AddAllayVariant::Add, stockP1,
         [](auto&, RecordStore& s, WriteHooks& h) { s.insert(line("P1", 5), &h); },
         {{"P1", 105.0}}},
        {"edit 5 to 8", AddAllayVariant::Add, stockP1,
         [](auto&, RecordStore& s, WriteHooks& h) {
             // The insert gives 105. The update must take the old 5 back and add 8, so the result
             // is 100 + 8 = 108, not 113.
             const RowKey k = s.insert(line("P1", 5), &h);
             s.update(k, {{"数量", 8}}, &h);
         },
         {{"P1", 108.0}}},
        {"key without a row makes it with its key and matched fields", AddAllayVariant::Add, stockP1,
         [](auto&, RecordStore& s, WriteHooks& h) { s.insert(line("P9", 5), &h); },
         {{"P1", 100.0}, {"P9", 5.0}}},
        {"subtraction into a new row", AddAllayVariant::Allay, stockP1,
         [](auto&, RecordStore& s, WriteHooks& h) { s.insert(line("P9", 5), &h); },
         {{"P1", 100.0}, {"P9", -5.0}}},
        {"subtraction from a row", AddAllayVariant::Allay, stockP1,
         [](auto&, RecordStore& s, WriteHooks& h) {
             // With Allay the same edit subtracts instead: 100 - 5 = 95, then +5 - 8 gives 92.
             const RowKey k = s.insert(line("P1", 5), &h);
             s.update(k, {{"数量", 8}}, &h);
         },
         {{"P1", 92.0}}},
        {"NULL stock counts as 0", AddAllayVariant::Add, [](StockUpdatesTest& t) { t.stock(QStringLiteral("P1"), QVariant()); },
         [](auto&, RecordStore& s, WriteHooks& h) { s.insert(line("P1", 5), &h); },
         {{"P1", 5.0}}},
        {"key with a quote", AddAllayVariant::Add, [](StockUpdatesTest& t) { t.stock(QStringLiteral("O'Neil"), 1); },
         [](auto&, RecordStore& s, WriteHooks& h) { s.insert(line("O'Neil", 5), &h); },
         {{"O'Neil", 6.0}}},
        {"empty quantity changes nothing", AddAllayVariant::Add, stockP1,
         [](auto&, RecordStore& s, WriteHooks& h) {
             // An empty quantity counts as 0, and the later update changes only 名称, so P1 stays at
             // 100.
             const RowKey k = s.insert(line("P1", QString()), &h);
             s.update(k, {{"名称", "x"}}, &h);
         },
         {{"P1", 100.0}}},
        {"key change moves the contribution", AddAllayVariant::Add,
         [](StockUpdatesTest& t) { t.stock(QStringLiteral("P1"), 100); t.stock(QStringLiteral("P2"), 10); },
         [](auto&, RecordStore& s, WriteHooks& h) {
             // The move takes the 5 off P1 again, back to 100, and adds the new 7 to P2: 10 + 7 =
             // 17.
             const RowKey k = s.insert(line("P1", 5), &h);
             s.update(k, {{"商品", "P2"}, {"数量", 7}}, &h);
         },
         {{"P1", 100.0}, {"P2", 17.0}}},
        {"delete takes the line back", AddAllayVariant::Add, stockP1,
         [](auto&, RecordStore& s, WriteHooks& h) {
             // Removing the line reverses its insert, so 105 goes back to 100.
             const RowKey k = s.insert(line("P1", 5), &h);
             s.remove(k, &h);
         },
         {{"P1", 100.0}}},
        {"delete of a subtraction gives it back", AddAllayVariant::Allay, stockP1,
         [](auto&, RecordStore& s, WriteHooks& h) {
             // For Allay the insert takes 5 off (95) and the remove gives it back.
             const RowKey k = s.insert(line("P1", 5), &h);
             s.remove(k, &h);
         },
         {{"P1", 100.0}}},
        {"a line without a key has no target", AddAllayVariant::Add, stockP1,
         [](auto&, RecordStore& s, WriteHooks& h) { s.insert(line(QString(), 5), &h); },
         {{"P1", 100.0}}},
    };
    // All cases share the fixture's tables and line store. Both tables are emptied first, and each
    // case gets a fresh StockUpdates built for its variant.
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM 库存"));
        db().exec(QStringLiteral("DELETE FROM 明细"));
        c.before(*this);
        StockUpdates hooks({rule(c.variant)});
        c.steps(*this, *lines, hooks);
        // The count proves no extra row was made; for example, a line with an empty 商品 must not
        // create a stock row.
        EXPECT_EQ(countWhere(db(), QStringLiteral("库存")), c.expected.size());
        for (const auto& [key, value] : c.expected)
            EXPECT_DOUBLE_EQ(stockOf(key).toDouble(), value.toDouble()) << key.toStdString();
    }
    // The row made for a new key carries the matched field.
    EXPECT_EQ(valueWhere(db(), QStringLiteral("库存"), QStringLiteral("品名"), QStringLiteral("编号"), QStringLiteral("P1")).toString(),
              QStringLiteral("旧"));
}

TEST_P(StockUpdatesTest, NewRowTakesMatchedFields)
{
    StockUpdates hooks({rule(AddAllayVariant::Add)});
    // No P7 row exists, so this insert creates one with 编号 P7, 品名 copied from the line's 名称, and
    // quantity 3.
    lines->insert(line(QStringLiteral("P7"), 3), &hooks);
    EXPECT_EQ(valueWhere(db(), QStringLiteral("库存"), QStringLiteral("品名"), QStringLiteral("编号"), QStringLiteral("P7")).toString(),
              QStringLiteral("新品"));
    // The second write finds the row: still one row.
    lines->insert(line(QStringLiteral("P7"), 4), &hooks);
    // The second insert finds the row instead of creating another, so there is one row holding 3 +
    // 4 = 7.
    EXPECT_EQ(countWhere(db(), QStringLiteral("库存")), 1);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("P7")).toDouble(), 7.0);
}

TEST_P(StockUpdatesTest, FailingSecondUpdateLeavesEverythingUnchanged)
{
    // 在途 lacks 库存数量, so the second rule fails after the first has already changed 库存.
    db().exec(QStringLiteral("CREATE TABLE 在途(编号 Varchar(20))")); // no quantity column
    stock(QStringLiteral("P1"), 100);
    StockUpdates hooks({rule(AddAllayVariant::Add), rule(AddAllayVariant::Add, "在途")});
    // The Error must undo both the line insert and the first rule's change: the line table stays
    // empty and P1 stays at 100.
    EXPECT_THROW(lines->insert(line(QStringLiteral("P1"), 5), &hooks), Error);
    EXPECT_EQ(countWhere(db(), QStringLiteral("明细")), 0);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("P1")).toDouble(), 100.0);
    // The connection is usable afterwards.
    StockUpdates good({rule(AddAllayVariant::Add)});
    lines->insert(line(QStringLiteral("P1"), 5), &good);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("P1")).toDouble(), 105.0);
}

TEST_P(StockUpdatesTest, IncompleteDefinitionIsReported)
{
    StockRule r = rule(AddAllayVariant::Add);
    // Without a target key no stock row can be located. The insert must throw and leave no line
    // behind.
    r.targetKey.clear();
    StockUpdates hooks({r});
    EXPECT_THROW(lines->insert(line(QStringLiteral("P1"), 5), &hooks), Error);
    EXPECT_EQ(countWhere(db(), QStringLiteral("明细")), 0);
}

TEST_P(StockUpdatesTest, TwoConnectionsMakeOneRow)
{
    // Both writers find no row; the second, under the key's lock, finds the first's.
    auto other = reconnect();
    RecordStore otherLines(*other, QStringLiteral("明细"), lines->fields());
    StockUpdates a({rule(AddAllayVariant::Add)}), b({rule(AddAllayVariant::Add)});
    lines->insert(line(QStringLiteral("P5"), 2), &a);
    otherLines.insert(line(QStringLiteral("P5"), 3), &b);
    EXPECT_EQ(countWhere(db(), QStringLiteral("库存")), 1);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("P5")).toDouble(), 5.0);
}

TEST(StockNumbers, BlankIsZeroAndTextMustBeANumber)
{
    // number turns null and empty text into 0 and parses numeric text. Text that is not a number
    // throws Error instead of becoming 0.
    EXPECT_EQ(StockUpdates::number(QVariant()), 0);
    EXPECT_EQ(StockUpdates::number(QStringLiteral("")), 0);
    EXPECT_EQ(StockUpdates::number(QStringLiteral("2.5")), 2.5);
    EXPECT_THROW(StockUpdates::number(QStringLiteral("abc")), Error);
}

KESTO_ON_EVERY_BACKEND(StockUpdatesTest);
