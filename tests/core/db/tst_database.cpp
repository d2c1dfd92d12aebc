#include "core/Error.h"
#include "support/TestDatabases.h"

#include <QSqlRecord>

using namespace kesto;
using kesto::test::DatabaseTest;

namespace {

class DatabaseCases : public DatabaseTest {};

} // namespace

TEST_P(DatabaseCases, TablesAreListedWithoutInternalOnesAndComparedExactly)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("Create Table 商品(编号 Integer)"));
    db().exec(QStringLiteral("Create Table ") + d.ident(QStringLiteral("Orders")) + QStringLiteral("(") +
              d.createColumnType(DType::AutoInc, 0).prepend(QStringLiteral("ID ")) + QStringLiteral(")"));
    const QStringList names = db().tableNames();
    EXPECT_TRUE(names.contains(QStringLiteral("商品")));
    EXPECT_TRUE(names.contains(QStringLiteral("Orders")));
    for (const QString& n : names)
        EXPECT_FALSE(n.startsWith(QStringLiteral("sqlite_"))) << n.toStdString();
    EXPECT_TRUE(db().tableExists(QStringLiteral("Orders")));
    EXPECT_FALSE(db().tableExists(QStringLiteral("orders")));
    EXPECT_FALSE(db().tableExists(QStringLiteral("Order")));
}

TEST_P(DatabaseCases, LiteralsWithQuotesAndDatesRoundTrip)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("Create Table t(名称 Varchar(40),日期 ") + d.createColumnType(DType::Date, 0) + QStringLiteral(")"));
    const QString odd = QStringLiteral("It's \"odd\"; -- ' \\ 名");
    db().exec(QStringLiteral("INSERT INTO t VALUES(") + d.stringLiteral(odd) + QStringLiteral(",") +
              d.dateLiteral(QDate(2007, 9, 1)) + QStringLiteral(")"));
    QSqlQuery q = db().query(QStringLiteral("SELECT 名称, 日期 FROM t WHERE 名称=") + d.stringLiteral(odd));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), odd);
    EXPECT_EQ(q.value(1).toDate(), QDate(2007, 9, 1));
    // Dates compare in calendar order.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE 日期 > ") + d.dateLiteral(QDate(2007, 8, 31))).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE 日期 < ") + d.dateLiteral(QDate(2007, 10, 1))).toInt(), 1);
}

TEST_P(DatabaseCases, SelectIntoKeepsDeclaredTypesAndCopiesRows)
{
    const Dialect& d = dialect();
    QStringList defs;
    const DType types[] = {DType::String, DType::Integer, DType::Float, DType::Currency, DType::Date,
                           DType::DateTime, DType::Memo, DType::Graphic, DType::Blob};
    int i = 0;
    for (DType t : types)
        defs << QStringLiteral("c%1 %2").arg(i++).arg(d.createColumnType(t, 16));
    db().exec(QStringLiteral("Create Table src(") + defs.join(QLatin1Char(',')) + QStringLiteral(")"));
    db().exec(QStringLiteral("INSERT INTO src(c0,c1) VALUES('a',1)"));
    db().exec(QStringLiteral("INSERT INTO src(c0,c1) VALUES('b',2)"));

    d.selectInto(db(), QStringLiteral("copy1"), QStringLiteral("src"), QStringLiteral("c1 > 1"));
    const QList<ColumnInfo> from = db().columns(QStringLiteral("src"));
    const QList<ColumnInfo> to = db().columns(QStringLiteral("copy1"));
    ASSERT_EQ(from.size(), to.size());
    for (int k = 0; k < from.size(); ++k) {
        EXPECT_EQ(to[k].name, from[k].name);
        EXPECT_EQ(to[k].kind, from[k].kind) << from[k].name.toStdString();
        EXPECT_EQ(to[k].kind, fieldKindOf(types[k])) << from[k].name.toStdString();
        EXPECT_EQ(to[k].size, from[k].size);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM copy1")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT c0 FROM copy1")).toString(), QStringLiteral("b"));
}

