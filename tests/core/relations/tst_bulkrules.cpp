/*
 * Checks that write rules read from a sys.ini store the same tables whether the writes go record
 * by record through RecordStore and its hooks, or as set statements through BulkInsert and
 * BulkRules. The rules are links, a summation, add and allay rules onto related tables, a copied
 * field, chained formulas, an automatic number and a duplicate prompt. SetUp writes the rules into
 * the ini once. makeTables drops and rebuilds the five tables with fixed rows and reloads
 * LevelRules, so it runs before each way and each scenario. state() turns every table into sorted
 * text for comparison. Two further tests check that a failing rule, or a stop from the progress
 * callback, leaves every table as it was.
 */
#include "core/config/ConfigFile.h"
#include "core/metadata/Relations.h"
#include "core/metadata/Rules.h"
#include "core/relations/BulkRules.h"

#include "RelationFixture.h"

#include <QFile>
#include <QSet>
#include <functional>

using namespace kesto;
using namespace kesto::test;

namespace {

// Order lines with every rule kind at once: an automatic number, two chained formulas,
// a duplicate prompt, an addition and a subtraction (one onto money), a summation into
// the order, and batches under each line that hold stock of their own. The same writes
// are made once record by record through the hooks and once as set statements; the
// stored tables must agree after every step.
class BulkRulesTest : public DatabaseTest {
protected:
    // An empty sys.ini is created first; Relations and Rules then write their entries into it.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        ini = folder() + QStringLiteral("sys.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        // Every relation goes under group "S", the group loadWriteRules reads later.
        const QString s = QStringLiteral("S");
        Relations rel(ini);
        ASSERT_TRUE(rel.addLink(s, "单", "行", "单号", "单号"));
        ASSERT_TRUE(rel.addSummation(s, "单", "行", "合计", "金额"));
        // Argument order, as the table columns show: source table, target table, source key,
        // target key, source field, target field. Here each line's 数量 is added to the 库存 of the
        // goods whose 编号 equals the line's 商品.
        ASSERT_TRUE(rel.addRelatedField(AddAllayVariant::Add, s, "行", "货", "商品", "编号", "数量", "库存"));
        ASSERT_TRUE(rel.addSameField(AddAllayVariant::Add, s, "行", "货", "品名", "名称"));
        // Allay rule against money: a line's 金额 works on 账.余额 of the row with the same 单号.
        ASSERT_TRUE(rel.addRelatedField(AddAllayVariant::Allay, s, "行", "账", "单号", "单号", "金额", "余额"));
        // Batches hang under lines by 行号 and carry their own add rule, onto 货.预留.
        ASSERT_TRUE(rel.addLink(s, "行", "批", "行号", "行号"));
        ASSERT_TRUE(rel.addRelatedField(AddAllayVariant::Add, s, "批", "货", "商品", "编号", "数量", "预留"));
        Rules rules(ini);
        // The formulas are chained: 税 is computed from 金额, which is itself 数量*单价.
        ASSERT_TRUE(rules.setFormula(s, "行", "金额", "数量*单价"));
        ASSERT_TRUE(rules.setFormula(s, "行", "税", "金额*0.1"));
        // Lines are numbered with prefix H. The existing H0007 means the first new lines get H0008
        // and H0009, which the batches step relies on.
        ASSERT_TRUE(rules.setAutoNumber("行", "行号", "H", "连续编号"));
        // Repeats in 商品 are reported; both ways must name this field, and only this one.
        ASSERT_TRUE(rules.setRepeatPrompt("行", "商品"));
    }

