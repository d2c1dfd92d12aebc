/*
 * Checks FieldDictionary. For a table T it keeps a dictionary table named T plus "b", whose rows
 * (FieldEntry) describe T's columns. createDataTable builds T from those rows, deriveDictionary
 * builds rows from an existing table, and addColumn and dropColumn change both sides together. The
 * tests run on every backend. They check that rows decide column order and that refused or failing
 * steps leave both the table and the dictionary as they were. Row-level checks read through
 * dict->entries; column checks read the database's own column list.
 */
#include "core/Error.h"
#include "core/metadata/FieldDictionary.h"
#include "support/TestDatabases.h"

#include <QSqlQuery>

using namespace kesto;
using kesto::test::DatabaseTest;

namespace {

// The caption expected on every dictionary outcome checked here.
const QString warning = QStringLiteral("警告  ");

// Takes a 1-based id and passes id - 1 to FieldEntry::newEntry. Type and size default to 字符型 and
// 20.
FieldEntry field(int id, const QString& name, const QString& type = QStringLiteral("字符型"), int size = 20)
{
    FieldEntry e = FieldEntry::newEntry(id - 1);
    e.FName = name;
    e.DType = type;
    e.FSize = size;
    return e;
}

class Dictionary : public DatabaseTest {
protected:
    // As in the catalogue tests, dict is made only once the base set-up has a database.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!db_)
            return;
        dict = std::make_unique<FieldDictionary>(db());
    }

    // Creates the dictionary of `table` holding `rows` and the table itself.
    void makeTable(const QString& table, const QList<FieldEntry>& rows)
    {
        ASSERT_TRUE(dict->createDictionary(table).ok);
        dict->writeEntries(table, rows);
        const Outcome o = dict->createDataTable(table);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
    }

    // Column names in the order the database reports them.
    QStringList columnNames(const QString& table)
    {
        QStringList names;
        for (const ColumnInfo& c : db().columns(table))
            names << c.name;
        return names;
    }

    // Entry names in the order entries() returns them, which differs by backend; see below.
    QStringList entryNames(const QString& table)
    {
        QStringList names;
        for (const FieldEntry& e : dict->entries(table))
            names << e.FName;
        return names;
    }

    // Counts rows with plain SQL, quoting the name through the dialect, independently of
    // dict->rowCount.
    int rowCount(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + dialect().ident(table)).toInt();
    }

    std::unique_ptr<FieldDictionary> dict;
};

// dictionaryName appends "b". SQLite takes the nine fixed columns unquoted, while other backends
// quote them to keep their capitals. The created table must then report those nine names in order.
TEST_P(Dictionary, CreateStatementHasTheFixedLayout)
{
    EXPECT_EQ(FieldDictionary::dictionaryName(QStringLiteral("客户")), QStringLiteral("客户b"));
    const QString sql = dict->createDictionaryStatement(QStringLiteral("客户"));
    if (GetParam() == DbKind::SQLite)
        EXPECT_EQ(sql, QStringLiteral("Create Table 客户b(ID integer,FName varchar(30),DType varchar(30),FSize integer,"
                                      "CType varchar(10),FAlias varchar(30),FStyle varchar(15),FSelect text,FKey varchar(15))"));
    else // capitals would be folded by the server unless quoted
        EXPECT_EQ(sql, QStringLiteral("Create Table 客户b(\"ID\" integer,\"FName\" varchar(30),\"DType\" varchar(30),"
                                      "\"FSize\" integer,\"CType\" varchar(10),\"FAlias\" varchar(30),"
                                      "\"FStyle\" varchar(15),\"FSelect\" text,\"FKey\" varchar(15))"));
    ASSERT_TRUE(dict->createDictionary(QStringLiteral("客户")).ok);
    EXPECT_TRUE(dict->dictionaryExists(QStringLiteral("客户")));
    EXPECT_EQ(columnNames(QStringLiteral("客户b")),
              QStringList({"ID", "FName", "DType", "FSize", "CType", "FAlias", "FStyle", "FSelect", "FKey"}));
}

