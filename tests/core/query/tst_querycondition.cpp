/*
 * Builds query conditions as SQL text from a column, an operator and a typed value, for the SQLite
 * and PostgreSQL dialects, and checks the query-dialog helpers that combine them. The operators on
 * offer depend on a type class, taken from a field type name or a FieldKind. comparison() and
 * range() render a Field made by column() or qualifiedColumn(), and throw ValueError for values
 * the field cannot take. QueryForms supplies the general form, a list of conditions with
 * connectors, and the sort-row checks. The database tests run the same conditions against real
 * tables on each backend, to check quoting, letter case and date comparison.
 */
#include "core/db/PostgresDialect.h"
#include "core/db/SqliteDialect.h"
#include "core/query/QueryCondition.h"
#include "core/query/QueryForms.h"
#include "support/TestDatabases.h"

#include <set>

using namespace kesto;
using namespace kesto::QueryCondition;
using kesto::test::DatabaseTest;

namespace {

// The operator tables by position, as the dialogs offer them.
TEST(QueryCondition, OperatorPositionsByClass)
{
    // Text offers nine positions: fuzzy match is at 6 and the two null checks at 7 and 8. Other
    // has no fuzzy match, so its null checks move up to 6 and 7. ComparisonShapes depends on these
    // positions.
    EXPECT_EQ(operatorCaptions(TypeClass::Text),
              (QStringList{"等于", "不等于", "大于", "小于", "大于等于", "小于等于", "模糊匹配", "空值", "非空值"}));
    EXPECT_EQ(operatorCaptions(TypeClass::Other),
              (QStringList{"等于", "不等于", "大于", "小于", "大于等于", "小于等于", "空值", "非空值"}));
    // Dates share the Other table, so they get no fuzzy match either.
    EXPECT_EQ(operatorCaptions(TypeClass::Date), operatorCaptions(TypeClass::Other));
    // Binary fields offer only the two null checks.
    EXPECT_EQ(operatorCaptions(TypeClass::Binary), (QStringList{"空值", "非空值"}));
    // typeClassOf also takes type-name strings: memo and wide strings count as text,
    // auto-increment and BCD as Other, graphic and blob as Binary.
    EXPECT_EQ(typeClassOf(QStringLiteral("ftMemo")), TypeClass::Text);
    EXPECT_EQ(typeClassOf(QStringLiteral("ftWideString")), TypeClass::Text);
    EXPECT_EQ(typeClassOf(QStringLiteral("ftDateTime")), TypeClass::Date);
    EXPECT_EQ(typeClassOf(QStringLiteral("ftBCD")), TypeClass::Other);
    EXPECT_EQ(typeClassOf(QStringLiteral("ftAutoInc")), TypeClass::Other);
    EXPECT_EQ(typeClassOf(QStringLiteral("ftGraphic")), TypeClass::Binary);
    EXPECT_EQ(typeClassOf(QStringLiteral("ftBlob")), TypeClass::Binary);
    // An empty type name falls back to Text.
    EXPECT_EQ(typeClassOf(QString()), TypeClass::Text);
}

// Every operator position of every class, through the position the dialog offers it at.
TEST(QueryCondition, ComparisonShapes)
{
    // Both dialects are built without a connection, because only the SQL text is compared here.
    const SqliteDialect s;
    const PostgresDialect p;
    struct Case {
        const char* column;
        FieldKind kind;
        int position;
        const char* value;
        // The two expected strings differ only in the fuzzy operator (like against ilike) and in
        // quoting. PostgreSQL quotes the mixed-case "Name", and both dialects quote the reserved
        // word "order".
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"姓名", FieldKind::String, 0, "张三", "姓名 = '张三'", "姓名 = '张三'"},
        {"姓名", FieldKind::String, 1, "张三", "姓名 <> '张三'", "姓名 <> '张三'"},
        {"姓名", FieldKind::String, 2, "李", "姓名 > '李'", "姓名 > '李'"},
        {"姓名", FieldKind::String, 3, "李", "姓名 < '李'", "姓名 < '李'"},
        {"姓名", FieldKind::String, 4, "李", "姓名 >= '李'", "姓名 >= '李'"},
        {"姓名", FieldKind::String, 5, "李", "姓名 <= '李'", "姓名 <= '李'"},
        {"备注", FieldKind::Memo, 6, "优", "备注 like '%优%'", "备注 ilike '%优%'"},
        {"姓名", FieldKind::String, 7, "", "姓名 is null", "姓名 is null"},
        {"姓名", FieldKind::String, 8, "", "姓名 is not null", "姓名 is not null"},
        {"姓名", FieldKind::String, 0, "O'Brien", "姓名 = 'O''Brien'", "姓名 = 'O''Brien'"},
        {"姓名", FieldKind::String, 6, "it's", "姓名 like '%it''s%'", "姓名 ilike '%it''s%'"},
        {"姓名", FieldKind::String, 0, "", "姓名 = ''", "姓名 = ''"},
        {"年龄", FieldKind::Integer, 0, "20", "年龄 = 20", "年龄 = 20"},
        {"年龄", FieldKind::Integer, 2, " 20 ", "年龄 > 20", "年龄 > 20"},
        {"单价", FieldKind::Float, 5, "-1.5e3", "单价 <= -1.5e3", "单价 <= -1.5e3"},
        {"年龄", FieldKind::Integer, 6, "", "年龄 is null", "年龄 is null"},
        {"年龄", FieldKind::Integer, 7, "x", "年龄 is not null", "年龄 is not null"},
        {"入学日期", FieldKind::Date, 4, "2007-9-1", "入学日期 >= '2007-09-01'", "入学日期 >= '2007-09-01'"},
        {"入学日期", FieldKind::Date, 0, "2007/9/1", "入学日期 = '2007-09-01'", "入学日期 = '2007-09-01'"},
        {"时刻", FieldKind::Time, 3, "8:5", "时刻 < '08:05:00'", "时刻 < '08:05:00'"},
        {"登记", FieldKind::DateTime, 1, "2007-9-1 8:00", "登记 <> '2007-09-01 08:00:00'", "登记 <> '2007-09-01 08:00:00'"},
        {"照片", FieldKind::Graphic, 0, "", "照片 is null", "照片 is null"},
        {"附件", FieldKind::Blob, 1, "", "附件 is not null", "附件 is not null"},
        {"Name", FieldKind::String, 0, "x", "Name = 'x'", "\"Name\" = 'x'"},
        {"order", FieldKind::Integer, 0, "1", "\"order\" = 1", "\"order\" = 1"},
    };
    // The cases also pin down how values are normalised. Quotes are doubled, as in 'O''Brien'.
    // Number text is trimmed, so " 20 " becomes 20. Dates and times are rewritten, so "2007/9/1"
    // becomes '2007-09-01' and "8:5" becomes '08:05:00'. Null checks ignore the value, so "x"
    // still gives is not null. An empty string stays an empty literal.
    for (const Case& c : cases) {
        const QString label = QString::fromUtf8(c.sqlite);
        // The position is resolved through the field's class, so one number means different
        // operators. For String, position 6 is like; for Integer, position 6 is is null, so {"年龄",
        // Integer, 6} renders "年龄 is null".
        const Op op = operatorsFor(typeClassOf(c.kind)).at(c.position).op;
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(comparison(s, column(s, QString::fromUtf8(c.column), c.kind), op, value), label);
        EXPECT_EQ(comparison(p, column(p, QString::fromUtf8(c.column), c.kind), op, value),
                  QString::fromUtf8(c.postgres));
    }
}