    void makeTables()
    {
        rules = LevelRules(); // its statements go before their tables
        for (const char* t : {"批", "行", "单", "账", "货"})
            if (db().tableExists(QString::fromUtf8(t)))
                db().exec(QStringLiteral("DROP TABLE %1").arg(QString::fromUtf8(t)));
        // Only the money type comes from the dialect; the other columns use type names both
        // backends accept.
        const QString money = db().dialect().createColumnType(DType::Currency, 0);
        db().exec(QStringLiteral("CREATE TABLE 货(编号 Varchar(20), 名称 Varchar(20), 库存 Double Precision, 预留 Double Precision)"));
        db().exec(QStringLiteral("CREATE TABLE 账(单号 Varchar(20), 余额 %1)").arg(money));
        db().exec(QStringLiteral("CREATE TABLE 单(单号 Varchar(20), 合计 %1)").arg(money));
        db().exec(QStringLiteral("CREATE TABLE 行(行号 Varchar(20), 单号 Varchar(20), 商品 Varchar(20), 品名 Varchar(20), "
                                 "数量 Double Precision, 单价 %1, 金额 %1, 税 %1)")
                      .arg(money));
        db().exec(QStringLiteral("CREATE TABLE 批(行号 Varchar(20), 商品 Varchar(20), 数量 Double Precision)"));
        // Stock starts at 100 for G1 and 50 for G2. The 账 balance starts at 0. Order D3 already
        // totals 2, matching its one line H0007; D1 and D2 have null totals.
        db().exec(QStringLiteral("INSERT INTO 货 VALUES('G1', '钉', 100, 0), ('G2', '锤', 50, 0)"));
        db().exec(QStringLiteral("INSERT INTO 账 VALUES('D1', 0)"));
        db().exec(QStringLiteral("INSERT INTO 单 VALUES('D1', NULL), ('D2', NULL), ('D3', 2)"));
        db().exec(QStringLiteral("INSERT INTO 行 VALUES('H0007', 'D3', 'G2', '锤', 1, 2, 2, 0.2)"));
        // The clock is fixed at 2024-05-01, the same date the insert step hands to proposedNumber
        // and BulkInsert, so both ways produce the same numbers.
        rules = loadWriteRules(db(), ConfigFile(ini), QStringLiteral("S"), lineFields(), QStringLiteral("行"),
                               [] { return QDate(2024, 5, 1); });
    }

    static TableFields lineFields()
    {
        return fieldsOf({{"行号", "ftString"}, {"单号", "ftString"}, {"商品", "ftString"}, {"品名", "ftString"},
                         {"数量", "ftFloat"}, {"单价", "ftCurrency"}, {"金额", "ftCurrency"}, {"税", "ftCurrency"}});
    }

    // Every table as sorted text.
    QStringList state()
    {
        // Sorting by every column position makes the text independent of insertion order. Numbers
        // are printed with four decimals, so currency and double cells read alike on both
        // backends, and null prints as ∅.
        QStringList out;
        for (const char* t : {"货", "账", "单", "行", "批"}) {
            const QString table = QString::fromUtf8(t);
            const int n = int(db().columns(table).size());
            QStringList order;
            for (int i = 1; i <= n; ++i)
                order << QString::number(i);
            QSqlQuery q = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order.join(',')));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < n; ++i) {
                    const QVariant v = q.value(i);
                    bool number = false;
                    const double d = v.toDouble(&number);
                    cells << (v.isNull() ? QStringLiteral("∅") : number ? QString::number(d, 'f', 4) : v.toString());
                }
                out << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    // Record by record: each row `condition` picks, through the hooks.
    void eachRow(const QString& condition, const std::function<void(const RowKey&, const QVariantMap&)>& work)
    {
        // All selected rows are read and the query finished before the transaction opens, so no
        // write runs while the select is still open on 行. Column 0 is the key, aliased k, and is
        // left out of the row map.
        const KeyColumn& key = rules.store->keyColumn();
        QSqlQuery q = db().query(QStringLiteral("SELECT %1 AS k, * FROM 行 WHERE %2").arg(key.column, condition));
        QList<QPair<RowKey, QVariantMap>> rows;
        while (q.next()) {
            QVariantMap row;
            for (int i = 1; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i));
            rows.append({key.key(q.value(0)), row});
        }
        q.finish();
        Transaction t(db());
        for (const auto& [k, row] : rows)
            work(k, row);
        t.commit();
    }

    QString ini;
    LevelRules rules;
};

// Six lines: G3 is missing from 货, one line has no goods and one has no order number, so the rules
// meet absent targets and empty keys.
struct Line {
    const char* order;
    const char* goods;
    const char* name;
    double quantity;
    const char* price;
};

const QList<Line> Lines = {{"D1", "G1", "钉", 2, "1.25"}, {"D1", "G3", "螺丝", 4, "0.5"}, {"D2", "G1", "钉", 3, "1.25"},
                           {"D2", "", "无", 5, "1"},      {"D3", "G3", "螺丝", 1, "0.5"}, {"", "G2", "锤", 1, "0.3"}};

// The order matches valuesOf, which BulkInsert takes positionally.
const QStringList LineColumns = {"单号", "商品", "品名", "数量", "单价"};