// noId has its ID reset to empty. The choices are stored in FSelect joined with CRLF. Every row
// comes back equal to one written. SQLite returns rows in insertion order (b, a); another server
// sorts by ID (a, b), with the empty ID last.
TEST_P(Dictionary, EntriesRoundTripInStoredOrder)
{
    ASSERT_TRUE(dict->createDictionary(QStringLiteral("t")).ok);
    FieldEntry noId = field(1, QStringLiteral("无序号"));
    noId.ID.reset();
    FieldEntry choices = field(3, QStringLiteral("性别"));
    choices.FStyle = FStyles::singleDropDown();
    choices.setChoices({QStringLiteral("男"), QStringLiteral("女")});
    choices.FKey = FKeys::yes();
    choices.FAlias = QStringLiteral("性别");
    const QList<FieldEntry> rows = {field(2, QStringLiteral("b")), field(1, QStringLiteral("a")), choices, noId};
    dict->writeEntries(QStringLiteral("t"), rows);

    const QList<FieldEntry> back = dict->entries(QStringLiteral("t"));
    ASSERT_EQ(back.size(), rows.size());
    for (const FieldEntry& e : rows)
        EXPECT_TRUE(back.contains(e)) << e.FName.toStdString();
    EXPECT_EQ(back[back.indexOf(choices)].FSelect, QStringLiteral("男\r\n女"));
    // SQLite keeps the order rows were written in; the server has no such position and
    // reads by ID (an empty ID sorts last).
    if (GetParam() == DbKind::SQLite)
        EXPECT_EQ(entryNames(QStringLiteral("t")), QStringList({"b", "a", "性别", "无序号"}));
    else
        EXPECT_EQ(entryNames(QStringLiteral("t")), QStringList({"a", "b", "性别", "无序号"}));
}

// IDs 1, 3, 2 against row order: columns follow the rows. The exact names are checked on SQLite;
// elsewhere the columns must match the entries' order.
TEST_P(Dictionary, TableIsCreatedInStoredRowOrder)
{
    // IDs out of step with the rows: the rows decide.
    makeTable(QStringLiteral("客户"), {field(1, QStringLiteral("编号"), QStringLiteral("整数型"), 0),
                                      field(3, QStringLiteral("名称")), field(2, QStringLiteral("地址"))});
    EXPECT_EQ(columnNames(QStringLiteral("客户")), entryNames(QStringLiteral("客户")));
    if (GetParam() == DbKind::SQLite) {
        EXPECT_EQ(columnNames(QStringLiteral("客户")), QStringList({"编号", "名称", "地址"}));
    }
}

