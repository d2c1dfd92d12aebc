/*
 * Tests AutoNumbering on its own and against a real database on every backend. On its own, it
 * checks the first number for each numbering style and the next number after a stored one. Against
 * a database, it checks finding the greatest stored number, proposing a number, and confirming it
 * inside a transaction so that two writers never store the same number. Pure cases build an
 * AutoNumber through rule(), which fixes the field name; database cases create a 单据 table in each
 * test. The flow under test is proposedNumber() when a record is started, then confirmedNumber()
 * inside the writing transaction, which moves past numbers stored in the meantime.
 */
#include "core/Error.h"
#include "core/editing/AutoNumbering.h"

#include "support/TestDatabases.h"

#include <gtest/gtest.h>

using namespace kesto;

namespace {

// Builds a rule for field NO with the given prefix and style; both are converted from UTF-8 so the
// style names can be written as literals.
AutoNumber rule(const char* prefix, const char* style)
{
    return {QStringLiteral("NO"), QString::fromUtf8(prefix), QString::fromUtf8(style)};
}

} // namespace

TEST(AutoNumbering, FirstNumbers)
{
    // The date styles put the year, the year and month, or the whole date of this day before a
    // six-digit count of 1: for example 年月日连续编号 gives 20070115 then 000001. A style not listed
    // here gives an empty string.
    const QDate day(2007, 1, 15);
    struct Case {
        const char* style;
        const char* first;
    };
    const Case cases[] = {
        {"连续编号", "000001"},         {"年连续编号", "2007000001"},       {"年月连续编号", "200701000001"},
        {"年月日连续编号", "20070115000001"}, {"年分类编号", "2007000001"},       {"年月分类编号", "200701000001"},
        {"年月日分类编号", "20070115000001"}, {"其它", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The prefix is left to the user typing the first number.
        EXPECT_EQ(AutoNumbering::firstNumber(rule("NO", c.style), day), QString::fromUtf8(c.first));
    }
    // The hint text is compared exactly, including its two trailing spaces.
    EXPECT_EQ(AutoNumbering::firstNumberHint(), QStringLiteral("必须设置好第一个自动编号的初始值!  "));
}

TEST(AutoNumbering, NextNumbers)
{
    struct Case {
        const char* prefix;
        const char* style;
        const char* last;
        QDate today;
        const char* next;
    };
    // The count keeps its width and goes up by one, so NO0099 becomes NO0100, and 9999 carries
    // into the wider 10000. The 分类编号 styles restart at 1 when the stored date part differs from
    // today's. The 连续编号 styles replace only the date part and go on counting: 200612000007 on
    // 2007-01-03 gives 200701000008.
    const Case cases[] = {
        {"NO", "连续编号", "NO0099", QDate(2024, 5, 1), "NO0100"},
        {"NO", "连续编号", "NO9999", QDate(2024, 5, 1), "NO10000"}, // the carry widens the number
        {"NO", "连续编号", "NO10000", QDate(2024, 5, 1), "NO10001"},
        {"A_%", "连续编号", "A_%0041", QDate(2024, 5, 1), "A_%0042"},
        {"", "连续编号", "000001", QDate(2024, 5, 1), "000002"},
        {"", "年分类编号", "2023000123", QDate(2024, 1, 1), "2024000001"},
        {"", "年分类编号", "2024000001", QDate(2024, 1, 1), "2024000002"},
        {"", "年月连续编号", "200612000007", QDate(2007, 1, 3), "200701000008"},
        {"RK", "年月日连续编号", "RK20261201001", QDate(2026, 12, 12), "RK20261212002"},
        {"RK", "年月日分类编号", "RK20261201009", QDate(2026, 12, 12), "RK20261212001"},
        {"A-", "年月分类编号", "A-2024050041", QDate(2024, 5, 30), "A-2024050042"},
        {"A-", "年月分类编号", "A-2024050041", QDate(2024, 6, 1), "A-2024060001"},   // a new month
        {"", "年月日分类编号", "20240531000041", QDate(2024, 6, 1), "20240601000001"}, // a new day
        {"", "年月日分类编号", "20240601000041", QDate(2024, 6, 1), "20240601000042"},
        {"", "年连续编号", "2023000123", QDate(2024, 1, 1), "2024000124"},         // continues across years
        {"NO", "其它", "NO0001", QDate(2024, 1, 1), ""},                            // kind 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(AutoNumbering::nextNumber(rule(c.prefix, c.style), QString::fromUtf8(c.last), c.today),
                  QString::fromUtf8(c.next));
    }
}

