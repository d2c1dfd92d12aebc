/*
 * Checks DuplicateCheck::repeatedFields, which names the listed fields whose given value already
 * appears in the table. Also checks the DuplicateWarnings hook, which collects those names during
 * writes without refusing them.
 */
#include "core/relations/DuplicateCheck.h"
#include "core/relations/RuleHooks.h"

#include "RelationFixture.h"

using namespace kesto;
using namespace kesto::test;

class DuplicateCheckTest : public DatabaseTest {};

TEST_P(DuplicateCheckTest, RepeatedValuesWarnBlankOnesNever)
{
    db().exec(QStringLiteral("CREATE TABLE 客户(名称 Varchar(30), 编号 Integer, 电话 Varchar(20))"));
    // NULL and '' each appear twice in 电话, so the last case stays silent only because blank values
    // are never compared.
    db().exec(QStringLiteral("INSERT INTO 客户 VALUES('O''Neil', 7, NULL), ('O''Neil', 8, NULL), ('张三', 7, ''), ('李四', 9, '')"));
    // A listed field that the table lacks adds no name and raises nothing.
    const QStringList unique{QStringLiteral("名称"), QStringLiteral("编号"), QStringLiteral("电话"), QStringLiteral("无此字段")};
    struct Case {
        const char* name;
        QVariantMap row;
        QStringList expected;
    };
    const Case cases[] = {
        {"quote in a repeated text", {{"名称", "O'Neil"}, {"编号", 8}}, {"名称"}},
        {"repeated number", {{"名称", "张三"}, {"编号", 7}}, {"编号"}},
        {"number given as text", {{"名称", "李四"}, {"编号", "7"}}, {"编号"}},
        {"nothing repeated", {{"名称", "李四"}, {"编号", 9}}, {}},
        {"NULL and empty never warn", {{"名称", QVariant()}, {"编号", QVariant()}, {"电话", ""}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DuplicateCheck::repeatedFields(db(), QStringLiteral("客户"), unique, c.row), c.expected);
    }
}

TEST_P(DuplicateCheckTest, WarningAfterTheSecondWriteBothRowsStay)
{
    db().exec(QStringLiteral("CREATE TABLE 客户(名称 Varchar(30))"));
    RecordStore store(db(), QStringLiteral("客户"), fieldsOf({{"名称", "ftString"}}));
    DuplicateWarnings hooks({QStringLiteral("名称")});
    store.insert({{"名称", "东方"}}, &hooks);
    EXPECT_TRUE(hooks.take().isEmpty());
    store.insert({{"名称", "东方"}}, &hooks);
    // take returns the names gathered since the last call and empties them, so the third call is
    // empty.
    EXPECT_EQ(hooks.take(), QStringList{QStringLiteral("名称")});
    EXPECT_TRUE(hooks.take().isEmpty());
    // The warning does not refuse the write: both rows are kept.
    EXPECT_EQ(countWhere(db(), QStringLiteral("客户")), 2);
    EXPECT_EQ(DuplicateCheck::message(QStringLiteral("名称")), QStringLiteral("'名称' 字段值重复!  "));
    EXPECT_EQ(DuplicateCheck::caption(), QStringLiteral("提示信息   "));
}

KESTO_ON_EVERY_BACKEND(DuplicateCheckTest);
