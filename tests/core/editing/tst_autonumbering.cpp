#include "core/Error.h"
#include "core/editing/AutoNumbering.h"

#include "support/TestDatabases.h"

#include <gtest/gtest.h>

using namespace kesto;

namespace {

AutoNumber rule(const char* prefix, const char* style)
{
    return {QStringLiteral("NO"), QString::fromUtf8(prefix), QString::fromUtf8(style)};
}

} // namespace

TEST(AutoNumbering, FirstNumbers)
{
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
    const Case cases[] = {
        {"NO", "连续编号", "NO0099", QDate(2024, 5, 1), "NO0100"},
        {"NO", "连续编号", "NO9999", QDate(2024, 5, 1), "NO0000"}, // the width stays, the carry is lost
        {"", "连续编号", "000001", QDate(2024, 5, 1), "000002"},
        {"", "年分类编号", "2023000123", QDate(2024, 1, 1), "2024000001"},
        {"", "年分类编号", "2024000001", QDate(2024, 1, 1), "2024000002"},
        {"", "年月连续编号", "200612000007", QDate(2007, 1, 3), "200701000008"},
        {"RK", "年月日连续编号", "RK20261201001", QDate(2026, 12, 12), "RK20261212002"},
        {"RK", "年月日分类编号", "RK20261201009", QDate(2026, 12, 12), "RK20261212001"},
        {"A-", "年月分类编号", "A-2024050041", QDate(2024, 5, 30), "A-2024050042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(AutoNumbering::nextNumber(rule(c.prefix, c.style), QString::fromUtf8(c.last), c.today),
                  QString::fromUtf8(c.next));
    }
}

TEST(AutoNumbering, TailThatIsNoNumberFails)
{
    EXPECT_THROW(AutoNumbering::nextNumber(rule("NO", "连续编号"), QStringLiteral("NOabc"), QDate(2024, 1, 1)), Error);
    EXPECT_THROW(AutoNumbering::nextNumber(rule("", "连续编号"), QString(), QDate(2024, 1, 1)), Error);
}

class AutoNumberingDb : public test::DatabaseTest {};

TEST_P(AutoNumberingDb, LastNumberIsTheGreatestStored)
{
    db().exec(QStringLiteral("CREATE TABLE 单据(单号 Varchar(20), 名称 Varchar(20))"));
    EXPECT_FALSE(AutoNumbering::lastNumber(db(), QStringLiteral("单据"), QStringLiteral("单号")));
    db().exec(QStringLiteral("INSERT INTO 单据 VALUES('NO0002','b'),('NO0010','c'),(NULL,'d'),('NO0001','a')"));
    EXPECT_EQ(AutoNumbering::lastNumber(db(), QStringLiteral("单据"), QStringLiteral("单号")), QStringLiteral("NO0010"));
}

KESTO_ON_EVERY_BACKEND(AutoNumberingDb);