TEST_P(DatabaseCases, RegisteredFunctionsComputeLikeTheOriginals)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("Create Table f(d ") + d.createColumnType(DType::Date, 0) + QStringLiteral(", x ") +
              d.createColumnType(DType::Float, 0) + QStringLiteral(")"));
    db().exec(QStringLiteral("INSERT INTO f VALUES(") + d.dateLiteral(QDate(2004, 3, 7)) + QStringLiteral(", 2.5)"));
    struct Case {
        const char* expr;
        QVariant expected;
    } cases[] = {
        {"YEAR(d)", 2004}, {"MONTH(d)", 3}, {"DAY(d)", 7},
        {"LTRIM(STR(YEAR(d)))", QStringLiteral("2004")},
        {"ABS(-x)", 2.5}, {"FLOOR(x)", 2}, {"POWER(x,2)", 6.25}, {"SQRT(POWER(x,2))", 2.5},
    };
    for (const Case& c : cases) {
        const QVariant v = db().scalar(QStringLiteral("SELECT ") + QLatin1String(c.expr) + QStringLiteral(" FROM f"));
        if (c.expected.typeId() == QMetaType::QString)
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.expr;
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()) << c.expr;
    }
    if (GetParam() == DbKind::SQLite) {
        // Natural logarithm and the blank before a positive number, as formulas expect.
        EXPECT_NEAR(db().scalar(QStringLiteral("SELECT LOG(EXP(1.5))")).toDouble(), 1.5, 1e-12);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT STR(12)")).toString(), QStringLiteral(" 12"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT STR(-1.5)")).toString(), QStringLiteral("-1.5"));
        EXPECT_TRUE(db().scalar(QStringLiteral("SELECT YEAR(NULL)")).isNull());
    }
}

TEST_P(DatabaseCases, FailingStatementsCarryTheDatabaseMessage)
{
    try {
        db().exec(QStringLiteral("SELECT * FROM no_such_table"));
        FAIL() << "expected an error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.message().toStdString();
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT * FROM no_such_table"));
    }
}

TEST_P(DatabaseCases, TransactionRollsBackWhenNotCommitted)
{
    db().exec(QStringLiteral("Create Table r(a Integer)"));
    {
        Transaction t(db());
        db().exec(QStringLiteral("INSERT INTO r VALUES(1)"));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM r")).toInt(), 0);
}

TEST_P(DatabaseCases, InnerTransactionsAreSavepoints)
{
    db().exec(QStringLiteral("Create Table r(a Integer)"));
    {
        Transaction outer(db());
        db().exec(QStringLiteral("INSERT INTO r VALUES(1)"));
        {
            Transaction inner(db());
            db().exec(QStringLiteral("INSERT INTO r VALUES(2)"));
            // A refused statement: PostgreSQL goes on only after the savepoint's rollback.
            EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO no_such_table VALUES(3)")), DbError);
            EXPECT_EQ(db().transactionDepth(), 2);
        }
        {
            Transaction inner(db());
            db().exec(QStringLiteral("INSERT INTO r VALUES(4)"));
            inner.commit();
        }
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(a) FROM r")).toInt(), 5);
        outer.commit();
    }
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(a) FROM r")).toInt(), 5);
    {
        Transaction outer(db());
        Transaction inner(db());
        db().exec(QStringLiteral("INSERT INTO r VALUES(10)"));
        inner.commit(); // kept only as long as the outer one is
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(a) FROM r")).toInt(), 5);
}

KESTO_ON_EVERY_BACKEND(DatabaseCases);

TEST(DatabaseOpen, MissingSqliteFileAndUnreachableServerFail)
{
    ConnectionSettings s;
    s.sqliteFile = QStringLiteral("/nonexistent/dir/SysDB.db");
    EXPECT_THROW(Database::open(s), DbError);

    ConnectionSettings pg;
    pg.kind = DbKind::PostgreSQL;
    pg.host = QStringLiteral("127.0.0.1:1");
    pg.databaseName = QStringLiteral("x");
    pg.userName = QStringLiteral("u");
    pg.password = QStringLiteral("a;b='c' host=evil");
    EXPECT_THROW(Database::open(pg), DbError);
}