TEST(AutoNumbering, TailThatIsNoNumberFails)
{
    // The largest tail has no next number: it never wraps to zero.
    EXPECT_THROW(AutoNumbering::nextNumber(rule("", "连续编号"), QStringLiteral("18446744073709551615"), QDate(2024, 1, 1)),
                 Error);
    // A tail of letters after the prefix has no count to increment, so it throws.
    EXPECT_THROW(AutoNumbering::nextNumber(rule("NO", "连续编号"), QStringLiteral("NOabc"), QDate(2024, 1, 1)), Error);
    // An empty last number throws as well.
    EXPECT_THROW(AutoNumbering::nextNumber(rule("", "连续编号"), QString(), QDate(2024, 1, 1)), Error);
}

class AutoNumberingDb : public test::DatabaseTest {};

TEST_P(AutoNumberingDb, LastNumberIsTheGreatestStored)
{
    db().exec(QStringLiteral("CREATE TABLE 单据(单号 Varchar(20), 名称 Varchar(20))"));
    // An empty table gives no last number, so the result tests false.
    EXPECT_FALSE(AutoNumbering::lastNumber(db(), QStringLiteral("单据"), QStringLiteral("单号")));
    // The NULL value is ignored, and NO0010 is the greatest of the three stored numbers.
    db().exec(QStringLiteral("INSERT INTO 单据 VALUES('NO0002','b'),('NO0010','c'),(NULL,'d'),('NO0001','a')"));
    EXPECT_EQ(AutoNumbering::lastNumber(db(), QStringLiteral("单据"), QStringLiteral("单号")), QStringLiteral("NO0010"));
}

TEST_P(AutoNumberingDb, GreatestByValueAndPrefix)
{
    db().exec(QStringLiteral("CREATE TABLE 单据(单号 Varchar(20))"));
    // The rows are chosen so that text order and numeric order disagree (NO9999 against NO10000),
    // and so that prefixes contain the LIKE wildcards _ and %.
    db().exec(QStringLiteral("INSERT INTO 单据 VALUES('NO9999'),('NO10000'),('NO9998'),('A_%0007'),('AB%0009'),('ZZ1')"));
    struct Case {
        const char* prefix;
        const char* last;
    };
    const Case cases[] = {
        {"NO", "NO10000"},  // longer is greater: not NO9999 by text
        {"A_%", "A_%0007"}, // "_" and "%" are plain characters
        {"", "NO10000"},
        {"XY", "NO10000"},  // no value with the prefix: the greatest of all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(AutoNumbering::lastNumber(db(), QStringLiteral("单据"), QStringLiteral("单号"), QString::fromUtf8(c.prefix)),
                  QString::fromUtf8(c.last));
    }
    const AutoNumber no{QStringLiteral("单号"), QStringLiteral("NO"), QStringLiteral("连续编号")};
    // The proposal follows the greatest NO value taken by value, 10000 + 1, kept at the stored
    // width.
    EXPECT_EQ(AutoNumbering::proposedNumber(db(), QStringLiteral("单据"), no, QDate(2024, 1, 1)), QStringLiteral("NO10001"));
}

TEST_P(AutoNumberingDb, EmptyTableProposesTheFirstNumber)
{
    db().exec(QStringLiteral("CREATE TABLE 单据(单号 Varchar(20))"));
    // proposedNumber() sets this flag to tell the caller that the table held no number, so the
    // proposal is a first number.
    bool first = false;
    const AutoNumber monthly{QStringLiteral("单号"), QStringLiteral("NO"), QStringLiteral("年月连续编号")};
    // With nothing stored, the first number for 2024-03 is proposed as 202403 followed by 000001,
    // without the prefix NO, as with firstNumber().
    EXPECT_EQ(AutoNumbering::proposedNumber(db(), QStringLiteral("单据"), monthly, QDate(2024, 3, 9), &first),
              QStringLiteral("202403000001"));
    EXPECT_TRUE(first);
}

