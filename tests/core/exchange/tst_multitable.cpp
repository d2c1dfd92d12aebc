/*
 * Tests two ways of moving data between tables of one database, run once per backend: importing
 * mapped columns from another table into the open table 库存, and moving a single record from 货物
 * into another table. Mapping lines come from TableMapping. importRefusal checks them without
 * writing, and importFromTable runs them, throwing an Error with the same text when it refuses.
 * The fixture creates an empty sys.ini that later tests fill with Rules and Relations, and gives
 * 库存 one row of its own. Row counts and automatic numbers then show whether a refused or failed
 * import or transfer appended anything.
 */
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/exchange/OtherTableImport.h"
#include "core/exchange/RecordTransfer.h"
#include "core/metadata/Relations.h"
#include "core/metadata/Rules.h"
#include "core/relations/LevelRules.h"

#include "core/exchange/ExchangeFixture.h"

#include <QFile>
#include <QSqlQuery>

using namespace kesto;
using namespace kesto::exchange;
using kesto::test::fieldOf;

namespace {

// The source 货物 (编号 automatic, 名称, 数量, 日期, 照片 picture, three rows) and the
// open table 库存 (序号 automatic, 名称, 数量, 日期, 备注 memo, 代码), which holds one row
// of its own so that its numbers differ from the source's.
class MultiTable : public kesto::test::GoodsTable {
protected:
    // Builds on the goods fixture and adds the ini file and the target table; nothing is added
    // when the base fixture has skipped the test.
    void SetUp() override
    {
        GoodsTable::SetUp();
        if (IsSkipped())
            return;
        // Opening write-only creates an empty file, and the temporary QFile closes it at once.
        // loadTableFields, Rules and Relations all read or write this path later.
        ini_ = folder() + QStringLiteral("sys.ini");
        QFile(ini_).open(QIODevice::WriteOnly);
        // 名称, 数量 and 日期 share their names with 货物, so automatic mapping finds them. 备注 and 代码 have
        // no namesake and serve the manual mapping tests.
        makeTable(QStringLiteral("库存"), {fieldOf(1, QStringLiteral("序号"), QStringLiteral("自动型"), 0),
                                           fieldOf(2, QStringLiteral("名称"), QStringLiteral("字符型"), 20),
                                           fieldOf(3, QStringLiteral("数量"), QStringLiteral("整数型"), 0),
                                           fieldOf(4, QStringLiteral("日期"), QStringLiteral("日期型"), 0),
                                           fieldOf(5, QStringLiteral("备注"), QStringLiteral("备注型"), 0),
                                           fieldOf(6, QStringLiteral("代码"), QStringLiteral("字符型"), 10)});
        // This row takes 序号 1. Imported or transferred rows must therefore get 2, 3, … from 库存
        // rather than keep the source's 编号.
        db().insertRow(QStringLiteral("库存"), {QStringLiteral("名称"), QStringLiteral("数量")}, {QStringLiteral("旧"), 1});
    }

    // Creates the dictionary, writes its entries, then creates the data table from them. An ASSERT
    // in a helper only returns from the helper, so the calling test goes on after a failure here.
    void makeTable(const QString& name, const QList<FieldEntry>& entries)
    {
        FieldDictionary dict(db());
        ASSERT_TRUE(dict.createDictionary(name).ok);
        dict.writeEntries(name, entries);
        const Outcome o = dict.createDataTable(name);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
    }