// With one row present and no permission, the table is kept and the message gives the count.
// Passing true drops the row, adds Amount and reports success. Afterwards the first entry's alias
// reads back as Name, not 别名. replaceRowsQuestion builds the confirmation text for a count, here
// 3.
TEST_P(Dictionary, CreatingReplacesTheTableOnlyWhenItsRowsMayGo)
{
    FieldEntry a = field(1, QStringLiteral("Name"));
    a.FAlias = QStringLiteral("别名");
    makeTable(QStringLiteral("Orders"), {a});
    db().exec(QStringLiteral("INSERT INTO ") + dialect().ident(QStringLiteral("Orders")) + QStringLiteral(" VALUES('x')"));
    EXPECT_EQ(dict->rowCount(QStringLiteral("Orders")), 1);
    dict->writeEntries(QStringLiteral("Orders"), {a, field(2, QStringLiteral("Amount"), QStringLiteral("货币型"), 0)});

    // Unless the caller has asked, a table with rows is kept as it is.
    Outcome o = dict->createDataTable(QStringLiteral("Orders"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, QStringLiteral("数据库表“Orders”中有1条记录，没有重新创建！  "));
    EXPECT_EQ(columnNames(QStringLiteral("Orders")), QStringList({"Name"}));
    EXPECT_EQ(rowCount(QStringLiteral("Orders")), 1);

    o = dict->createDataTable(QStringLiteral("Orders"), true);
    EXPECT_EQ(o.message, QStringLiteral("数据库表创建成功！  "));
    EXPECT_EQ(o.caption, warning);
    EXPECT_EQ(columnNames(QStringLiteral("Orders")), QStringList({"Name", "Amount"}));
    EXPECT_EQ(rowCount(QStringLiteral("Orders")), 0);
    EXPECT_EQ(dict->entries(QStringLiteral("Orders"))[0].FAlias, QStringLiteral("Name"));
    EXPECT_EQ(FieldDictionary::replaceRowsQuestion(QStringLiteral("Orders"), 3),
              QStringLiteral("数据库表“Orders”中有3条记录，重新创建将删除这些记录，是否继续?  "));
}

// A 字符型 entry with size 0 is refused by the rules, and the row 'kept' survives. Two columns named
// a pass the rules but fail in the database; the table still holds its row, and the dictionary
// keeps both entries as written.
TEST_P(Dictionary, RefusedRowOrFailingCreateLeavesTheOldTable)
{
    makeTable(QStringLiteral("t"), {field(1, QStringLiteral("a"))});
    db().exec(QStringLiteral("INSERT INTO t VALUES('kept')"));

    FieldEntry noSize = field(2, QStringLiteral("b"));
    noSize.FSize = 0;
    dict->writeEntries(QStringLiteral("t"), {field(1, QStringLiteral("a")), noSize});
    Outcome o = dict->createDataTable(QStringLiteral("t"));
    EXPECT_EQ(o.message, QStringLiteral("字符型字段大小不能为空！  "));
    EXPECT_EQ(rowCount(QStringLiteral("t")), 1);

    // Two columns of one name pass the rules but not the database.
    const QList<FieldEntry> twice = {field(1, QStringLiteral("a")), field(2, QStringLiteral("a"))};
    dict->writeEntries(QStringLiteral("t"), twice);
    o = dict->createDataTable(QStringLiteral("t"));
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(o.message.isEmpty());
    EXPECT_NE(o.message, QStringLiteral("数据库表创建成功！  "));
    EXPECT_EQ(rowCount(QStringLiteral("t")), 1);
    EXPECT_EQ(dict->entries(QStringLiteral("t")).size(), 2);
}

// derivedSize -1 means the size is not compared.
struct RoundTrip {
    const char* type;
    int size;
    const char* derived;
    int derivedSize; // -1: whatever the database reports
};

// Every type created through a dictionary and read back from the table's columns.
TEST_P(Dictionary, EveryTypeSurvivesCreateAndDerive)
{
    const RoundTrip cases[] = {
        {"自动型", 0, "自动型", -1},       {"字符型", 12, "字符型", 12},    {"整数型", 0, "整数型", -1},
        {"实数型", 0, "实数型", -1},       {"货币型", 0, "货币型", -1},     {"日期型", 0, "日期型", -1},
        {"日期时间型", 0, "日期时间型", -1}, {"时间型", 0, "字符型", 20},     {"备注型", 0, "备注型", -1},
        {"图像型", 0, "图像型", -1},       {"文件型", 0, "文件型", -1},     {"BCD数型", 0, "BCD数型", -1},
    };
    QList<FieldEntry> rows;
    // Names run c1 to c12, with IDs 1 to 12 in the same order.
    for (const RoundTrip& c : cases)
        rows << field(int(rows.size()) + 1, QStringLiteral("c%1").arg(rows.size() + 1), QString::fromUtf8(c.type), c.size);
    makeTable(QStringLiteral("all"), rows);
    db().exec(QStringLiteral("ALTER TABLE ") + dialect().ident(QStringLiteral("all")) + QStringLiteral(" ADD flag ")
              + dialect().booleanType());

    ASSERT_TRUE(dict->deriveDictionary(QStringLiteral("all"), QStringLiteral("模板")).ok);
    const QList<FieldEntry> derived = dict->entries(QStringLiteral("模板"));
    ASSERT_EQ(derived.size(), rows.size() + 1);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        const FieldEntry& e = derived[i];
        EXPECT_EQ(e.ID, i + 1);
        EXPECT_EQ(e.FName, rows[i].FName);
        EXPECT_EQ(e.FAlias, rows[i].FName);
        EXPECT_EQ(e.DType, QString::fromUtf8(cases[i].derived));
        if (cases[i].derivedSize >= 0) {
            EXPECT_EQ(e.FSize, cases[i].derivedSize);
        }
        EXPECT_EQ(e.CType, QStringLiteral("普通型"));
        const QString style = e.DType == QStringLiteral("备注型") ? QStringLiteral("备注框")
            : e.DType == QStringLiteral("图像型")                   ? QStringLiteral("图像框")
                                                                    : QStringLiteral("文本框");
        EXPECT_EQ(e.FStyle, style);
        EXPECT_TRUE(e.FSelect.isEmpty());
        EXPECT_TRUE(e.FKey.isEmpty());
    }
    EXPECT_EQ(derived.last().FName, QStringLiteral("flag"));
    EXPECT_EQ(derived.last().DType, QStringLiteral("字符型"));
}

