/*
 * Checks LevelLink's helpers without a database. They decide which grid columns are hidden in
 * entry and in query mode, which values a new detail row takes from its master, how a key value
 * becomes an SQL condition in the PostgreSQL dialect, and which fields a citation copies. Each
 * test compares one call's result with a literal expectation, so no shared state or call order is
 * involved.
 */
#include "core/db/Dialect.h"
#include "core/relations/LevelLink.h"

#include "RelationFixture.h"

#include <QDate>

using namespace kesto;
using namespace kesto::test;

TEST(LevelLink, HiddenColumnsByMode)
{
    // The single copied pair maps detail field 客户 to master field 客户名, so wherever a case has a 客户
    // column it sits among the hidden ones.
    const QList<CopiedField> copied{{QStringLiteral("客户"), QStringLiteral("客户名")}};
    struct Case {
        const char* name;
        TableFields fields;
        bool entry;
        QList<int> hidden;
    };
    // Traced from the cases: in entry mode both ftAutoInc columns (0 and 3) hide along with the
    // link 单号 (1) and the copied 客户 (2). In query mode only the last automatic key (3) stays
    // hidden, so ID at 0 shows. Without any automatic key, query mode hides column 0 besides the
    // link at 1, while entry mode hides only the link.
    const Case cases[] = {
        {"entry: automatic keys, link, copied",
         fieldsOf({{"ID", "ftAutoInc"}, {"单号", "ftString"}, {"客户", "ftString"}, {"行号", "ftAutoInc"}, {"数量", "ftFloat"}}),
         true, {0, 1, 2, 3}},
        {"query: link, copied and the last automatic key",
         fieldsOf({{"ID", "ftAutoInc"}, {"单号", "ftString"}, {"客户", "ftString"}, {"行号", "ftAutoInc"}, {"数量", "ftFloat"}}),
         false, {1, 2, 3}},
        {"query without automatic key hides the first column",
         fieldsOf({{"商品", "ftString"}, {"单号", "ftString"}, {"数量", "ftFloat"}}), false, {0, 1}},
        {"entry without automatic key", fieldsOf({{"商品", "ftString"}, {"单号", "ftString"}, {"数量", "ftFloat"}}), true, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 单号 is the link field in every case, and the hidden indexes are compared as an ordered
        // list.
        EXPECT_EQ(LevelLink::hiddenColumns(c.fields, QStringLiteral("单号"), copied, c.entry), c.hidden);
    }
}

TEST(LevelLink, NewRowsTakeTheLinkedFields)
{
    // 日期 has no mapping, so it must not appear in the result.
    const QVariantMap master{{"编号", "RK001"}, {"客户名", "O'Neil"}, {"日期", "2026-12-01"}};
    const QVariantMap v = LevelLink::linkedValues(QStringLiteral("编号"), QStringLiteral("单号"),
                                                  {{QStringLiteral("客户"), QStringLiteral("客户名")}}, master);
    // 编号 feeds the link field 单号 and 客户名 feeds 客户, with the quote in O'Neil passed through
    // unchanged.
    EXPECT_EQ(v, (QVariantMap{{"单号", "RK001"}, {"客户", "O'Neil"}}));
}

TEST(LevelLink, ConditionLiterals)
{
    const auto d = Dialect::create(DbKind::PostgreSQL);
    struct Case {
        QVariant value;
        const char* condition;
    };
    // The column name is quoted with double quotes and an inner string quote is doubled. Numbers
    // stay bare and a date becomes an ISO string literal. A null variant and a null QString both
    // give the always-false 1 = 0, so no row can match.
    const Case cases[] = {
        {QStringLiteral("O'Neil"), "\"Code\" = 'O''Neil'"},
        {42, "\"Code\" = 42"},
        {2.5, "\"Code\" = 2.5"},
        {QDate(2026, 12, 1), "\"Code\" = '2026-12-01'"},
        {QVariant(), "1 = 0"},
        {QString(), "1 = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(LevelLink::condition(*d, QStringLiteral("Code"), c.value), QString::fromUtf8(c.condition));
    }
}

TEST(LevelLink, CitationCopiesTheMatchedFields)
{
    const QVariantMap product{{"编号", "SP001"}, {"名称", "O'Neil 面"}, {"单价", 45.5}};
    // The third pair names a source field, 无此字段, that product lacks; the expected map shows that
    // pair is skipped rather than copied as null, and the unmatched 编号 is not copied either.
    const QList<MatchedField> matches{{QStringLiteral("商品名称"), QStringLiteral("名称")},
                                      {QStringLiteral("单价"), QStringLiteral("单价")},
                                      {QStringLiteral("备注"), QStringLiteral("无此字段")}};
    EXPECT_EQ(LevelLink::citedValues(matches, product), (QVariantMap{{"商品名称", "O'Neil 面"}, {"单价", 45.5}}));
}
