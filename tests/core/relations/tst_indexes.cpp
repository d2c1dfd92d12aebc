#include "core/config/ConfigFile.h"
#include "core/metadata/Relations.h"
#include "core/metadata/Rules.h"
#include "core/relations/Indexes.h"

#include "RelationFixture.h"

using namespace kesto;
using namespace kesto::test;

namespace {

const QString System = QStringLiteral("进销存");

// An order with lines (level 2) and their batches (level 3); the lines take the stock,
// the goods have a unique code and the orders a numbered field.
class IndexesTest : public DatabaseTest {
public:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* sql : {"CREATE TABLE 订单(单号 Varchar(20), 合计 Double Precision)",
                                "CREATE TABLE 明细(明细号 Varchar(20), 单号 Varchar(20), 商品 Varchar(20), 数量 Double Precision)",
                                "CREATE TABLE 批次(明细号 Varchar(20), 数量 Double Precision)",
                                "CREATE TABLE 库存(编号 Varchar(20), 库存数量 Double Precision)"})
            db().exec(QString::fromUtf8(sql));
        ini = folder() + QStringLiteral("sys.ini");
        Relations rel(ini);
        ASSERT_TRUE(rel.addLink(System, QStringLiteral("订单"), QStringLiteral("明细"), QStringLiteral("单号"), QStringLiteral("单号")));
        ASSERT_TRUE(rel.addLink(System, QStringLiteral("明细"), QStringLiteral("批次"), QStringLiteral("明细号"), QStringLiteral("明细号")));
        ASSERT_TRUE(rel.addRelatedField(AddAllayVariant::Allay, System, QStringLiteral("明细"), QStringLiteral("库存"),
                                        QStringLiteral("商品"), QStringLiteral("编号"), QStringLiteral("数量"),
                                        QStringLiteral("库存数量")));
        Rules rules(ini);
        ASSERT_TRUE(rules.setAutoNumber(QStringLiteral("订单"), QStringLiteral("单号"), QStringLiteral("NO"), QStringLiteral("连续编号")));
        ASSERT_TRUE(rules.setRepeatPrompt(QStringLiteral("库存"), QStringLiteral("编号")));
    }

    // The definitions of the indexes on `table`, as the catalogue spells them.
    QStringList indexesOn(const QString& table)
    {
        const bool sqlite = db().kind() == DbKind::SQLite;
        QSqlQuery q = db().prepare(sqlite ? QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL")
                                          : QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND tablename = ?"));
        q.bindValue(0, table);
        Database::run(q);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    bool indexed(const QString& table, const QString& column)
    {
        const QStringList defs = indexesOn(table);
        return std::any_of(defs.cbegin(), defs.cend(), [&](const QString& d) {
            return d.section(QLatin1Char('('), 1).contains(column);
        });
    }

    QString ini;
};

} // namespace

// Opening the order makes an index for every lookup of all three levels, once.
TEST_P(IndexesTest, EveryLookupOfTheViewIsIndexedOnce)
{
    Indexes::ensureForTable(db(), ConfigFile(ini), System, QStringLiteral("订单"));
    const struct {
        const char* table;
        const char* column;
    } wanted[] = {
        {"明细", "单号"},   // level 2 follows the order
        {"订单", "单号"},   // the summation writes the order by it; also the numbered field
        {"批次", "明细号"}, // level 3 follows the line
        {"明细", "明细号"}, // and writes the line by it
        {"库存", "编号"},   // the stock update's key, also the unique field
    };
    for (const auto& w : wanted)
        EXPECT_TRUE(indexed(QString::fromUtf8(w.table), QString::fromUtf8(w.column))) << w.table << "." << w.column;
    // The numbered field is ordered by its length, then by its text.
    const QStringList orders = indexesOn(QStringLiteral("订单"));
    EXPECT_TRUE(std::any_of(orders.cbegin(), orders.cend(), [](const QString& d) { return d.contains(QLatin1String("length"), Qt::CaseInsensitive); }));

    QList<qsizetype> before;
    for (const char* t : {"订单", "明细", "批次", "库存"})
        before << indexesOn(QString::fromUtf8(t)).size();
    Indexes::ensureForTable(db(), ConfigFile(ini), System, QStringLiteral("订单"));
    QList<qsizetype> after;
    for (const char* t : {"订单", "明细", "批次", "库存"})
        after << indexesOn(QString::fromUtf8(t)).size();
    EXPECT_EQ(before, after);
}

// A definition naming a dropped table or column is passed over: the view still opens.
TEST_P(IndexesTest, DroppedTablesAndColumnsArePassedOver)
{
    db().exec(QStringLiteral("DROP TABLE 批次"));
    db().exec(QStringLiteral("DROP TABLE 库存"));
    db().exec(QStringLiteral("CREATE TABLE 库存(代码 Varchar(20), 库存数量 Double Precision)"));
    EXPECT_NO_THROW(Indexes::ensureForTable(db(), ConfigFile(ini), System, QStringLiteral("订单")));
    EXPECT_TRUE(indexed(QStringLiteral("明细"), QStringLiteral("单号")));
    EXPECT_TRUE(indexesOn(QStringLiteral("库存")).isEmpty());
}

KESTO_ON_EVERY_BACKEND(IndexesTest);
