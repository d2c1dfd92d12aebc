// Structure changes never lose data silently: names the backend cannot keep, columns
// renamed and retyped together with their dictionary, automatic numbers, and a
// dictionary out of step mended by field name.
#include "core/config/ConfigFile.h"
#include "core/metadata/FieldDictionary.h"
#include "core/metadata/NameRules.h"
#include "core/metadata/Rules.h"
#include "core/metadata/ValueConversion.h"
#include "core/workspace/TableFields.h"
#include "support/TestDatabases.h"

#include <QSqlQuery>

using namespace kesto;
using kesto::test::DatabaseTest;

namespace {

// Builds a dictionary entry with index id - 1, alias equal to its name, string type and size 20
// unless given; size 0 is passed for types without a length.
FieldEntry field(int id, const QString& name, const QString& type = QStringLiteral("字符型"), int size = 20)
{
    FieldEntry e = FieldEntry::newEntry(id - 1);
    e.FName = name;
    e.FAlias = name;
    e.DType = type;
    e.FSize = size;
    return e;
}

// Each character is 3 bytes in UTF-8, so chinese(21) is 63 bytes and chinese(22) is 66.
QString chinese(int count)
{
    return QString(count, QChar(0x5BA2)); // 客
}

class StructureChanges : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Only builds the dictionary when a connection exists; on a skipped backend dict stays
        // null.
        if (db_)
            dict = std::make_unique<FieldDictionary>(db());
    }

    // Creates the dictionary, writes its entries, then builds the data table from them, returning
    // the first failing Outcome unchanged.
    Outcome makeTable(const QString& table, const QList<FieldEntry>& rows)
    {
        if (Outcome o = dict->createDictionary(table); !o)
            return o;
        dict->writeEntries(table, rows);
        return dict->createDataTable(table);
    }

    QStringList columnNames(const QString& table)
    {
        QStringList names;
        for (const ColumnInfo& c : db().columns(table))
            names << c.name;
        return names;
    }

    QStringList entryNames(const QString& table)
    {
        QStringList names;
        for (const FieldEntry& e : dict->entries(table))
            names << e.FName;
        return names;
    }

    // Sorts by the selected column so comparisons do not depend on storage order; names are quoted
    // by the dialect, so reserved words and embedded quotes still work.
    QVariantList values(const QString& table, const QString& column)
    {
        const Dialect& d = dialect();
        QSqlQuery q = db().query(QStringLiteral("SELECT ") + d.ident(column) + QStringLiteral(" FROM ") + d.ident(table)
                                 + QStringLiteral(" ORDER BY 1"));
        QVariantList out;
        while (q.next())
            out << q.value(0);
        return out;
    }

    // One row per value; the table's other columns are left to their defaults.
    void insert(const QString& table, const QString& column, const QVariantList& vals)
    {
        for (const QVariant& v : vals)
            db().insertRow(table, {column}, {v});
    }

    std::unique_ptr<FieldDictionary> dict;
};

} // namespace

