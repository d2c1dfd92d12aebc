/*
 * Tests the checks and rewrites applied to user-written SQL expressions, and the formula code
 * built on them. SqlFragment refuses text that is not a single expression, spells names and
 * functions for each backend, makes division real and empty on a zero divisor, and refuses
 * references outside the record's table. Formulas evaluates an expression on one row and
 * recomputes target fields in list order. FormulaUpdates does the same on every write, and
 * QueryAssociationView turns a stored condition into a checked filter.
 */
#include "core/Error.h"
#include "core/db/Dialect.h"
#include "core/relations/Formulas.h"
#include "core/relations/QueryAssociation.h"
#include "core/relations/SqlFragment.h"

#include "RelationFixture.h"

#include <optional>

using namespace kesto;
using namespace kesto::test;

TEST(SqlFragment, OneStatementOnly)
{
    struct Case {
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {"数量*单价", false},
        {"名称 = 'a;b' AND 备注 <> 'x--y'", false},
        {"\"a;b\" > 1", false},
        {"名称 = 'O''Neil'", false},
        {"1; DROP TABLE 商品", true},
        {"数量 -- comment", true},
        {"数量 /* c */", true},
        {"名称 = 'unclosed", true},
        {"名称 = 'a'';'", false},
        {"", false},
        {"(a) AND (b)", false},
        {"1=1) UNION SELECT * FROM x WHERE (1=1", true},
        {"(1", true},
        {"')'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.refused)
            EXPECT_THROW(SqlFragment::checkSingleStatement(QString::fromUtf8(c.text)), Error);
        else
            EXPECT_NO_THROW(SqlFragment::checkSingleStatement(QString::fromUtf8(c.text)));
    }
}

TEST(SqlFragment, ExpressionsAreSpelledForTheBackend)
{
    const QStringList fields{QStringLiteral("数量"), QStringLiteral("Price"), QStringLiteral("order")};
    const auto sqlite = Dialect::create(DbKind::SQLite);
    const auto pg = Dialect::create(DbKind::PostgreSQL);
    struct Case {
        const char* expression;
        const char* sqlite;
        const char* postgres;
    };
    // Field names match case-insensitively and take the field's own spelling, quoted on PostgreSQL
    // when it has capitals and on both when it is ORDER. LOG becomes KESTO_LN there. Every a/b
    // becomes a*1.0/NULLIF(b, 0), so 5/2 is 2.5 and a zero divisor gives an empty value.
    const Case cases[] = {
        {"数量*price", "数量*Price", "数量*\"Price\""},
        {"log(数量)", "LOG(数量)", "KESTO_LN(数量)"},
        {"数量/2", "数量*1.0/NULLIF(2, 0)", "数量*1.0/NULLIF(2, 0)"},
        // A zero divisor is empty on both: the whole right operand goes into NULLIF.
        {"数量/(price-1)*2", "数量*1.0/NULLIF((Price-1), 0)*2", "数量*1.0/NULLIF((\"Price\"-1), 0)*2"},
        {"数量 / -price", "数量 *1.0/NULLIF(-Price, 0)", "数量 *1.0/NULLIF(-\"Price\", 0)"},
        {"1/ABS(数量/2)", "1*1.0/NULLIF(ABS(数量*1.0/NULLIF(2, 0)), 0)", "1*1.0/NULLIF(ABS(数量*1.0/NULLIF(2, 0)), 0)"},
        {"ORDER + 1", "\"order\" + 1", "\"order\" + 1"},
        {"'数量/LOG(x)'", "'数量/LOG(x)'", "'数量/LOG(x)'"},
        {"ABS (数量) + 1.5", "ABS (数量) + 1.5", "ABS (数量) + 1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(SqlFragment::rewriteExpression(*sqlite, QString::fromUtf8(c.expression), fields), QString::fromUtf8(c.sqlite));
        EXPECT_EQ(SqlFragment::rewriteExpression(*pg, QString::fromUtf8(c.expression), fields), QString::fromUtf8(c.postgres));
    }
    // Rewriting also runs the single-statement check.
    EXPECT_THROW(SqlFragment::rewriteExpression(*pg, QStringLiteral("1; DROP TABLE x"), fields), Error);
}

// A formula or a stored condition is an expression over the record's own table: it
// cannot reach the users table, another table through a sub-query, or a server
// function outside the list both backends share.
TEST(SqlFragment, ExpressionsStayInsideTheRecord)
{
    const auto pg = Dialect::create(DbKind::PostgreSQL);
    const QStringList fields{QStringLiteral("数量"), QStringLiteral("名称")};
    // Server functions outside the shared list, sub-queries, names qualified by another table and
    // the % operator are refused, both by the rewrite and by checkReferences on its own.
    for (const char* refused : {"pg_sleep(10)", "数量 + (SELECT COUNT(*) FROM UserPopedom)", "LENGTH(UserPopedom.FPassWord)",
                                "pg_read_file('/etc/passwd')", "数量 IN (SELECT 1)", "current_setting('x')",
                                "数量 + sysqx.x", "lo_import('/etc/passwd')", "数量 % 2"}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(SqlFragment::rewriteExpression(*pg, QString::fromUtf8(refused), fields), Error);
        EXPECT_THROW(SqlFragment::checkReferences(*pg, QString::fromUtf8(refused)), Error);
    }
    // A % inside quoted text, IN with a plain list and the shared functions all pass. 日期 is not
    // among the fields yet is accepted, so unknown names alone are not refused here.
    for (const char* allowed : {"ROUND(数量*1.13, 2)", "UPPER(名称) LIKE 'A%'", "数量 IN (1, 2)", "COALESCE(数量, 0) / 2",
                                "CASE WHEN (数量 > 1) THEN 1 ELSE 0 END", "YEAR(日期) = 2026 AND NOT (数量 BETWEEN 1 AND 2)"}) {
        SCOPED_TRACE(allowed);
        EXPECT_NO_THROW(SqlFragment::rewriteExpression(*pg, QString::fromUtf8(allowed), fields));
    }
}

namespace {

class FormulasTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // The first field repeats on every line of an order, as in the demo.
        db().exec(QStringLiteral("CREATE TABLE 明细(单号 Varchar(20), \"Qty\" Integer, 单价 Double Precision, 金额 Double Precision, 含税 Double Precision)"));
        db().exec(QStringLiteral("INSERT INTO 明细 VALUES('D1', 2, 3.5, NULL, NULL), ('D1', 5, 2, NULL, NULL)"));
        store = std::make_unique<RecordStore>(db(), QStringLiteral("明细"),
                                              fieldsOf({{"单号", "ftString"}, {"Qty", "ftInteger"}, {"单价", "ftFloat"},
                                                        {"金额", "ftFloat"}, {"含税", "ftFloat"}}));
    }
    // The second line, found by the backend's own row key.
    RowKey secondLine()
    {
        const Dialect& d = db().dialect();
        // PostgreSQL has no rowid; its physical row id ctid needs the bound text cast to tid.
        const QString key = d.kind() == DbKind::PostgreSQL ? QStringLiteral("ctid") : QStringLiteral("rowid");
        QSqlQuery q = db().query(QStringLiteral("SELECT %1 FROM 明细 WHERE %2 = 5").arg(key, d.ident(QStringLiteral("Qty"))));
        q.next();
        return {key + (d.kind() == DbKind::PostgreSQL ? QStringLiteral(" = CAST(? AS tid)") : QStringLiteral(" = ?")),
                q.value(0).toString(), {}};
    }
    double value(const char* column, int qty)
    {
        return valueWhere(db(), QStringLiteral("明细"), QString::fromUtf8(column), QStringLiteral("Qty"), qty).toDouble();
    }
    std::unique_ptr<RecordStore> store;
};

} // namespace