// A derived dictionary's columns must match a created one's in declared type and kind. Index 1 is
// FName, which stays text. Deriving from a missing table fails without creating xb.
TEST_P(Dictionary, DerivedDictionaryHasTheSameLayoutAsACreatedOne)
{
    makeTable(QStringLiteral("t"), {field(1, QStringLiteral("a"))});
    ASSERT_TRUE(dict->createDictionary(QStringLiteral("made")).ok);
    ASSERT_TRUE(dict->deriveDictionary(QStringLiteral("t"), QStringLiteral("derived")).ok);
    const auto made = db().columns(QStringLiteral("madeb"));
    const auto derived = db().columns(QStringLiteral("derivedb"));
    ASSERT_EQ(made.size(), derived.size());
    for (int i = 0; i < made.size(); ++i) {
        EXPECT_EQ(derived[i].declaredType, made[i].declaredType) << made[i].name.toStdString();
        EXPECT_EQ(derived[i].kind, made[i].kind);
    }
    EXPECT_EQ(derived[1].kind, FieldKind::String); // FName stays text

    EXPECT_FALSE(dict->deriveDictionary(QStringLiteral("missing"), QStringLiteral("x")).ok);
    EXPECT_FALSE(db().tableExists(QStringLiteral("xb")));
}

// A NewColumn gives position, name, type, size, CType, style and choices. The entry takes ID 2
// from "2", size 4 from "4", its name as alias, and CRLF-joined choices. The time column has a
// text-box style, so its choices are dropped, and unlike 时间型 in a created table it keeps the Time
// kind.
TEST_P(Dictionary, AddingAColumnAppendsItsEntry)
{
    makeTable(QStringLiteral("t"), {field(1, QStringLiteral("a"))});
    NewColumn c{QStringLiteral("2"), QStringLiteral("性别"), QStringLiteral("字符型"), QStringLiteral("4"),
                QStringLiteral("计算型"), FStyles::multiDropDown(), {QStringLiteral("男"), QStringLiteral("女")}};
    Outcome o = dict->addColumn(QStringLiteral("t"), c);
    EXPECT_EQ(o.message, QStringLiteral("增加字段完毕！  "));
    EXPECT_EQ(o.caption, warning);

    NewColumn time{QStringLiteral("3"), QStringLiteral("时刻"), QStringLiteral("时间型"), QString(),
                   QStringLiteral("普通型"), FStyles::textBox(), {QStringLiteral("ignored")}};
    ASSERT_TRUE(dict->addColumn(QStringLiteral("t"), time).ok);

    EXPECT_EQ(columnNames(QStringLiteral("t")), QStringList({"a", "性别", "时刻"}));
    const QList<FieldEntry> rows = dict->entries(QStringLiteral("t"));
    ASSERT_EQ(rows.size(), 3);
    FieldEntry expected;
    expected.ID = 2;
    expected.FName = expected.FAlias = QStringLiteral("性别");
    expected.DType = QStringLiteral("字符型");
    expected.FSize = 4;
    expected.CType = QStringLiteral("计算型");
    expected.FStyle = FStyles::multiDropDown();
    expected.FSelect = QStringLiteral("男\r\n女");
    EXPECT_EQ(rows[1], expected);
    EXPECT_TRUE(rows[2].FSelect.isEmpty()); // choices only for drop-down styles
    // Added later, a time column really is a time column.
    EXPECT_EQ(db().columns(QStringLiteral("t"))[2].kind, FieldKind::Time);
}