    // Reloads the fields from the database and the ini on every call, so a test that has just set
    // Rules sees them.
    TableFields stock() { return loadTableFields(db(), ConfigFile(ini_), QStringLiteral("库存")).fields; }
    qint64 count(const QString& table)
    {
        // ident quotes the table name in the current backend's dialect, which the Chinese
        // identifiers need.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + dialect().ident(table)).toLongLong();
    }
    // A column of 库存 in the order of its automatic number.
    QStringList stockColumn(const QString& name) { return column(QStringLiteral("库存"), name, dialect().ident(QStringLiteral("序号"))); }
    // Passes no LevelRules by default, so numbering and repeat rules apply only when a test passes
    // its own.
    ImportResult import(const OtherTableImport& request, LevelRules* rules = nullptr)
    {
        return importFromTable(db(), QStringLiteral("库存"), stock(), rules, request);
    }
    // Leaves the condition and the order empty; tests that need them set the fields afterwards.
    static OtherTableImport fromGoods(MappingLines lines)
    {
        return {QStringLiteral("货物"), std::move(lines), {}, {}};
    }
    // Looks up the key of a 货物 row by its number; FailedTransferKeepsTheRecord asks for 99, which
    // matches no row.
    RowKey goodsKey(int number) { return KeyColumn::of(db(), QStringLiteral("货物")).key(number); }