// Every case must throw ValueError and return no SQL. Some values do not parse as the field's
// kind: "abc" or "1 or 1=1" for an integer, "inf", "0x10" as currency, month 13, hour 25, a date
// with trailing text. An integer value may not be empty. Other cases use an operator the field's
// class does not offer: Like on numbers, dates and blobs, or Equal on a picture.
TEST(QueryCondition, ValuesTheFieldCannotTakeAreRefused)
{
    const SqliteDialect d;
    struct Case {
        FieldKind kind;
        Op op;
        const char* value;
    } cases[] = {
        {FieldKind::Integer, Op::Equal, "1 or 1=1"},
        {FieldKind::Integer, Op::Equal, "abc"},
        {FieldKind::Integer, Op::Equal, ""},
        {FieldKind::Float, Op::Greater, "inf"},
        {FieldKind::Float, Op::Greater, "1;DROP TABLE t"},
        {FieldKind::Currency, Op::Less, "0x10"},
        {FieldKind::Date, Op::Equal, "2007-13-1"},
        {FieldKind::Date, Op::Equal, "2007-9-1' or '1'='1"},
        {FieldKind::Time, Op::Equal, "25:00"},
        {FieldKind::Integer, Op::Like, "1"},   // numbers offer no fuzzy match
        {FieldKind::Date, Op::Like, "2007"},
        {FieldKind::Graphic, Op::Equal, "x"},  // pictures only empty / non-empty
        {FieldKind::Blob, Op::Like, "x"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(comparison(d, column(d, QStringLiteral("列"), c.kind), c.op, QString::fromUtf8(c.value)),
                     ValueError)
            << c.value;
}

// Both bounds are inclusive, and this form has no spaces around the operators. Each bound is
// normalised like a comparison value, and a bad upper bound throws even when the lower one is
// fine.
TEST(QueryCondition, RangeShapes)
{
    const SqliteDialect d;
    EXPECT_EQ(range(d, column(d, QStringLiteral("姓名"), FieldKind::String), QStringLiteral("李"), QStringLiteral("王")),
              QStringLiteral("姓名>='李' and 姓名<='王'"));
    EXPECT_EQ(range(d, column(d, QStringLiteral("年龄"), FieldKind::Integer), QStringLiteral("18"), QStringLiteral("30")),
              QStringLiteral("年龄>=18 and 年龄<=30"));
    EXPECT_EQ(range(d, column(d, QStringLiteral("入学日期"), FieldKind::Date), QStringLiteral("2007-9-1"),
                    QStringLiteral("2007-10-1")),
              QStringLiteral("入学日期>='2007-09-01' and 入学日期<='2007-10-01'"));
    EXPECT_THROW(range(d, column(d, QStringLiteral("年龄"), FieldKind::Integer), QStringLiteral("1"),
                       QStringLiteral("2 or 1=1")),
                 ValueError);
    // qualifiedColumn puts the table alias and a dot before the column, and .sql holds the
    // rendered text.
    EXPECT_EQ(qualifiedColumn(d, QStringLiteral("a2"), QStringLiteral("学号"), FieldKind::String).sql,
              QStringLiteral("a2.学号"));
    // Each pair is a column and a descending flag: true appends " DESC", false appends nothing.
    // The items are joined by a bare comma.
    EXPECT_EQ(orderText({{QStringLiteral("年龄"), true}, {QStringLiteral("姓名"), false}}),
              QStringLiteral("年龄 DESC,姓名"));
}

// generalCondition skips rows with an empty value or no field and joins the rest with " and " in
// row order. In the first case only 年龄 = 20 survives: the two empty rows and the row without a
// field drop out. With fuzzy set, text rows become like '%…%' while the integer row keeps =.
// All-empty rows give an empty string.
TEST(QueryForms, GeneralQueryTakesTheFilledRowsInOrder)
{
    const SqliteDialect d;
    const Field name = column(d, QStringLiteral("姓名"), FieldKind::String);
    const Field date = column(d, QStringLiteral("入学日期"), FieldKind::Date);
    const Field age = column(d, QStringLiteral("年龄"), FieldKind::Integer);
    using QueryForms::GeneralRow;
    struct Case {
        QList<GeneralRow> rows;
        bool fuzzy;
        const char* expected;
    } cases[] = {
        {{{name, ""}, {date, ""}, {age, "20"}, {std::nullopt, "x"}}, false, "年龄 = 20"},
        {{{name, "x"}, {date, "2007-1-1"}, {}, {}}, false, "姓名 = 'x' and 入学日期 = '2007-01-01'"},
        {{{name, "李"}, {age, "20"}, {}, {}}, true, "姓名 like '%李%' and 年龄 = 20"},
        {{{}, {}, {}, {}}, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueryForms::generalCondition(d, c.rows, c.fuzzy), QString::fromUtf8(c.expected));
    // A bad value in any row throws; the row is not silently dropped.
    EXPECT_THROW(QueryForms::generalCondition(d, {{age, "1 or 1=1"}}, false), ValueError);
}

// Each entry holds an SQL connector, its caption, the SQL text and the readable line. The first
// entry's connector is left out of both text() and lines().
TEST(QueryForms, RemovingTheFirstConditionDropsTheNextConnector)
{
    QueryForms::ConditionList list;
    list.add(QStringLiteral("and"), QStringLiteral("并且"), QStringLiteral("年龄 > 20"), QStringLiteral("年龄 大于 20"));
    list.add(QStringLiteral("or"), QStringLiteral("或者"), QStringLiteral("姓名 like '%李%'"),
             QStringLiteral("姓名 模糊匹配 李"));
    list.add(QStringLiteral("and"), QStringLiteral("并且"), QStringLiteral("性别 = '女'"), QStringLiteral("性别 等于 女"));
    EXPECT_EQ(list.text(), QStringLiteral("年龄 > 20 or 姓名 like '%李%' and 性别 = '女'"));
    EXPECT_EQ(list.lines().at(0), QStringLiteral("年龄 大于 20"));
    EXPECT_EQ(list.lines().at(1), QStringLiteral("或者 姓名 模糊匹配 李"));
    // Removing entry 0 makes the "or" entry first, so its connector disappears from both outputs,
    // while the third entry keeps its "and".
    list.remove(0);
    EXPECT_EQ(list.text(), QStringLiteral("姓名 like '%李%' and 性别 = '女'"));
    EXPECT_EQ(list.lines(), (QStringList{"姓名 模糊匹配 李", "并且 性别 等于 女"}));
    list.remove(1);
    // An index past the end is ignored and does not throw.
    list.remove(5); // nothing there
    EXPECT_EQ(list.text(), QStringLiteral("姓名 like '%李%'"));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
}

// chosen holds one field index per sort row, with -1 for unset. The result is empty when the
// choice is allowed, otherwise a message. A row needs the row before it set. A field already held
// by another row is refused: {3,1,-1,-1} with field 3 at row 2 hits row 0. Choosing again the
// field a row already holds passes.
TEST(QueryForms, SortRowRules)
{
    struct Case {
        QList<int> chosen;
        int row, field;
        const char* message;
    } cases[] = {
        {{-1, -1, -1, -1}, 0, 2, ""},
        {{-1, -1, -1, -1}, 1, 2, "第一排序未设置不能设置第二排序！  "},
        {{3, -1, -1, -1}, 2, 2, "第二排序未设置不能设置第三排序！  "},
        {{3, 1, -1, -1}, 3, 2, "第三排序未设置不能设置第四排序！  "},
        {{3, 1, -1, -1}, 2, 3, "此字段已被设置！  "},
        {{3, 1, 0, -1}, 3, 2, ""},
        {{3, 1, 0, -1}, 0, 3, ""}, // choosing again what the row already holds
        {{3, -1, -1, -1}, 1, -1, ""}, // unsetting is always allowed
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueryForms::checkSortChoice(c.chosen, c.row, c.field), QString::fromUtf8(c.message));
}

// Conditions against the database: quoting, case, dates compared as dates.
class QueryConditionDbTest : public DatabaseTest {
protected:
    // Three students are stored. Row 1 has an apostrophe and mixed case, remark text and picture
    // bytes. Rows 2 and 3 have a typed null picture, and row 3 also has a null remark.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return; // no server of that kind
        // Column types come from the dialect, so each backend gets its own spelling.
        const Dialect& d = dialect();
        db().exec(QStringLiteral("CREATE TABLE 学生(编号 %1, 姓名 %2, 年龄 %1, 入学日期 %3, 备注 %4, 照片 %5)")
                      .arg(d.createColumnType(DType::Integer, 0), d.createColumnType(DType::String, 20),
                           d.createColumnType(DType::Date, 0), d.createColumnType(DType::Memo, 0),
                           d.createColumnType(DType::Graphic, 0)));
        const QStringList columns{"编号", "姓名", "年龄", "入学日期", "备注", "照片"};
        // A null QVariant typed as QByteArray, stored for the students without a picture.
        const QVariant noPicture(QMetaType(QMetaType::QByteArray));
        db().insertRow(QStringLiteral("学生"), columns, {1, "O'Brien", 20, "2007-09-01", "Good student", QByteArray("\x89PNG", 4)});
        db().insertRow(QStringLiteral("学生"), columns, {2, "张三", 21, "2007-10-01", "优秀", noPicture});
        db().insertRow(QStringLiteral("学生"), columns, {3, "李四", 22, "2008-01-15", QVariant(), noPicture});
    }

    // The condition is appended to the SELECT verbatim. The ids are gathered into a set, so the
    // row order the backend returns does not matter.
    std::set<int> ids(const QString& condition)
    {
        std::set<int> out;
        QSqlQuery q = db().query(QStringLiteral("SELECT 编号 FROM 学生 WHERE ") + condition);
        while (q.next())
            out.insert(q.value(0).toInt());
        return out;
    }

    // Goes through the same column()/comparison() path as ComparisonShapes, but with the dialect
    // of the backend under test.
    QString where(const char* name, FieldKind kind, Op op, const char* value)
    {
        return comparison(dialect(), column(dialect(), QString::fromUtf8(name), kind), op, QString::fromUtf8(value));
    }
};

// Equality keeps letter case while fuzzy match ignores it, on both backends. Dates compare as
// dates: "2007-9-1" becomes 2007-09-01, so >= includes row 1 and > excludes it.
TEST_P(QueryConditionDbTest, ConditionsFindTheRightRows)
{
    struct Case {
        const char* column;
        FieldKind kind;
        Op op;
        const char* value;
        std::set<int> rows;
    } cases[] = {
        {"姓名", FieldKind::String, Op::Equal, "O'Brien", {1}},
        {"姓名", FieldKind::String, Op::Like, "'bri", {1}},      // quote inside, case ignored
        {"备注", FieldKind::Memo, Op::Like, "GOOD", {1}},
        {"备注", FieldKind::Memo, Op::IsNull, "", {3}},
        {"姓名", FieldKind::String, Op::Equal, "o'brien", {}},   // equality keeps letter case
        {"入学日期", FieldKind::Date, Op::GreaterEqual, "2007-9-1", {1, 2, 3}},
        {"入学日期", FieldKind::Date, Op::Greater, "2007-9-1", {2, 3}},
        {"入学日期", FieldKind::Date, Op::Less, "2007-10-1", {1}},
        {"年龄", FieldKind::Integer, Op::Greater, "20", {2, 3}},
        {"照片", FieldKind::Graphic, Op::IsNotNull, "", {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(where(c.column, c.kind, c.op, c.value)), c.rows) << c.column << " " << c.value;
    // The inclusive range 2007-09-01 to 2007-12-31 takes rows 1 and 2, but not row 3 from
    // 2008-01-15.
    EXPECT_EQ(ids(range(dialect(), column(dialect(), QStringLiteral("入学日期"), FieldKind::Date),
                        QStringLiteral("2007-9-1"), QStringLiteral("2007-12-31"))),
              (std::set<int>{1, 2}));
    // The refusal happens while the text is being built, before any query runs.
    EXPECT_THROW(where("年龄", FieldKind::Integer, Op::Equal, "1 or 1=1"), ValueError);
}

// "%", "_" and the backslash typed into a fuzzy match are the characters themselves.
TEST_P(QueryConditionDbTest, FuzzyMatchTakesWildcardsLiterally)
{
    // These rows, ids 10 to 14, are added next to the three from SetUp.
    const QStringList columns{"编号", "姓名"};
    const char* names[] = {"100%纯", "a_b", "axb", "a\\b", "ab"};
    // Ids follow the array: "100%纯" is 10, "a_b" is 11, "axb" is 12, "a\b" is 13 and "ab" is 14.
    for (int i = 0; i < 5; ++i)
        db().insertRow(QStringLiteral("学生"), columns, {10 + i, QString::fromUtf8(names[i])});
    struct Case {
        const char* value;
        std::set<int> rows;
    } cases[] = {
        {"%", {10}},
        {"0%纯", {10}},
        {"_", {11}},
        {"a_b", {11}},
        {"\\", {13}},
        {"a\\b", {13}},
        {"A", {11, 12, 13, 14}}, // ordinary text as before: letter case ignored
    };
    // As wildcards, "_" would match every non-empty name and "a_b" would also find "axb"; the
    // expected sets hold only the literal hits. "A" finds all four names containing a or A.
    for (const Case& c : cases)
        EXPECT_EQ(ids(where("姓名", FieldKind::String, Op::Like, c.value)), c.rows) << c.value;
    // Plain text needs no escaping: the SQL is just the dialect's case-insensitive like operator,
    // with the value wrapped in %.
    EXPECT_EQ(where("姓名", FieldKind::String, Op::Like, "张"), QStringLiteral("姓名 %1 '%张%'").arg(dialect().caseInsensitiveLike()));
}

// Each TEST_P above runs once per backend.
KESTO_ON_EVERY_BACKEND(QueryConditionDbTest);

} // namespace