// Each case copies ok and changes one field. Rule failures and the database failure on an existing
// column a both leave entries and columns untouched. An empty position fails the integer rule just
// as 二 does. A name holding "]" is refused too.
TEST_P(Dictionary, RefusedOrFailingAddChangesNothing)
{
    makeTable(QStringLiteral("t"), {field(1, QStringLiteral("a"))});
    const QList<FieldEntry> before = dict->entries(QStringLiteral("t"));
    const NewColumn ok{QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("整数型"), QString(),
                       QStringLiteral("普通型"), FStyles::textBox(), {}};
    struct Case {
        const char* name;
        std::function<void(NewColumn&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"no name", [](NewColumn& c) { c.name.clear(); }, "字段名称不能为空！  "},
        {"text without size", [](NewColumn& c) { c.dType = QStringLiteral("字符型"); c.size.clear(); }, "字符型字段大小不能为空！  "},
        {"no style", [](NewColumn& c) { c.fStyle.clear(); }, "输入框样式不能为空！  "},
        {"drop-down without choices", [](NewColumn& c) { c.fStyle = FStyles::singleDropDown(); }, "输入框样式为下拉框时下拉框内容不能为空！  "},
        {"position not a number", [](NewColumn& c) { c.position = QStringLiteral("二"); }, "字段序数必须是整数！  "},
        {"position empty", [](NewColumn& c) { c.position.clear(); }, "字段序数必须是整数！  "},
        {"existing column", [](NewColumn& c) { c.name = QStringLiteral("a"); }, "增加字段失败！  "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NewColumn c = ok;
        k.change(c);
        const Outcome o = dict->addColumn(QStringLiteral("t"), c);
        EXPECT_EQ(o.message, QString::fromUtf8(k.message));
        EXPECT_EQ(o.caption, warning);
        EXPECT_EQ(dict->entries(QStringLiteral("t")), before);
        EXPECT_EQ(columnNames(QStringLiteral("t")), QStringList({"a"}));
    }
    NewColumn odd = ok;
    odd.name = QStringLiteral("a]b");
    EXPECT_FALSE(dict->addColumn(QStringLiteral("t"), odd).ok);
    EXPECT_EQ(columnNames(QStringLiteral("t")), QStringList({"a"}));
}

// The column and its entry go together. Dropping a missing column returns the failure message, and
// the entries are unchanged.
TEST_P(Dictionary, DroppingAColumnKeepsTheDictionaryInStep)
{
    makeTable(QStringLiteral("t"), {field(1, QStringLiteral("a")), field(2, QStringLiteral("b")), field(3, QStringLiteral("c"))});
    Outcome o = dict->dropColumn(QStringLiteral("t"), QStringLiteral("b"));
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(columnNames(QStringLiteral("t")), QStringList({"a", "c"}));
    EXPECT_EQ(entryNames(QStringLiteral("t")), QStringList({"a", "c"}));

    o = dict->dropColumn(QStringLiteral("t"), QStringLiteral("missing"));
    EXPECT_EQ(o.message, QStringLiteral("删除字段失败！  "));
    EXPECT_EQ(o.caption, warning);
    EXPECT_EQ(entryNames(QStringLiteral("t")), QStringList({"a", "c"}));
}

// The copy has equal entries, and its dictionary table matches the source's declared types and
// sizes. A target name holding "=" is refused.
TEST_P(Dictionary, CopyKeepsColumnTypesAndRows)
{
    makeTable(QStringLiteral("src"), {field(1, QStringLiteral("a")), field(2, QStringLiteral("b"), QStringLiteral("备注型"), 0)});
    ASSERT_TRUE(dict->copyDictionary(QStringLiteral("src"), QStringLiteral("dst")).ok);
    EXPECT_EQ(dict->entries(QStringLiteral("dst")), dict->entries(QStringLiteral("src")));
    const auto from = db().columns(QStringLiteral("srcb"));
    const auto to = db().columns(QStringLiteral("dstb"));
    ASSERT_EQ(from.size(), to.size());
    for (int i = 0; i < from.size(); ++i) {
        EXPECT_EQ(to[i].declaredType, from[i].declaredType);
        EXPECT_EQ(to[i].size, from[i].size);
    }
    EXPECT_FALSE(dict->copyDictionary(QStringLiteral("src"), QStringLiteral("a=b")).ok);
}

// dropDataTable removes the table and its dictionary; with only the dictionary present, that alone
// is dropped.
TEST_P(Dictionary, DropRemovesWhateverExists)
{
    makeTable(QStringLiteral("t"), {field(1, QStringLiteral("a"))});
    dict->dropDataTable(QStringLiteral("t"));
    EXPECT_FALSE(db().tableExists(QStringLiteral("t")));
    EXPECT_FALSE(db().tableExists(QStringLiteral("tb")));

    ASSERT_TRUE(dict->createDictionary(QStringLiteral("only")).ok);
    dict->dropDataTable(QStringLiteral("only"));
    EXPECT_FALSE(db().tableExists(QStringLiteral("onlyb")));
}

// Names with "]", "=" or a line break are refused with the warning caption before any table
// exists. A field name holding "." fails at createDataTable, and no table is made.
TEST_P(Dictionary, UnstorableNamesAreRefusedBeforeAnythingIsWritten)
{
    for (const QString& name : {QStringLiteral("a]b"), QStringLiteral("a=b"), QStringLiteral("a\nb")}) {
        const Outcome o = dict->createDictionary(name);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.caption, warning);
    }
    EXPECT_TRUE(db().tableNames().isEmpty());

    ASSERT_TRUE(dict->createDictionary(QStringLiteral("t")).ok);
    dict->writeEntries(QStringLiteral("t"), {field(1, QStringLiteral("x.y"))});
    EXPECT_FALSE(dict->createDataTable(QStringLiteral("t")).ok);
    EXPECT_FALSE(db().tableExists(QStringLiteral("t")));
}

// Runs the whole fixture on every backend.
KESTO_ON_EVERY_BACKEND(Dictionary);

} // namespace