// Each name either works as a table and as a field (created, added, written and read
// back by name with SELECT) or is refused with a message before anything is created.
TEST_P(StructureChanges, IdentifiersWorkOrAreRefusedClearly)
{
    // Length limits differ on PostgreSQL, so the last two cases expect refusal there.
    const bool pg = GetParam() == DbKind::PostgreSQL;
    struct Case {
        QString name;
        bool asTable;  // expected to work as a table name
        bool asField;  // expected to work as a field name
    };
    // Reserved words, an embedded double quote and mixed case are all expected to work both as
    // table and as field names.
    const Case cases[] = {
        {QStringLiteral("commit"), true, true},
        {QStringLiteral("raise"), true, true},
        {QStringLiteral("only"), true, true},
        {QStringLiteral("window"), true, true},
        {QStringLiteral("a\"b"), true, true},
        {QStringLiteral("Select"), true, true},
        // 63 bytes: the server keeps the field, but the table's dictionary would be 64.
        {chinese(21), !pg, true},
        {chinese(22), !pg, !pg},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // As a table name, with an ordinary field.
        const Outcome table = makeTable(c.name, {field(1, QStringLiteral("x"))});
        EXPECT_EQ(table.ok, c.asTable) << table.message.toStdString();
        if (table.ok) {
            insert(c.name, QStringLiteral("x"), {QStringLiteral("v")});
            EXPECT_EQ(values(c.name, QStringLiteral("x")), QVariantList{QStringLiteral("v")});
            EXPECT_TRUE(dict->dictionaryExists(c.name));
            EXPECT_EQ(entryNames(c.name), QStringList{QStringLiteral("x")});
        } else {
            // A refusal names the length problem and leaves neither the table nor its dictionary
            // behind.
            EXPECT_TRUE(table.message.contains(QStringLiteral("太长"))) << table.message.toStdString();
            EXPECT_FALSE(db().tableExists(c.name));
            EXPECT_FALSE(db().tableExists(FieldDictionary::dictionaryName(c.name)));
        }

        // As a field name: created with the table and added later.
        const QString t = QStringLiteral("f%1").arg(++n);
        const Outcome created = makeTable(t, {field(1, c.name)});
        EXPECT_EQ(created.ok, c.asField) << created.message.toStdString();
        const QString u = QStringLiteral("g%1").arg(n);
        ASSERT_TRUE(makeTable(u, {field(1, QStringLiteral("k"))}).ok);
        // Adds the case's name as a second string field of u after it was created with only k.
        const Outcome added = dict->addColumn(u, {QStringLiteral("2"), c.name, QStringLiteral("字符型"), QStringLiteral("10"),
                                                  CTypes::plain(), FStyles::textBox(), {}});
        EXPECT_EQ(added.ok, c.asField) << added.message.toStdString();
        if (created.ok && added.ok) {
            insert(t, c.name, {QStringLiteral("w")});
            EXPECT_EQ(values(t, c.name), QVariantList{QStringLiteral("w")});
            insert(u, c.name, {QStringLiteral("y")});
            EXPECT_EQ(values(u, c.name), QVariantList{QStringLiteral("y")});
            // The added column comes after k in the table.
            EXPECT_EQ(columnNames(u), (QStringList{QStringLiteral("k"), c.name}));
        } else {
            // When refused, u keeps only its original column, so a failed add changes nothing.
            EXPECT_TRUE(created.message.contains(QStringLiteral("太长"))) << created.message.toStdString();
            EXPECT_FALSE(db().tableExists(t));
            EXPECT_EQ(columnNames(u), QStringList{QStringLiteral("k")});
        }
    }
}

TEST_P(StructureChanges, SystemTablesAreNeverTableNames)
{
    // Both "Special" and "special" are refused, while "Specials" below passes, so the check
    // matches whole names without regard to case.
    for (const char* name : {"UserPopedom", "SysQx", "SysIni", "SQLMemo", "Special", "special"}) {
        SCOPED_TRACE(name);
        const Outcome o = dict->checkTableName(QLatin1String(name));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QStringLiteral("“%1”是系统表，不能用作数据库表名称！  ").arg(QLatin1String(name)));
        EXPECT_FALSE(dict->createDictionary(QLatin1String(name)).ok);
    }
    EXPECT_TRUE(dict->checkTableName(QStringLiteral("Specials")).ok);
}