    QString ini_;
};

// With ticked 名称, 其他, 数量 and current 序号, 数量, 名称, the two namesakes come first in ticked order and
// 其他 becomes an empty line at the end. namesakes fills only the source, automatic fills the target
// with the same name, and manual keeps every ticked column with no target.
TEST(TableMapping, LinesFollowTheTickedColumns)
{
    const QStringList ticked{QStringLiteral("名称"), QStringLiteral("其他"), QStringLiteral("数量")};
    const QStringList current{QStringLiteral("序号"), QStringLiteral("数量"), QStringLiteral("名称")};
    const MappingLine empty;
    EXPECT_EQ(TableMapping::namesakes(ticked, current),
              (MappingLines{{QStringLiteral("名称"), {}}, {QStringLiteral("数量"), {}}, empty}));
    EXPECT_EQ(TableMapping::automatic(ticked, current),
              (MappingLines{{QStringLiteral("名称"), QStringLiteral("名称")}, {QStringLiteral("数量"), QStringLiteral("数量")}, empty}));
    EXPECT_EQ(TableMapping::manual(ticked),
              (MappingLines{{QStringLiteral("名称"), {}}, {QStringLiteral("其他"), {}}, {QStringLiteral("数量"), {}}}));
    EXPECT_EQ(TableMapping::namesakes({QStringLiteral("名")}, current), MappingLines{empty}) << "exact names only";
    // An empty tick list gives no lines at all.
    EXPECT_TRUE(TableMapping::automatic({}, current).isEmpty());
}

// typeQuestion maps a field type name to the question asked before an import. The three numeric
// types share one question, date and time have their own, and string, date-time and memo get an
// empty text.
TEST(TableMapping, TypeQuestions)
{
    const struct {
        const char* type;
        const char* question;
    } cases[] = {
        {"ftInteger", "源表此字段内容是数值吗？否则不能导入！  "},
        {"ftFloat", "源表此字段内容是数值吗？否则不能导入！  "},
        {"ftCurrency", "源表此字段内容是数值吗？否则不能导入！  "},
        {"ftDate", "源表此字段内容是日期吗？并且格式类似为\"2000-10-12\"吗  "},
        {"ftTime", "源表此字段内容是时间吗？并且格式类似为\"12:29:10\"吗  "},
        {"ftString", ""},
        {"ftDateTime", ""},
        {"ftMemo", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableMapping::typeQuestion(QString::fromUtf8(c.type)), QString::fromUtf8(c.question)) << c.type;
}

// transferredValues pairs target columns with source columns by name, ignoring case, and then
// filters the pairs by kind. ID→id is dropped as automatic, Note→note because it is memo into
// text, Text→text because it is text into memo, and File→file because it is picture into blob.
// Only has no target, and Extra has no source, so it gets no entry at all. The keys keep the
// target's spelling, such as NAME.
TEST(RecordTransferValues, ColumnsByNameAndKind)
{
    using K = FieldKind;
    const QList<ColumnInfo> source{{QStringLiteral("ID"), {}, K::AutoInc, 0},    {QStringLiteral("Name"), {}, K::String, 0},
                                   {QStringLiteral("Note"), {}, K::Memo, 0},     {QStringLiteral("Text"), {}, K::String, 0},
                                   {QStringLiteral("Photo"), {}, K::Graphic, 0}, {QStringLiteral("File"), {}, K::Graphic, 0},
                                   {QStringLiteral("Only"), {}, K::Integer, 0},  {QStringLiteral("Memo2"), {}, K::Memo, 0}};
    QVariantMap record;
    for (const ColumnInfo& c : source)
        record.insert(c.name, c.name + QStringLiteral("值"));
    const QList<ColumnInfo> target{{QStringLiteral("id"), {}, K::AutoInc, 0},     {QStringLiteral("NAME"), {}, K::String, 0},
                                   {QStringLiteral("note"), {}, K::String, 0},    {QStringLiteral("text"), {}, K::Memo, 0},
                                   {QStringLiteral("photo"), {}, K::Graphic, 0},  {QStringLiteral("file"), {}, K::Blob, 0},
                                   {QStringLiteral("memo2"), {}, K::Memo, 0},     {QStringLiteral("Extra"), {}, K::String, 0}};
    const QVariantMap values = transferredValues(source, record, target);
    // The automatic number stays the target's, a memo does not go into a text column,
    // nor a text into a memo, nor a picture into a file column; "Only" has nowhere to go.
    const QVariantMap expected{{QStringLiteral("NAME"), QStringLiteral("Name值")},
                               {QStringLiteral("photo"), QStringLiteral("Photo值")},
                               {QStringLiteral("memo2"), QStringLiteral("Memo2值")}};
    EXPECT_EQ(values, expected);
}

// Each refusal is checked twice: importRefusal must give the message, and import must throw an
// Error with that same message.
TEST_P(MultiTable, ImportRefusalsChangeNothing)
{
    const MappingLine name{QStringLiteral("名称"), QStringLiteral("名称")};
    const struct {
        const char* label;
        OtherTableImport request;
        QString message;
    } cases[] = {
        {"the open table itself", {QStringLiteral("库存"), {name}, {}, {}}, QStringLiteral("源数据表不能是当前数据表！  ")},
        {"no source column", fromGoods({name, {{}, QStringLiteral("数量")}}), QStringLiteral("源数据表字段匹配有空值！  ")},
        {"no target field", fromGoods({name, {QStringLiteral("数量"), {}}}), QStringLiteral("当前数据表字段匹配有空值！  ")},
        {"an automatic number", fromGoods({name, {QStringLiteral("编号"), QStringLiteral("序号")}}),
         QStringLiteral("序号字段是自动型，不用匹配！  ")},
        {"a field twice", fromGoods({name, {QStringLiteral("日期"), QStringLiteral("名称")}}), QStringLiteral("此字段已被设置！  ")},
        {"no line", fromGoods({}), QStringLiteral("没有设置对应字段！  ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(importRefusal(db(), QStringLiteral("库存"), stock(), c.request), c.message);
        try {
            import(c.request);
            ADD_FAILURE() << "imported";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Still one row: a refused import appends nothing.
        EXPECT_EQ(count(QStringLiteral("库存")), 1);
    }
    // The first failing line decides, in line order.
    EXPECT_EQ(importRefusal(db(), QStringLiteral("库存"), stock(), fromGoods({{QStringLiteral("数量"), {}}, {{}, QStringLiteral("名称")}})),
              QStringLiteral("当前数据表字段匹配有空值！  "));
}

TEST_P(MultiTable, AutomaticMappingImportsTheNamesakes)
{
    QStringList ticked;
    for (const ColumnInfo& c : db().columns(QStringLiteral("货物")))
        ticked << c.name;
    // 编号 and 照片 have no namesake: their lines stay empty until they are unticked.
    MappingLines lines = TableMapping::automatic(ticked, stock().names);
    // An all-empty line fails first on its missing source column, so the source-side message is
    // the one given.
    EXPECT_EQ(importRefusal(db(), QStringLiteral("库存"), stock(), fromGoods(lines)), QStringLiteral("源数据表字段匹配有空值！  "));
    lines = TableMapping::automatic({QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期")}, stock().names);
    const ImportResult r = import(fromGoods(lines));
    // All three goods rows are appended after the fixture's row 旧, and they keep the source's
    // order.
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(stockColumn(QStringLiteral("名称")),
              (QStringList{QStringLiteral("旧"), QStringLiteral("螺丝"), QStringLiteral("螺\x01母"), QStringLiteral("垫圈")}));
    // The first entry is empty because 旧 was inserted without a date, and the last because that
    // goods row carries none.
    EXPECT_EQ(stockColumn(QStringLiteral("日期")), (QStringList{{}, QStringLiteral("2000-10-12"), QStringLiteral("2001-01-02"), {}}));
    EXPECT_EQ(stockColumn(QStringLiteral("序号")), (QStringList{"1", "2", "3", "4"})) << "the open table numbers its rows";
}

TEST_P(MultiTable, ManualMappingWithConditionAndSort)
{
    // manual keeps the source names; the targets are then set by hand to columns with other names.
    MappingLines lines = TableMapping::manual({QStringLiteral("名称"), QStringLiteral("数量")});
    lines[0].target = QStringLiteral("代码");
    lines[1].target = QStringLiteral("备注"); // a number into a memo goes as its text
    OtherTableImport request = fromGoods(lines);
    // The condition and order are SQL fragments, so their column names are quoted with the
    // dialect.
    request.condition = dialect().ident(QStringLiteral("数量")) + QStringLiteral(" >= 20");
    request.order = dialect().ident(QStringLiteral("数量")) + QStringLiteral(" DESC");
    // Two goods have 数量 >= 20. DESC puts 30 (螺丝) before 20 (垫圈), so they take 序号 2 and 3.
    EXPECT_EQ(import(request).rows, 2);
    EXPECT_EQ(stockColumn(QStringLiteral("代码")), (QStringList{{}, QStringLiteral("螺丝"), QStringLiteral("垫圈")}));
    EXPECT_EQ(stockColumn(QStringLiteral("备注")), (QStringList{{}, QStringLiteral("30"), QStringLiteral("20")}));
    // 名称 was not mapped, so the new rows leave it empty.
    EXPECT_EQ(stockColumn(QStringLiteral("名称")), (QStringList{QStringLiteral("旧"), {}, {}}));
}

TEST_P(MultiTable, BadValuesAndBadConditionsAppendNothing)
{
    // A one-column text table whose second row, abc, cannot become a number.
    makeTable(QStringLiteral("来源"), {fieldOf(1, QStringLiteral("文字"), QStringLiteral("字符型"), 10)});
    for (const char* text : {"12", "abc", "7"})
        db().insertRow(QStringLiteral("来源"), {QStringLiteral("文字")}, {QString::fromUtf8(text)});
    // The row, 12, is read first, yet 库存 stays at one row: the import stops and appends nothing
    // once any row fails.
    const OtherTableImport intoNumber{QStringLiteral("来源"), {{QStringLiteral("文字"), QStringLiteral("数量")}}, {}, {}};
    try {
        import(intoNumber);
        ADD_FAILURE() << "a text went into a whole-number field";
    } catch (const Error& e) {
        // Row, column and value are named.
        for (const QString& part : {QStringLiteral("第2行"), QStringLiteral("文字"), QStringLiteral("abc")})
            EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("库存")), 1);

    const OtherTableImport intoDate{QStringLiteral("来源"), {{QStringLiteral("文字"), QStringLiteral("日期")}}, {}, {}};
    EXPECT_THROW(import(intoDate), Error);

    OtherTableImport badCondition = fromGoods({{QStringLiteral("名称"), QStringLiteral("名称")}});
    badCondition.condition = dialect().ident(QStringLiteral("备注")) + QStringLiteral(" = 'x'"); // 货物 has no 备注
    // The condition is run against 货物, which has no such column. The database's own error comes
    // through as a DbError, not as a refusal message.
    EXPECT_THROW(import(badCondition), DbError);
    EXPECT_EQ(count(QStringLiteral("库存")), 1);

    // The good rows go once the bad one is left out.
    OtherTableImport filtered = intoNumber;
    filtered.condition = dialect().ident(QStringLiteral("文字")) + QStringLiteral(" <> 'abc'");
    EXPECT_EQ(import(filtered).rows, 2);
    // The failed attempts above added nothing, so 数量 holds only the fixture's 1 followed by 12 and
    // 7.
    EXPECT_EQ(stockColumn(QStringLiteral("数量")), (QStringList{"1", "12", "7"}));
}

TEST_P(MultiTable, ImportAppliesTheTablesRules)
{
    Rules rules(ini_);
    // 代码 is numbered 连续编号 and 名称 is watched for repeats; both rules are written to the fixture's
    // ini and read back by loadLevelRules.
    ASSERT_TRUE(rules.setAutoNumber(QStringLiteral("库存"), QStringLiteral("代码"), QString(), QStringLiteral("连续编号")));
    ASSERT_TRUE(rules.setRepeatPrompt(QStringLiteral("库存"), QStringLiteral("名称")));
    // The UPDATE has no WHERE, so it changes only the single fixture row, which becomes 垫圈 with
    // code 000007.
    db().exec(QStringLiteral("UPDATE %1 SET %2 = '000007', %3 = '垫圈'")
                  .arg(dialect().ident(QStringLiteral("库存")), dialect().ident(QStringLiteral("代码")),
                       dialect().ident(QStringLiteral("名称"))));
    const TableFields fields = stock();
    LevelRules level = loadLevelRules(db(), ConfigFile(ini_), QString(), fields, QStringLiteral("库存"), 1, std::nullopt);
    OtherTableImport request = fromGoods({{QStringLiteral("名称"), QStringLiteral("名称")}});
    request.order = dialect().ident(QStringLiteral("编号"));
    // Passes the loaded rules directly instead of using the helper, which would pass none.
    const ImportResult r = importFromTable(db(), QStringLiteral("库存"), fields, &level, request);
    EXPECT_EQ(r.rows, 3);
    // 垫圈 already exists in 库存, so 名称 is reported as repeated. The row is still imported, and all
    // three rows go in.
    EXPECT_EQ(r.repeatedFields, QStringList{QStringLiteral("名称")});
    // Numbering continues from the highest existing code, 000007, and keeps its six digits: 000008
    // to 000010.
    EXPECT_EQ(stockColumn(QStringLiteral("代码")), (QStringList{"000007", "000008", "000009", "000010"}));
}

TEST_P(MultiTable, TransferMovesOneRecord)
{
    // Row 1 of 货物 is 螺丝. It leaves the source and lands in 库存 as the second row.
    transferRecord(db(), QStringLiteral("货物"), goodsKey(1), QStringLiteral("库存"));
    EXPECT_EQ(column(QStringLiteral("货物"), QStringLiteral("名称"), dialect().ident(QStringLiteral("编号"))),
              (QStringList{QStringLiteral("螺\x01母"), QStringLiteral("垫圈")}));
    EXPECT_EQ(stockColumn(QStringLiteral("序号")), (QStringList{"1", "2"})) << "the target numbers the record itself";
    EXPECT_EQ(stockColumn(QStringLiteral("名称")), (QStringList{QStringLiteral("旧"), QStringLiteral("螺丝")}));
    EXPECT_EQ(stockColumn(QStringLiteral("数量")), (QStringList{"1", "30"}));
    EXPECT_EQ(stockColumn(QStringLiteral("日期")), (QStringList{{}, QStringLiteral("2000-10-12")}));
    // 编号 and 照片 exist only in the source: they are gone with the record.
}

// 仓 holds counts kept by two related-field groups, S for 货物 and T for 库存, both matched on 名称.
TEST_P(MultiTable, TransferKeepsTheRulesOfBothTables)
{
    // The source counts its goods into 在库, the target into 已出; the target numbers its rows.
    db().exec(QStringLiteral("CREATE TABLE 仓(名称 Varchar(20), 在库 Integer, 已出 Integer)"));
    db().exec(QStringLiteral("INSERT INTO 仓 VALUES('螺丝', 30, 0)"));
    Relations rel(ini_);
    ASSERT_TRUE(rel.addRelatedField(AddAllayVariant::Add, "S", "货物", "仓", "名称", "名称", "数量", "在库"));
    ASSERT_TRUE(rel.addRelatedField(AddAllayVariant::Add, "T", "库存", "仓", "名称", "名称", "数量", "已出"));
    ASSERT_TRUE(Rules(ini_).setAutoNumber(QStringLiteral("库存"), QStringLiteral("代码"), QString(), QStringLiteral("连续编号")));
    // Names the source's group and the target's group so the transfer applies both tables' related
    // fields.
    const TransferRules rules{ConfigFile(ini_), QStringLiteral("S"), QStringLiteral("T")};
    transferRecord(db(), QStringLiteral("货物"), goodsKey(1), QStringLiteral("库存"), &rules);
    // With 数量 30, 在库 falls from 30 to 0 and 已出 rises from 0 to 30. 仓 has one row, so the constant
    // order is enough.
    EXPECT_EQ(column(QStringLiteral("仓"), QStringLiteral("在库"), QStringLiteral("1")), QStringList{"0"});
    EXPECT_EQ(column(QStringLiteral("仓"), QStringLiteral("已出"), QStringLiteral("1")), QStringList{"30"});
    // The fixture's row has no 代码, so the transferred record gets the first number, 000001.
    EXPECT_EQ(stockColumn(QStringLiteral("代码")), (QStringList{{}, QStringLiteral("000001")}));
}

TEST_P(MultiTable, FailedTransferKeepsTheRecord)
{
    // 计数 holds an integer 名称, which cannot take a goods name.
    makeTable(QStringLiteral("计数"), {fieldOf(1, QStringLiteral("名称"), QStringLiteral("整数型"), 0)});
    // The unique index plus a 螺丝 row in 库存 make the database refuse a second 螺丝; 库存 now has two
    // rows.
    db().exec(QStringLiteral("CREATE UNIQUE INDEX 库存名称 ON %1(%2)")
                  .arg(dialect().ident(QStringLiteral("库存")), dialect().ident(QStringLiteral("名称"))));
    db().insertRow(QStringLiteral("库存"), {QStringLiteral("名称")}, {QStringLiteral("螺丝")});
    const struct {
        const char* label;
        QString target;
        int key;
    } cases[] = {
        {"a value the target cannot hold", QStringLiteral("计数"), 1},
        {"the database refuses the row", QStringLiteral("库存"), 1},
        {"the source itself", QStringLiteral("货物"), 1},
        {"a record that is gone", QStringLiteral("库存"), 99},
        {"no such table", QStringLiteral("没有"), 1},
    };
    // Each failing case must leave all three tables at their starting counts: 货物 3, 库存 2, 计数 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(transferRecord(db(), QStringLiteral("货物"), goodsKey(c.key), c.target), Error);
        EXPECT_EQ(count(QStringLiteral("货物")), 3);
        EXPECT_EQ(count(QStringLiteral("库存")), 2);
        EXPECT_EQ(count(QStringLiteral("计数")), 0);
    }

    // The copy is written, then the delete goes wrong: the copy goes again.
    if (db().kind() == DbKind::SQLite)
        db().exec(QStringLiteral("CREATE TRIGGER 留下 BEFORE DELETE ON 货物 BEGIN SELECT RAISE(IGNORE); END"));
    else
        db().exec(QStringLiteral("CREATE RULE 留下 AS ON DELETE TO 货物 DO INSTEAD NOTHING"));
    // Neither the trigger nor the rule raises an error: the delete simply removes no row. The
    // transfer must still throw, and 库存's count of 2 shows the copy was taken out again.
    EXPECT_THROW(transferRecord(db(), QStringLiteral("货物"), goodsKey(2), QStringLiteral("库存")), Error);
    EXPECT_EQ(count(QStringLiteral("货物")), 3);
    EXPECT_EQ(count(QStringLiteral("库存")), 2);
}

// Instantiates the parameterized MultiTable tests, so each TEST_P above runs once per backend the
// macro lists.
KESTO_ON_EVERY_BACKEND(MultiTable);

} // namespace