QVariantList valuesOf(const Line& l)
{
    return {QString::fromUtf8(l.order), QString::fromUtf8(l.goods), QString::fromUtf8(l.name), l.quantity,
            QString::fromUtf8(l.price)};
}

} // namespace

TEST_P(BulkRulesTest, EveryRuleKindStoresTheSameRecordByRecordAndAsOneSet)
{
    // Each step: record by record, then as a set; after each the tables of both ways.
    struct Step {
        const char* name;
        std::function<void()> oneByOne;
        std::function<void()> asSet;
    };
    // Duplicate-field names reported by each way: index 0 is record by record, index 1 is the set.
    QStringList repeated[2];
    const QList<Step> steps = {
        {"insert",
         [&] {
             Transaction tr(db());
             for (const Line& l : Lines) {
                 QVariantMap record;
                 const QVariantList v = valuesOf(l);
                 for (int i = 0; i < LineColumns.size(); ++i)
                     record.insert(LineColumns.at(i), v.at(i));
                 // Record by record, the number must be requested explicitly; BulkInsert assigns
                 // it from the date it was given.
                 record.insert(QStringLiteral("行号"), AutoNumbering::proposedNumber(db(), QStringLiteral("行"),
                                                                                    *rules.autoNumber, QDate(2024, 5, 1)));
                 rules.store->insert(record, rules.hooks.get());
                 // Reported names are drained after each insert and kept once each, so the list
                 // can be compared with the set's.
                 for (const QString& f : rules.duplicates->take())
                     if (!repeated[0].contains(f))
                         repeated[0] << f;
             }
             tr.commit();
         },
         [&] {
             Transaction tr(db());
             BulkInsert bulk(db(), rules, LineColumns, QDate(2024, 5, 1));
             for (const Line& l : Lines)
                 bulk.insert(valuesOf(l));
             // finish returns how many rows it wrote, here all six lines.
             EXPECT_EQ(bulk.finish(), Lines.size());
             repeated[1] = bulk.repeatedFields();
             tr.commit();
         }},
        {"batches", // plain rows under the lines, the same both ways
         [&] {
             // The same plain insert in both ways, so no hooks run; later steps that move or
             // delete lines must treat these batches alike.
             db().exec(QStringLiteral("INSERT INTO 批 VALUES('H0008', 'G1', 1), ('H0009', 'G2', 2), ('H0007', 'G1', 5)"));
         },
         [&] {
             db().exec(QStringLiteral("INSERT INTO 批 VALUES('H0008', 'G1', 1), ('H0009', 'G2', 2), ('H0007', 'G1', 5)"));
         }},
        {"quantity_up",
         [&] {
             eachRow(QStringLiteral("单号 = 'D1'"), [&](const RowKey& k, const QVariantMap& row) {
                 rules.store->update(k, {{"数量", row.value("数量").toDouble() + 1}}, rules.hooks.get());
             });
         },
         [&] { BulkRules(db(), rules).update(QStringLiteral("数量 = 数量 + 1"), QStringLiteral("单号 = 'D1'")); }},
        {"goods_moved",
         [&] {
             eachRow(QStringLiteral("商品 = 'G3'"), [&](const RowKey& k, const QVariantMap&) {
                 rules.store->update(k, {{"商品", "G2"}}, rules.hooks.get());
             });
         },
         [&] { BulkRules(db(), rules).update(QStringLiteral("商品 = 'G2'"), QStringLiteral("商品 = 'G3'")); }},
        {"order_moved",
         [&] {
             eachRow(QStringLiteral("品名 = '钉'"), [&](const RowKey& k, const QVariantMap&) {
                 rules.store->update(k, {{"单号", "D3"}, {"单价", "2"}}, rules.hooks.get());
             });
         },
         [&] {
             // The set form binds named parameters instead of literal values.
             BulkRules(db(), rules).update(QStringLiteral("单号 = :Param1, 单价 = 2"), QStringLiteral("品名 = :Param2"),
                                               {{":Param1", "D3"}, {":Param2", "钉"}});
         }},
        {"delete_some",
         [&] {
             eachRow(QStringLiteral("商品 = 'G2' AND 数量 < 3"),
                       [&](const RowKey& k, const QVariantMap&) { rules.store->remove(k, rules.hooks.get()); });
         },
         [&] { BulkRules(db(), rules).remove(QStringLiteral("商品 = 'G2' AND 数量 < 3")); }},
        {"delete_all",
         [&] {
             eachRow(QStringLiteral("1 = 1"), [&](const RowKey& k, const QVariantMap&) { rules.store->remove(k, rules.hooks.get()); });
         },
         [&] { BulkRules(db(), rules).remove(); }},
    };
    QList<QStringList> states[2];
    // Each way starts from freshly built tables. hasRules and the summation check confirm the
    // rules really loaded before anything is compared.
    for (const int way : {0, 1}) {
        makeTables();
        ASSERT_TRUE(BulkRules::hasRules(rules));
        ASSERT_TRUE(rules.summation);
        for (const Step& s : steps) {
            (way == 0 ? s.oneByOne : s.asSet)();
            // A state is kept after every step, so a mismatch names the step where the ways
            // parted.
            states[way] << state();
        }
    }
    for (int i = 0; i < steps.size(); ++i)
        EXPECT_EQ(states[1].at(i), states[0].at(i)) << steps.at(i).name;
    EXPECT_EQ(repeated[1], repeated[0]);
    EXPECT_EQ(repeated[1], QStringList{QStringLiteral("商品")});
    // The rules did act: stock taken and given back, totals summed, a target made.
    EXPECT_TRUE(states[0].at(0).contains(QStringLiteral("货:G3|螺丝|5.0000|∅"))) << states[0].at(0).join('\n').toStdString();
}