TEST_P(StructureChanges, RenamingAFieldRenamesTheColumnAndKeepsItsSettings)
{
    // Gives the field a drop-down style, a choice list and a calculated type so the rename can be
    // shown to keep them.
    FieldEntry kind = field(2, QStringLiteral("备注"));
    kind.FStyle = FStyles::singleDropDown();
    kind.FSelect = QStringLiteral("甲\r\n乙");
    kind.CType = CTypes::calculated();
    ASSERT_TRUE(makeTable(QStringLiteral("客户"), {field(1, QStringLiteral("名称")), kind}).ok);
    db().insertRow(QStringLiteral("客户"), {QStringLiteral("名称"), QStringLiteral("备注")},
                   {QStringLiteral("张三"), QStringLiteral("甲")});

    // One call renames the column and its dictionary entry; the stored value 甲 survives.
    Outcome o = dict->renameColumn(QStringLiteral("客户"), QStringLiteral("备注"), QStringLiteral("说明"));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(columnNames(QStringLiteral("客户")), (QStringList{QStringLiteral("名称"), QStringLiteral("说明")}));
    EXPECT_EQ(values(QStringLiteral("客户"), QStringLiteral("说明")), QVariantList{QStringLiteral("甲")});
    const FieldEntry renamed = dict->entries(QStringLiteral("客户"))[1];
    EXPECT_EQ(renamed.FName, QStringLiteral("说明"));
    EXPECT_EQ(renamed.FAlias, QStringLiteral("说明"));
    EXPECT_EQ(renamed.FSelect, QStringLiteral("甲\r\n乙"));

    // The runtime finds the two in step and keeps the settings.
    const LoadedFields loaded = loadTableFields(db(), ConfigFile(folder() + QStringLiteral("sys.ini")), QStringLiteral("客户"));
    EXPECT_TRUE(loaded.hint.isEmpty());
    // Index 1 is the renamed field; "2" is the code its drop-down style loads as.
    EXPECT_EQ(loaded.fields.styleCodes[1], QStringLiteral("2"));

    // A name the table already has is refused; table and dictionary stay as they were.
    o = dict->renameColumn(QStringLiteral("客户"), QStringLiteral("说明"), QStringLiteral("名称"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(columnNames(QStringLiteral("客户")), (QStringList{QStringLiteral("名称"), QStringLiteral("说明")}));
    EXPECT_EQ(entryNames(QStringLiteral("客户")), (QStringList{QStringLiteral("名称"), QStringLiteral("说明")}));
    // An empty new name is refused as well.
    EXPECT_FALSE(dict->renameColumn(QStringLiteral("客户"), QStringLiteral("说明"), QString()).ok);
}

TEST_P(StructureChanges, ChangingATypeConvertsTheValuesOrChangesNothing)
{
    struct Case {
        const char* label;
        const char* from;
        QVariantList stored;
        const char* to;
        bool converts;
        FieldKind kindAfter;
    };
    // Each case builds a table with an integer 编号 and a 值 of the old type, stores values, then
    // retypes 值. It either converts all values or leaves the column kind, dictionary type and data
    // as they were: one "abc" blocks the whole change although "12" would convert, 2.5 would lose
    // its fraction, and "2020-13-45" is no date.
    const Case cases[] = {
        {"number text to integer", "字符型", {QStringLiteral("12"), QStringLiteral("7"), QString()}, "整数型", true, FieldKind::Integer},
        {"word to integer", "字符型", {QStringLiteral("12"), QStringLiteral("abc")}, "整数型", false, FieldKind::String},
        {"date text to date", "字符型", {QStringLiteral("2020-01-05")}, "日期型", true, FieldKind::Date},
        {"not a date", "字符型", {QStringLiteral("2020-13-45")}, "日期型", false, FieldKind::String},
        {"integer to text", "整数型", {5, 123}, "字符型", true, FieldKind::String},
        {"fraction to integer", "实数型", {2.5}, "整数型", false, FieldKind::Float},
        {"integer to real", "整数型", {3}, "实数型", true, FieldKind::Float},
        {"text to picture", "字符型", {QStringLiteral("x")}, "图像型", false, FieldKind::String},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString t = QStringLiteral("t%1").arg(++n);
        ASSERT_TRUE(makeTable(t, {field(1, QStringLiteral("编号"), QStringLiteral("整数型"), 0),
                                  field(2, QStringLiteral("值"), QString::fromUtf8(c.from))}).ok);
        int id = 0;
        for (const QVariant& v : c.stored)
            db().insertRow(t, {QStringLiteral("编号"), QStringLiteral("值")}, {++id, v});
        const QVariantList before = values(t, QStringLiteral("值"));

        FieldEntry e = dict->entries(t)[1];
        e.DType = QString::fromUtf8(c.to);
        // Size 0 so the old string size is not carried into the new type.
        e.FSize = 0;
        const Outcome o = dict->changeColumnType(t, e);
        EXPECT_EQ(o.ok, c.converts) << o.message.toStdString();
        EXPECT_EQ(db().columns(t)[1].kind, c.kindAfter);
        EXPECT_EQ(dict->entries(t)[1].DType, QString::fromUtf8(c.converts ? c.to : c.from));
        EXPECT_EQ(columnNames(t), (QStringList{QStringLiteral("编号"), QStringLiteral("值")}));
        // The row count is unchanged whether or not the type changed.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt(), c.stored.size());
        if (!c.converts) {
            EXPECT_TRUE(o.message.contains(QStringLiteral("数据库表未作修改"))) << o.message.toStdString();
            EXPECT_EQ(values(t, QStringLiteral("值")), before);
        }
    }
    // Converted values compute as their new type.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(值) FROM t1")).toInt(), 19);
    // t5 turned 5 and 123 into text; row 2 reads back as "123".
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 值 FROM t5 WHERE 编号 = 2")).toString(), QStringLiteral("123"));
}

TEST_P(StructureChanges, AutomaticNumbersSurviveRebuildsAndTheirColumnCanBeDropped)
{
    // Inserting a, b, c numbers them 1, 2, 3 before c is deleted.
    ASSERT_TRUE(makeTable(QStringLiteral("单"), {field(1, QStringLiteral("号"), QStringLiteral("自动型"), 0),
                                                field(2, QStringLiteral("名"), QStringLiteral("字符型"), 20),
                                                field(3, QStringLiteral("数"), QStringLiteral("字符型"), 20)}).ok);
    for (const char* v : {"a", "b", "c"})
        db().insertRow(QStringLiteral("单"), {QStringLiteral("名"), QStringLiteral("数")}, {QLatin1String(v), QStringLiteral("1")});
    db().exec(QStringLiteral("DELETE FROM 单 WHERE 名 = 'c'"));

    // Retyping another column keeps the numbers and never gives number 3 again.
    FieldEntry e = dict->entries(QStringLiteral("单"))[2];
    e.DType = QStringLiteral("整数型");
    // Retyping 数 rebuilds the table while 号 stays an auto-increment column.
    ASSERT_TRUE(dict->changeColumnType(QStringLiteral("单"), e).ok);
    EXPECT_EQ(db().columns(QStringLiteral("单"))[0].kind, FieldKind::AutoInc);
    db().insertRow(QStringLiteral("单"), {QStringLiteral("名")}, {QStringLiteral("d")});
    // The new row gets 4, not 3, so the counter outlived the rebuild.
    EXPECT_EQ(values(QStringLiteral("单"), QStringLiteral("号")), (QVariantList{1, 2, 4}));

    // The automatic column itself can be dropped; the other columns and their rows stay.
    const Outcome o = dict->dropColumn(QStringLiteral("单"), QStringLiteral("号"));
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(columnNames(QStringLiteral("单")), (QStringList{QStringLiteral("名"), QStringLiteral("数")}));
    EXPECT_EQ(entryNames(QStringLiteral("单")), (QStringList{QStringLiteral("名"), QStringLiteral("数")}));
    EXPECT_EQ(values(QStringLiteral("单"), QStringLiteral("名")),
              (QVariantList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
}

// A dictionary out of step keeps the settings of every column still there.
TEST_P(StructureChanges, DictionaryIsMendedByFieldName)
{
    // a carries an alias and a key, b a drop-down, and gone exists only to be dropped outside the
    // designer.
    FieldEntry a = field(1, QStringLiteral("a"));
    a.FAlias = QStringLiteral("别名A");
    a.FKey = FKeys::yes();
    FieldEntry b = field(2, QStringLiteral("b"));
    b.FStyle = FStyles::singleDropDown();
    b.FSelect = QStringLiteral("甲\r\n乙");
    ASSERT_TRUE(makeTable(QStringLiteral("表"), {a, b, field(3, QStringLiteral("gone"))}).ok);
    // "确定" writes FAlias = FName; a display name set later is what must survive.
    QList<FieldEntry> rows = dict->entries(QStringLiteral("表"));
    rows[0].FAlias = QStringLiteral("别名A");
    dict->writeEntries(QStringLiteral("表"), rows);
    // Changed outside the designer: one column dropped, one added.
    db().exec(QStringLiteral("ALTER TABLE 表 DROP gone"));
    db().exec(QStringLiteral("ALTER TABLE 表 ADD c Integer"));

    const LoadedFields loaded = loadTableFields(db(), ConfigFile(folder() + QStringLiteral("sys.ini")), QStringLiteral("表"));
    // a keeps its display name and b its drop-down code "2"; the new column c takes its name as
    // alias and the plain code "1".
    EXPECT_EQ(loaded.fields.aliases, (QStringList{QStringLiteral("别名A"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(loaded.fields.styleCodes, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
    // Unlike the in-step loads elsewhere, a mended dictionary returns a non-empty hint.
    EXPECT_EQ(loaded.hint, QStringLiteral("若需要下拉框，请在“修改字段附加设置”界面中进行设置！  "));
    // Loading wrote the mended dictionary back: gone is removed and c is added with 整数型 taken from
    // its Integer column.
    const QList<FieldEntry> mended = dict->entries(QStringLiteral("表"));
    ASSERT_EQ(mended.size(), 3);
    EXPECT_EQ(mended[0].FKey, FKeys::yes());
    EXPECT_EQ(mended[1].FSelect, QStringLiteral("甲\r\n乙"));
    EXPECT_EQ(mended[2].DType, QStringLiteral("整数型"));
    // In step now: the next open changes nothing.
    EXPECT_FALSE(dict->repairDictionary(QStringLiteral("表"), db().columns(QStringLiteral("表"))).has_value());
}

// On the server kind the dictionary is read by ID: a field added "at position 1" must
// still read back where its column is, so the next open finds the two in step.
TEST_P(StructureChanges, AFieldAddedAtAPositionKeepsTheDictionaryInTableOrder)
{
    FieldEntry b = field(2, QStringLiteral("b"));
    b.FStyle = FStyles::singleDropDown();
    b.FSelect = QStringLiteral("x");
    ASSERT_TRUE(makeTable(QStringLiteral("t"), {field(1, QStringLiteral("a")), b}).ok);
    // Asks for c at position "1"; the next checks show where it ends up in both table and
    // dictionary.
    ASSERT_TRUE(dict->addColumn(QStringLiteral("t"), {QStringLiteral("1"), QStringLiteral("c"), QStringLiteral("整数型"),
                                                      QString(), CTypes::plain(), FStyles::textBox(), {}})
                    .ok);
    EXPECT_EQ(entryNames(QStringLiteral("t")), columnNames(QStringLiteral("t")));
    const LoadedFields loaded = loadTableFields(db(), ConfigFile(folder() + QStringLiteral("sys.ini")), QStringLiteral("t"));
    EXPECT_TRUE(loaded.hint.isEmpty());
    // b's drop-down code is still at index 1, so c was read back after it, where its column is.
    EXPECT_EQ(loaded.fields.styleCodes[1], QStringLiteral("2"));
}

// Rule dialogs list fields in the dictionary's stored order, not by ID.
TEST_P(StructureChanges, RuleDialogsListFieldsInStoredOrder)
{
    ASSERT_TRUE(dict->createDictionary(QStringLiteral("r")).ok);
    dict->writeEntries(QStringLiteral("r"), {field(1, QStringLiteral("x")), field(2, QStringLiteral("y")), field(3, QStringLiteral("z"))});
    // A move on the server kind keeps IDs in step with the rows (see FieldDictionary);
    // on SQLite the rows move and their IDs go with them.
    QList<FieldEntry> moved = {field(1, QStringLiteral("x")), field(3, QStringLiteral("z")), field(2, QStringLiteral("y"))};
    if (GetParam() == DbKind::PostgreSQL)
        moved = {field(1, QStringLiteral("x")), field(2, QStringLiteral("z")), field(3, QStringLiteral("y"))};
    dict->writeEntries(QStringLiteral("r"), moved);
    QStringList listed;
    for (const DictionaryField& f : Rules::dictionaryFields(db(), QStringLiteral("r")))
        listed << f.name;
    // The list follows stored order x, z, y, the same order entries() reads.
    EXPECT_EQ(listed, entryNames(QStringLiteral("r")));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("x"), QStringLiteral("z"), QStringLiteral("y")}));
}

KESTO_ON_EVERY_BACKEND(StructureChanges);

TEST(ValueConversion, WhatConvertsWithoutLoss)
{
    struct Case {
        QVariant value;
        DType to;
        int size;
        bool ok;
    } cases[] = {
        {QVariant(), DType::Integer, 0, true},
        {QStringLiteral(" "), DType::Date, 0, true},
        {QStringLiteral("-3"), DType::Integer, 0, true},
        {QStringLiteral("3.0"), DType::Integer, 0, true},
        {QStringLiteral("99999999999"), DType::Integer, 0, false},
        {QStringLiteral("1e3"), DType::Float, 0, true},
        {QStringLiteral("12:30"), DType::Time, 0, true},
        {QStringLiteral("25:00"), DType::Time, 0, false},
        {QStringLiteral("2020-02-29 00:00:00"), DType::Date, 0, true},
        {QStringLiteral("2020-02-29 10:00:00"), DType::Date, 0, false},
        {QStringLiteral("2020-02-29 10:00:00"), DType::DateTime, 0, true},
        {QStringLiteral("abcdef"), DType::String, 5, false},
        {QStringLiteral("abcde"), DType::String, 5, true},
        {QByteArray("\x01\x02"), DType::Blob, 0, true},
        {QByteArray("\x01\x02"), DType::String, 20, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertsTo(c.value, c.to, c.size), c.ok) << c.value.toString().toStdString() << " to " << int(c.to);
}