TEST_P(AutoNumberingDb, TwoConnectionsAppendingAtOnceGetDistinctNumbers)
{
    db().exec(QStringLiteral("CREATE TABLE 单据(单号 Varchar(20))"));
    db().exec(QStringLiteral("INSERT INTO 单据 VALUES('NO0041')"));
    auto other = reconnect();
    const AutoNumber no{QStringLiteral("单号"), QStringLiteral("NO"), QStringLiteral("连续编号")};
    const QDate day(2024, 1, 1);
    // Both users pressed "增加" before either wrote.
    const QString mine = AutoNumbering::proposedNumber(db(), QStringLiteral("单据"), no, day);
    const QString theirs = AutoNumbering::proposedNumber(*other, QStringLiteral("单据"), no, day);
    // Both connections read before either wrote, so both propose NO0042.
    ASSERT_EQ(mine, theirs);
    // confirmedNumber() runs inside the writer's transaction and moves past numbers already
    // stored, so the second writer, which confirms after the first has committed, gets NO0043.
    const auto write = [&](Database& conn, const QString& proposed) {
        Transaction t(conn);
        const QString n = AutoNumbering::confirmedNumber(conn, QStringLiteral("单据"), no, proposed, day);
        conn.insertRow(QStringLiteral("单据"), {QStringLiteral("单号")}, {n});
        t.commit();
        return n;
    };
    EXPECT_EQ(write(db(), mine), QStringLiteral("NO0042"));
    EXPECT_EQ(write(*other, theirs), QStringLiteral("NO0043"));
    // NO0041 plus the two new numbers make three distinct values.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT 单号) FROM 单据")).toInt(), 3);
}

// A confirmed number is one no row holds, whatever rows with other dates or clocks
// stored meanwhile.
TEST_P(AutoNumberingDb, AConfirmedNumberIsNeverTaken)
{
    struct Case {
        const char* style;
        QStringList stored;
        const char* proposed;
        const char* confirmed;
    };
    const QDate today(2026, 12, 13);
    const Case cases[] = {
        // A future-dated order holds the greatest number; today's count goes on past today's.
        {"年月日分类编号", {"CK20261213001", "CK20261213002", "CK20261215001"}, "CK20261213001", "CK20261213003"},
        {"年月日连续编号", {"CK20261213006", "CK20261215005", "CK20261213007"}, "CK20261213006", "CK20261213008"},
        // Another machine's clock wrote numbers of tomorrow and the day after.
        {"年月日分类编号", {"CK20261214001", "CK20261213001"}, "CK20261213001", "CK20261213002"},
        {"连续编号", {"CK0001", "CK0002", "CK0003"}, "CK0002", "CK0004"},
        {"连续编号", {"CK0001"}, "CK0002", "CK0002"}, // free: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.proposed);
        // Each case starts from a fresh table, so numbers from the previous case do not count.
        db().exec(QStringLiteral("DROP TABLE IF EXISTS 单据"));
        db().exec(QStringLiteral("CREATE TABLE 单据(单号 Varchar(20))"));
        for (const QString& n : c.stored)
            db().insertRow(QStringLiteral("单据"), {QStringLiteral("单号")}, {n});
        const AutoNumber r{QStringLiteral("单号"), QStringLiteral("CK"), QString::fromUtf8(c.style)};
        // Confirming happens inside a transaction, as on the writing path; this transaction is
        // never committed.
        Transaction t(db());
        EXPECT_EQ(AutoNumbering::confirmedNumber(db(), QStringLiteral("单据"), r, QString::fromUtf8(c.proposed), today),
                  QString::fromUtf8(c.confirmed));
    }
}

TEST_P(AutoNumberingDb, TheProposedNumberCountsOnTodaysSequence)
{
    db().exec(QStringLiteral("CREATE TABLE 单据(单号 Varchar(20))"));
    // CK20261220001 is dated after both days asked about; each day's count still comes from that
    // day's own stored numbers.
    db().exec(QStringLiteral("INSERT INTO 单据 VALUES('CK20261213001'),('CK20261213002'),('CK20261220001')"));
    const AutoNumber daily{QStringLiteral("单号"), QStringLiteral("CK"), QStringLiteral("年月日分类编号")};
    EXPECT_EQ(AutoNumbering::proposedNumber(db(), QStringLiteral("单据"), daily, QDate(2026, 12, 13)),
              QStringLiteral("CK20261213003"));
    // No number of 2026-12-14 is stored, so the count starts again at 001 and keeps the
    // three-digit width.
    EXPECT_EQ(AutoNumbering::proposedNumber(db(), QStringLiteral("单据"), daily, QDate(2026, 12, 14)),
              QStringLiteral("CK20261214001"));
}

KESTO_ON_EVERY_BACKEND(AutoNumberingDb);