// With 账 dropped, the allay rule fails partway through remove. After a throw, 账 is recreated with
// the same row makeTables gave it, so state() can read it. All other tables, including stock
// already given back, must match the earlier snapshot.
TEST_P(BulkRulesTest, AFailingRuleLeavesNothingChanged)
{
    makeTables();
    db().exec(QStringLiteral("INSERT INTO 批 VALUES('H0007', 'G1', 5)"));
    const QStringList before = state();
    // The second stock rule names a table that is gone: the stock the first one gave
    // back, the batches and the lines all stay.
    db().exec(QStringLiteral("DROP TABLE 账"));
    EXPECT_ANY_THROW(BulkRules(db(), rules).remove());
    db().exec(QStringLiteral("CREATE TABLE 账(单号 Varchar(20), 余额 %1)").arg(db().dialect().createColumnType(DType::Currency, 0)));
    db().exec(QStringLiteral("INSERT INTO 账 VALUES('D1', 0)"));
    EXPECT_EQ(state(), before);
}

// Stopped by the user at any step, a bulk write leaves every table as it was.
TEST_P(BulkRulesTest, AWriteStoppedAtAnyStepLeavesNothingChanged)
{
    makeTables();
    db().exec(QStringLiteral("INSERT INTO 行 VALUES('H0008', 'D1', 'G1', '钉', 3, 1, 3, 0.3)"));
    db().exec(QStringLiteral("INSERT INTO 批 VALUES('H0007', 'G1', 5)"));
    const QStringList before = state();
    const QList<std::pair<const char*, std::function<void(BulkRules&)>>> writes = {
        {"remove", [](BulkRules& b) { b.remove(); }},
        {"update", [](BulkRules& b) { b.update(QStringLiteral("数量 = 数量 + 1, 单号 = 'D2'"), {}); }},
    };
    for (const auto& [name, write] : writes) {
        int steps = 0;
        // The callback answers true for the first stopAt-1 asks and false on the next, which
        // cancels with BulkCancelled. A write that asks three times cancels at stopAt 1, 2 and 3,
        // completes at 4, and so gives steps = 3.
        for (int stopAt = 1;; ++stopAt) {
            BulkRules bulk(db(), rules);
            int asked = 0;
            bulk.setProgress([&] { return ++asked < stopAt; });
            try {
                write(bulk);
            } catch (const BulkCancelled&) {
                EXPECT_EQ(state(), before) << name << " stopped at step " << stopAt;
                continue;
            }
            steps = stopAt - 1;
            break;
        }
        EXPECT_GE(steps, 3) << name; // the rules ask between their statements
        // The completed write changed the tables, so they are rebuilt with the same extra rows
        // before the next write.
        makeTables();
        db().exec(QStringLiteral("INSERT INTO 行 VALUES('H0008', 'D1', 'G1', '钉', 3, 1, 3, 0.3)"));
        db().exec(QStringLiteral("INSERT INTO 批 VALUES('H0007', 'G1', 5)"));
    }
}

KESTO_ON_EVERY_BACKEND(BulkRulesTest);