TEST_P(FormulasTest, SameValueOnBothBackends)
{
    struct Case {
        const char* expression;
        std::optional<double> expected; // nullopt: an empty value
    };
    // On the second line Qty is 5 and 单价 is 2. FLOOR(2/3*5) is FLOOR(3.33) = 3, SQRT(5-1) = 2,
    // MOD(2.5, 2) = 0.5, and 单价/(5-5) divides by zero, so it is empty.
    const Case cases[] = {
        {"qty*单价", 10.0},
        {"qty/2", 2.5},            // integers divide as real numbers
        {"LOG(EXP(qty))", 5.0},   // the natural log
        {"POWER(qty,2)+ABS(-1)", 26.0},
        {"FLOOR(单价/3*qty)", 3.0},
        {"qty/0", std::nullopt},  // the server would refuse the whole record
        {"单价/(qty-5)", std::nullopt},
        {"LOG(0)", std::nullopt},
        {"SQRT(-1)", std::nullopt},
        {"SQRT(qty-1)", 2.0},
        {"MOD(qty, 3)", 2.0},
        {"MOD(单价 + 0.5, 2)", 0.5}, // not cut to whole numbers first
        {"MOD(-qty, 3)", -2.0},      // the dividend's sign
        {"MOD(qty, 0)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // Lower-case qty still finds the "Qty" column through the field list.
        const QVariant v = Formulas::evaluate(db(), QStringLiteral("明细"), store->fields().names, QString::fromUtf8(c.expression),
                                              secondLine());
        if (c.expected)
            EXPECT_NEAR(v.toDouble(), *c.expected, 1e-9);
        else
            EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
    }
}

// Every write runs the formulas, in order, in the write's transaction: the record never
// shows a stale result, and a currency result keeps 4 decimals on both backends.
TEST_P(FormulasTest, EveryWriteRunsTheFormulas)
{
    // The currency columns take the dialect's own type.
    db().exec(QStringLiteral("CREATE TABLE 行(数量 Double Precision, 单价 %1, 金额 %1, 税额 %1)")
                  .arg(db().dialect().createColumnType(DType::Currency, 0)));
    auto lines = std::make_shared<RecordStore>(db(), QStringLiteral("行"),
                                               fieldsOf({{"数量", "ftFloat"}, {"单价", "ftCurrency"}, {"金额", "ftCurrency"},
                                                         {"税额", "ftCurrency"}}));
    // Formulas run in list order, so 税额 sees the 金额 just written. A target that is not a field
    // does not refuse the write.
    FormulaUpdates formulas({{QStringLiteral("金额"), QStringLiteral("数量*单价")},
                             {QStringLiteral("税额"), QStringLiteral("金额*0.13")},
                             {QStringLiteral("不是字段"), QStringLiteral("1")}},
                            lines);
    RowKey key = lines->insert({{"数量", "3"}, {"单价", "0.1"}}, &formulas);
    // 3*0.1 is stored as 0.3, not a long binary fraction, and 0.3*0.13 = 0.039.
    EXPECT_EQ(lines->lastWrittenRow().value(QStringLiteral("金额")).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(lines->lastWrittenRow().value(QStringLiteral("税额")).toDouble(), 0.039);
    // update returns the key to use from then on, so it is reassigned.
    key = lines->update(key, {{"数量", "7"}}, &formulas);
    // 7*0.1 = 0.7, and 0.7*0.13 = 0.091.
    EXPECT_EQ(lines->read(key).value(QStringLiteral("金额")).toDouble(), 0.7);
    EXPECT_EQ(lines->read(key).value(QStringLiteral("税额")).toDouble(), 0.091);
    // A zero quantity gives an empty result, not a refused record.
    key = lines->update(key, {{"数量", "0"}}, &formulas);
    EXPECT_EQ(lines->read(key).value(QStringLiteral("金额")).toDouble(), 0.0);
}

TEST_P(FormulasTest, TwoFormulasInOrderOnTheCurrentLineOnly)
{
    // The blank 备用 line is skipped. 含税 reads the 金额 that the first line wrote: 5*2 = 10, then
    // 10*1.1 = 11.
    const QList<FormulaLine> formulas{{QStringLiteral("金额"), QStringLiteral("Qty*单价")},
                                      {QStringLiteral("备用"), QString()},
                                      {QStringLiteral("含税"), QStringLiteral("金额*1.1")}};
    Formulas::recompute(db(), *store, formulas, secondLine());
    EXPECT_DOUBLE_EQ(value("金额", 5), 10.0);
    EXPECT_NEAR(value("含税", 5), 11.0, 1e-9);
    // The other line of the same order is untouched.
    EXPECT_EQ(valueWhere(db(), QStringLiteral("明细"), QStringLiteral("金额"), QStringLiteral("Qty"), 2).toString(), QStringLiteral("NULL"));
}

TEST_P(FormulasTest, RejectedExpressionStopsTheRestEarlierResultsStay)
{
    const QList<FormulaLine> formulas{{QStringLiteral("金额"), QStringLiteral("Qty*单价")},
                                      {QStringLiteral("含税"), QStringLiteral("1; DELETE FROM 明细")},
                                      {QStringLiteral("单价"), QStringLiteral("0")}};
    // The second expression is refused, so the third never runs: 金额 keeps its 10, 单价 stays 2, and
    // no row is deleted.
    EXPECT_THROW(Formulas::recompute(db(), *store, formulas, secondLine()), Error);
    EXPECT_DOUBLE_EQ(value("金额", 5), 10.0);
    EXPECT_DOUBLE_EQ(value("单价", 5), 2.0);
    EXPECT_EQ(countWhere(db(), QStringLiteral("明细")), 2);
}

TEST_P(FormulasTest, QueryAssociationFilter)
{
    // Blank text gives no filter.
    EXPECT_FALSE(QueryAssociationView::filter(db(), QStringLiteral("明细"), QStringLiteral("  ")));
    const auto f = QueryAssociationView::filter(db(), QStringLiteral("明细"), QStringLiteral("单价 > 2"), QStringLiteral("单价 DESC"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->condition, QStringLiteral("(单价 > 2)"));
    // Only the row with 单价 3.5 is above 2.
    EXPECT_EQ(countWhere(db(), QStringLiteral("明细"), f->condition), 1);
    // nothing() matches no row.
    EXPECT_EQ(countWhere(db(), QStringLiteral("明细"), QueryAssociationView::nothing()), 0);
    EXPECT_THROW(QueryAssociationView::filter(db(), QStringLiteral("明细"), QStringLiteral("1=1; DROP TABLE 明细")), Error);
    EXPECT_THROW(QueryAssociationView::filter(db(), QStringLiteral("明细"), QStringLiteral("1=1) OR (1=1")), Error);
    // Unlike the expression rewrite, a filter that names an unknown column is refused.
    EXPECT_THROW(QueryAssociationView::filter(db(), QStringLiteral("明细"), QStringLiteral("no_such_column > 1")), Error);
    // None of the refused filters touched the table.
    EXPECT_EQ(countWhere(db(), QStringLiteral("明细")), 2);
}

KESTO_ON_EVERY_BACKEND(FormulasTest);
