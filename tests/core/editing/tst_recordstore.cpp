/*
 * Tests the editing core on every backend. FieldValues turns typed text into storable values,
 * BatchStatements builds UPDATE statements, and RecordStore inserts, updates and deletes rows of a
 * 员工 table by row keys read from a TableWindowModel. The fixture creates the table with the
 * dialect's date-time and binary column types and a RecordStore over staffFields(), whose fields
 * match the table's columns. Row keys come from the model, so tests call setSource() before
 * keyOf() and invalidate() after writing. Further tests cover picture and document files read
 * through FileFields, and the drop-down choice lists kept by DropDownChoices.
 */
#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/BatchStatements.h"
#include "core/editing/DropDownChoices.h"
#include "core/editing/FieldValues.h"
#include "core/editing/FileFields.h"
#include "core/editing/RecordStore.h"
#include "core/grid/TableWindowModel.h"
#include "core/metadata/FieldDictionary.h"

#include "support/TestDatabases.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

using namespace kesto;

namespace {

// Field metadata for the staff table, one field per column. Every list gets one entry per field so
// that their indexes line up, and pictureField 6 points at 照片.
TableFields staffFields()
{
    TableFields f;
    const struct {
        const char* name;
        const char* type;
    } cols[] = {{"编号", "ftInteger"}, {"姓名", "ftString"}, {"生日", "ftDate"}, {"入职", "ftDateTime"},
                {"上班", "ftTime"},   {"工资", "ftFloat"},   {"照片", "ftGraphic"}};
    for (const auto& c : cols) {
        f.names << QString::fromUtf8(c.name);
        f.aliases << QString::fromUtf8(c.name);
        f.typeNames << QString::fromLatin1(c.type);
        f.cTypes << QString();
        f.styleCodes << QStringLiteral("1");
        f.styles << QString();
        f.choices << QString();
    }
    f.pictureField = 6;
    return f;
}

} // namespace

TEST(FieldValues, DatesAndTimesAreNormalised)
{
    using namespace FieldValues;
    // Single-digit parts are padded and slashes become dashes; an impossible date such as February
    // 30, or day-first dotted text, gives no value.
    EXPECT_EQ(normalizeDate(QStringLiteral("2007-9-1")), QStringLiteral("2007-09-01"));
    EXPECT_EQ(normalizeDate(QStringLiteral("2007/12/31")), QStringLiteral("2007-12-31"));
    EXPECT_FALSE(normalizeDate(QStringLiteral("2007-2-30")));
    EXPECT_FALSE(normalizeDate(QStringLiteral("1.9.2007")));
    EXPECT_EQ(normalizeTime(QStringLiteral("8:5")), QStringLiteral("08:05:00"));
    EXPECT_FALSE(normalizeTime(QStringLiteral("25:00")));
    EXPECT_EQ(normalizeDateTime(QStringLiteral("2007-9-1 8:30")), QStringLiteral("2007-09-01 08:30:00"));
    // A date on its own gains a time of midnight.
    EXPECT_EQ(normalizeDateTime(QStringLiteral("2007-9-1")), QStringLiteral("2007-09-01 00:00:00"));
}

TEST(FieldValues, StorableChecksEveryKind)
{
    using namespace FieldValues;
    // Surrounding spaces are trimmed, and integers come back as qlonglong.
    EXPECT_EQ(storable(FieldKind::Integer, QStringLiteral(" 12 ")), QVariant(qlonglong(12)));
    EXPECT_EQ(storable(FieldKind::Float, QStringLiteral("1.5")), QVariant(1.5));
    // Empty text for a number stores NULL, while empty text for a string stores an empty string.
    EXPECT_TRUE(storable(FieldKind::Float, QString()).isNull());
    EXPECT_EQ(storable(FieldKind::String, QString()), QVariant(QString()));
    // A date may also come in as a QDate; it is stored as ISO text.
    EXPECT_EQ(storable(FieldKind::Date, QDate(2007, 9, 1)), QVariant(QStringLiteral("2007-09-01")));
    EXPECT_THROW(storable(FieldKind::Integer, QStringLiteral("1.5")), Error);
    EXPECT_THROW(storable(FieldKind::Currency, QStringLiteral("12元")), Error);
    EXPECT_THROW(storable(FieldKind::Date, QStringLiteral("昨天")), Error);
}

// What no column can hold is refused on every path that converts typed text: the page,
// the grid, imports and batch edits all go through storable().
TEST(FieldValues, NumbersThatAreNoValuesAreRefused)
{
    using namespace FieldValues;
    for (const char* text : {"inf", "-inf", "nan", "NaN", "1e400", "-1e999", "infinity"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(storable(FieldKind::Float, QString::fromUtf8(text)), Error);
        EXPECT_THROW(storable(FieldKind::Currency, QString::fromUtf8(text)), Error);
        // The dialect is created directly, because this test has no database fixture.
        EXPECT_THROW(BatchStatements::batchModify(*Dialect::create(DbKind::SQLite), QStringLiteral("员工"),
                                                  QStringLiteral("工资"), FieldKind::Float, QString::fromUtf8(text), {}),
                     Error);
    }
    // A NUL would cut the text in one backend and be refused by the other.
    EXPECT_THROW(storable(FieldKind::String, QStringLiteral("ab") + QChar(0) + QStringLiteral("c")), Error);
    // A string made of nothing but a NUL is refused for memo fields too.
    EXPECT_THROW(storable(FieldKind::Memo, QString(QChar(0))), Error);
}

TEST(FieldValues, CurrencyIsExactDecimalTextToFourPlaces)
{
    using namespace FieldValues;
    // Currency becomes decimal text, not a double. Typed text keeps its own digits, and a trailing
    // dot is dropped. More than four places are rounded, so -3.1415926 gives -3.1416. A double or
    // exponent input is written with exactly four places.
    const struct {
        QVariant in;
        const char* out;
    } cases[] = {
        {QStringLiteral("0.01"), "0.01"},
        {QStringLiteral(" 12.5 "), "12.5"},
        {QStringLiteral("12."), "12"},
        {QStringLiteral("-3.1415926"), "-3.1416"},
        {QStringLiteral("123456789012345.6789"), "123456789012345.6789"}, // beyond a double's digits
        {QVariant(0.1 + 0.2), "0.3000"},                                  // a computed double
        {QStringLiteral("1e3"), "1000.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toString().toStdString());
        EXPECT_EQ(storable(FieldKind::Currency, c.in), QVariant(QString::fromUtf8(c.out)));
    }
    // 1e16 is beyond what a currency value accepts, so it throws.
    EXPECT_THROW(storable(FieldKind::Currency, QStringLiteral("1e16")), Error);
}

TEST(FieldValues, ChoicesAreAppendedWithTheEnumerationComma)
{
    EXPECT_EQ(FieldValues::appendChoice(QString(), QStringLiteral("批发")), QStringLiteral("批发"));
    // The 、 separator is added only when there is already a choice to append to.
    EXPECT_EQ(FieldValues::appendChoice(QStringLiteral("批发"), QStringLiteral("零售")), QStringLiteral("批发、零售"));
}

class BatchStatementsTest : public test::DatabaseTest {};

TEST_P(BatchStatementsTest, BatchModifyShapes)
{
    struct Case {
        const char* field;
        FieldKind kind;
        const char* newValue;
        const char* oldValue;
        const char* sql;
        QVariantMap bindings;
    };
    // String and number values go into the SQL as literals with quotes doubled, while dates and
    // date-times are bound as :ParamN with normalised text. The old value of a date-time is still
    // written inline as a literal. An empty old value drops the WHERE clause, and a missing field
    // name, or both values empty, gives empty SQL.
    const Case cases[] = {
        {"姓名", FieldKind::String, "O'Neil", "", "UPDATE 员工 SET 姓名='O''Neil'", {}},
        {"姓名", FieldKind::String, "李四", "张'三", "UPDATE 员工 SET 姓名='李四'\nWHERE 姓名='张''三'", {}},
        {"工资", FieldKind::Float, "7500.5", "7000", "UPDATE 员工 SET 工资=7500.5\nWHERE 工资=7000", {}},
        {"生日", FieldKind::Date, "2007-9-1", "2007-1-2", "UPDATE 员工 SET 生日=:Param1\nWHERE 生日=:Param2",
         {{":Param1", "2007-09-01"}, {":Param2", "2007-01-02"}}},
        {"入职", FieldKind::DateTime, "2007-9-1 9:00", "2007-9-1", "UPDATE 员工 SET 入职=:Param1\nWHERE 入职='2007-09-01 00:00:00'",
         {{":Param1", "2007-09-01 09:00:00"}}},
        {"姓名", FieldKind::String, "", "", "", {}},
        {"", FieldKind::String, "x", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const BoundStatement s = BatchStatements::batchModify(dialect(), QStringLiteral("员工"), QString::fromUtf8(c.field),
                                                              c.kind, QString::fromUtf8(c.newValue),
                                                              QString::fromUtf8(c.oldValue));
        EXPECT_EQ(s.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(s.bindings, c.bindings);
    }
}

TEST_P(BatchStatementsTest, BatchModifyRefusesValuesThatDoNotFit)
{
    const QString t = QStringLiteral("员工");
    // The numeric text is checked, so text with a statement after the number is refused before any
    // SQL is built.
    EXPECT_THROW(BatchStatements::batchModify(dialect(), t, QStringLiteral("工资"), FieldKind::Float,
                                              QStringLiteral("1; DROP TABLE 员工"), {}),
                 Error);
    EXPECT_THROW(BatchStatements::batchModify(dialect(), t, QStringLiteral("生日"), FieldKind::Date,
                                              QStringLiteral("2007-13-01"), {}),
                 Error);
    // The old value is checked against the field kind as well as the new one.
    EXPECT_THROW(BatchStatements::batchModify(dialect(), t, QStringLiteral("工资"), FieldKind::Integer,
                                              QStringLiteral("1"), QStringLiteral("x")),
                 Error);
}

TEST_P(BatchStatementsTest, AdvancedBatchModifyShape)
{
    using A = BatchStatements::Assignment;
    const QString t = QStringLiteral("员工");
    const QList<A> rows{{QStringLiteral("姓名"), FieldKind::String, QStringLiteral("O'Neil")},
                        {QStringLiteral("工资"), FieldKind::Float, QStringLiteral("10")},
                        {QStringLiteral("生日"), FieldKind::Date, QStringLiteral("2007-9-1")},
                        {QString(), FieldKind::String, QStringLiteral("ignored")},
                        {QStringLiteral("上班"), FieldKind::Time, QStringLiteral("8:00")}};
    // The assignment with no field name is skipped. The Float value goes in unquoted and the
    // string quoted, and the date is written as field = 'value' with spaces. The Time assignment
    // does not appear in the statement at all.
    EXPECT_EQ(BatchStatements::advancedBatchModify(dialect(), t, rows, QStringLiteral("编号>1")),
              QStringLiteral("UPDATE 员工 SET 姓名='O''Neil',工资=10,生日 = '2007-09-01' WHERE 编号>1"));
    EXPECT_EQ(BatchStatements::advancedBatchModify(dialect(), t, rows.mid(1, 1), {}),
              QStringLiteral("UPDATE 员工 SET 工资=10"));
    // A Float assignment with no value, alone in the list, gives no statement.
    EXPECT_TRUE(BatchStatements::advancedBatchModify(dialect(), t, {{QStringLiteral("工资"), FieldKind::Float, {}}}, {})
                    .isEmpty());
    EXPECT_THROW(BatchStatements::advancedBatchModify(dialect(), t, {{QStringLiteral("工资"), FieldKind::Float,
                                                                      QStringLiteral("abc")}},
                                                      {}),
                 Error);
}

KESTO_ON_EVERY_BACKEND(BatchStatementsTest);

class RecordStoreTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // The date-time and binary column types come from the dialect, so the same table is
        // created on each backend.
        db().exec(QStringLiteral("CREATE TABLE 员工(编号 Integer PRIMARY KEY, 姓名 Varchar(20), 生日 Date, "
                                 "入职 %1, 上班 Varchar(20), 工资 Float, 照片 %2)")
                      .arg(dialect().createColumnType(DType::DateTime, 0), dialect().binaryType()));
        store = std::make_unique<RecordStore>(db(), QStringLiteral("员工"), staffFields());
        // The model supplies the keys for keyOf(); it must be given a source before any key is
        // taken.
        model = std::make_unique<TableWindowModel>(db());
    }
    // The stored text of a field in the row with this number.
    QString stored(int number, const QString& field)
    {
        // The field name and the number are formatted straight into the SQL; tests pass only their
        // own column names and numbers.
        return db().scalar(QStringLiteral("SELECT %1 FROM 员工 WHERE 编号=%2").arg(field).arg(number)).toString();
    }
    RowKey keyOf(int row)
    {
        // A row key pairs the model's key condition with the key values of the given model row;
        // the third member is left default.
        return {model->rowKeyCondition(), model->rowKey(row), {}};
    }
    void insertStaff(int n, const QString& name)
    {
        store->insert({{QStringLiteral("编号"), n}, {QStringLiteral("姓名"), name}});
    }

    std::unique_ptr<RecordStore> store;
    std::unique_ptr<TableWindowModel> model;
};

TEST_P(RecordStoreTest, InsertUpdateDeleteByRowKey)
{
    // Every value is typed text and is converted by the store according to the field type; 8:30
    // for the ftTime field is stored as 08:30:00.
    store->insert({{QStringLiteral("编号"), QStringLiteral("1")},
                   {QStringLiteral("姓名"), QStringLiteral("O'Neil")},
                   {QStringLiteral("生日"), QStringLiteral("2007-9-1")},
                   {QStringLiteral("入职"), QStringLiteral("2007-9-1 9:05")},
                   {QStringLiteral("上班"), QStringLiteral("8:30")},
                   {QStringLiteral("工资"), QStringLiteral("6800.5")}});
    insertStaff(2, QStringLiteral("李娜"));
    EXPECT_EQ(stored(1, QStringLiteral("姓名")), QStringLiteral("O'Neil"));
    // Only the start is compared, since the text read back from a date column may carry more after
    // the date.
    EXPECT_TRUE(stored(1, QStringLiteral("生日")).startsWith(QStringLiteral("2007-09-01")));
    EXPECT_TRUE(stored(1, QStringLiteral("入职")).startsWith(QStringLiteral("2007-09-01")));
    EXPECT_EQ(stored(1, QStringLiteral("上班")), QStringLiteral("08:30:00"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT 工资 FROM 员工 WHERE 编号=1")).toDouble(), 6800.5);

    model->setSource(QStringLiteral("员工"), {}, QStringLiteral("编号"));
    ASSERT_EQ(model->rowCount(), 2);
    // Model row 1 is 编号 2 because the model is ordered by 编号; empty text clears 工资 to NULL.
    store->update(keyOf(1), {{QStringLiteral("姓名"), QStringLiteral("王芳")}, {QStringLiteral("工资"), QString()}});
    EXPECT_EQ(stored(2, QStringLiteral("姓名")), QStringLiteral("王芳"));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT 工资 FROM 员工 WHERE 编号=2")).isNull());
    EXPECT_EQ(stored(1, QStringLiteral("姓名")), QStringLiteral("O'Neil"));

    // The model is invalidated after the update, before the next key is taken from it.
    model->invalidate();
    store->remove(keyOf(0));
    EXPECT_EQ(store->count(), 1);
    EXPECT_EQ(stored(2, QStringLiteral("姓名")), QStringLiteral("王芳"));
}

TEST_P(RecordStoreTest, ValueThatDoesNotFitWritesNothing)
{
    try {
        store->insert({{QStringLiteral("编号"), 1}, {QStringLiteral("工资"), QStringLiteral("很多")}});
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message names the field that failed, followed by a colon, and nothing is inserted.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("工资: ")));
    }
    EXPECT_EQ(store->count(), 0);
    insertStaff(1, QStringLiteral("甲"));
    // The duplicate primary key is refused by the database itself, so the error is a DbError.
    EXPECT_THROW(insertStaff(1, QStringLiteral("乙")), DbError); // the key is taken
    // An update with an empty RowKey throws Error.
    EXPECT_THROW(store->update({}, {{QStringLiteral("姓名"), QStringLiteral("x")}}), Error);
}

TEST_P(RecordStoreTest, DeleteManyAndAll)
{
    for (int i = 1; i <= 5; ++i)
        insertStaff(i, QStringLiteral("人%1").arg(i));
    model->setSource(QStringLiteral("员工"), {}, QStringLiteral("编号"));
    // Model rows 0, 2 and 4 are 编号 1, 3 and 5, so 2 and 4 remain.
    const QList<RowKey> keys{keyOf(0), keyOf(2), keyOf(4)};
    EXPECT_EQ(store->removeMany(keys), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 员工 WHERE 编号 IN (2,4)")).toInt(), 2);
    EXPECT_EQ(store->count(), 2);
    store->removeAll();
    EXPECT_EQ(store->count(), 0);
}

TEST_P(RecordStoreTest, CopyLeavesTheFirstField)
{
    store->insert({{QStringLiteral("编号"), 7}, {QStringLiteral("姓名"), QStringLiteral("张伟")},
                   {QStringLiteral("工资"), 10}});
    model->setSource(QStringLiteral("员工"));
    // copiedValues() leaves out the first field, 编号, so a copy needs a new key before it is
    // inserted.
    const QVariantMap copy = store->copiedValues(model->record(0));
    EXPECT_FALSE(copy.contains(QStringLiteral("编号")));
    EXPECT_EQ(copy.value(QStringLiteral("姓名")).toString(), QStringLiteral("张伟"));
    QVariantMap withKey = copy;
    withKey.insert(QStringLiteral("编号"), 8);
    store->insert(withKey);
    EXPECT_EQ(stored(8, QStringLiteral("姓名")), QStringLiteral("张伟"));
    EXPECT_EQ(stored(8, QStringLiteral("工资")).toDouble(), 10.0);
}

TEST_P(RecordStoreTest, PicturesAreStoredAsBytes)
{
    // A small image is saved under several names and formats. Only a file whose extension and
    // content are both BMP, JPG/JPEG or PNG is accepted: PNG content named .gif and plain text
    // named .bmp are both refused.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    struct Case {
        const char* file;
        const char* format;
        bool accepted;
    };
    const Case cases[] = {{"a.bmp", "BMP", true}, {"b.JPG", "JPG", true},  {"c.jpeg", "JPG", true},
                          {"d.png", "PNG", true}, {"e.gif", "PNG", false}, {"f.bmp", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder() + QString::fromLatin1(c.file);
        if (c.format)
            ASSERT_TRUE(image.save(path, c.format));
        else
            FileFields::saveBytes("not a picture", path);
        EXPECT_EQ(FileFields::pictureBytes(path).has_value(), c.accepted);
    }
    const QByteArray bytes = *FileFields::pictureBytes(folder() + QStringLiteral("d.png"));
    insertStaff(1, QStringLiteral("甲"));
    model->setSource(QStringLiteral("员工"));
    store->update(keyOf(0), {{QStringLiteral("照片"), bytes}});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 照片 FROM 员工")).toByteArray(), bytes);
    // A missing file throws rather than giving no value.
    EXPECT_THROW(FileFields::pictureBytes(folder() + QStringLiteral("missing.png")), Error);
}

TEST_P(RecordStoreTest, UserStatementRunsAndReportsItsError)
{
    insertStaff(1, QStringLiteral("甲"));
    RecordStore::runUserStatement(db(), QStringLiteral("UPDATE 员工 SET 姓名='乙'"));
    EXPECT_EQ(stored(1, QStringLiteral("姓名")), QStringLiteral("乙"));
    try {
        RecordStore::runUserStatement(db(), QStringLiteral("UPDATE 没有这张表 SET x=1"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_P(RecordStoreTest, BatchModifyRunsWithItsParameters)
{
    store->insert({{QStringLiteral("编号"), 1}, {QStringLiteral("生日"), QStringLiteral("2007-01-02")},
                   {QStringLiteral("姓名"), QStringLiteral("张'三")}});
    store->insert({{QStringLiteral("编号"), 2}, {QStringLiteral("生日"), QStringLiteral("2008-01-02")}});
    BatchStatements::run(db(), BatchStatements::batchModify(dialect(), QStringLiteral("员工"), QStringLiteral("生日"),
                                                            FieldKind::Date, QStringLiteral("2007-9-1"),
                                                            QStringLiteral("2007-1-2")));
    EXPECT_TRUE(stored(1, QStringLiteral("生日")).startsWith(QStringLiteral("2007-09-01")));
    EXPECT_TRUE(stored(2, QStringLiteral("生日")).startsWith(QStringLiteral("2008-01-02")));
    BatchStatements::run(db(), BatchStatements::batchModify(dialect(), QStringLiteral("员工"), QStringLiteral("姓名"),
                                                            FieldKind::String, QStringLiteral("O'Neil"),
                                                            QStringLiteral("张'三")));
    EXPECT_EQ(stored(1, QStringLiteral("姓名")), QStringLiteral("O'Neil"));
    db().exec(BatchStatements::advancedBatchModify(dialect(), QStringLiteral("员工"),
                                                   {{QStringLiteral("工资"), FieldKind::Float, QStringLiteral("9")},
                                                    {QStringLiteral("入职"), FieldKind::DateTime, QStringLiteral("2020-1-1 8:00")}},
                                                   QStringLiteral("编号=2")));
    EXPECT_EQ(stored(2, QStringLiteral("工资")).toDouble(), 9.0);
    EXPECT_TRUE(stored(2, QStringLiteral("入职")).startsWith(QStringLiteral("2020-01-01")));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT 工资 FROM 员工 WHERE 编号=1")).isNull());
}

TEST_P(RecordStoreTest, DocumentFieldsDescribeTheFile)
{
    TableFields f;
    // A document table whose fields carry FileFields' own names; only Content is binary.
    for (const QString& n : {FileFields::FileName, FileFields::Extension, FileFields::FileSize, FileFields::Modified,
                             FileFields::Content}) {
        f.names << n;
        f.typeNames << (n == FileFields::Content ? QStringLiteral("ftBlob") : QStringLiteral("ftString"));
    }
    const QString path = folder() + QStringLiteral("说明.txt");
    FileFields::saveBytes("hello", path);
    const QVariantMap v = FileFields::documentValues(f, path);
    EXPECT_EQ(v.value(FileFields::FileName).toString(), QStringLiteral("说明.txt"));
    EXPECT_EQ(v.value(FileFields::Extension).toString(), QStringLiteral(".txt"));
    // The size of the 5-byte file is written with a B suffix.
    EXPECT_EQ(v.value(FileFields::FileSize).toString(), QStringLiteral("5B"));
    EXPECT_EQ(v.value(FileFields::Content).toByteArray(), QByteArray("hello"));
    // Modified is 19 characters long and written with slashes.
    EXPECT_EQ(v.value(FileFields::Modified).toString().size(), 19);
    EXPECT_TRUE(v.value(FileFields::Modified).toString().contains(QLatin1Char('/')));
    EXPECT_FALSE(v.contains(FileFields::Created)); // the table has no such field
}

TEST_P(RecordStoreTest, AutoSearchAddsDistinctValues)
{
    FieldDictionary dict(db());
    // The field dictionary must exist before the entries that mark 姓名 as a single drop-down are
    // written.
    ASSERT_TRUE(dict.createDictionary(QStringLiteral("员工")).ok);
    QList<FieldEntry> rows;
    for (const QString& n : staffFields().names) {
        FieldEntry e = FieldEntry::newEntry(int(rows.size()));
        e.FName = n;
        e.FAlias = n;
        e.FStyle = n == QStringLiteral("姓名") ? FStyles::singleDropDown() : FStyles::textBox();
        rows << e;
    }
    dict.writeEntries(QStringLiteral("员工"), rows);
    insertStaff(1, QStringLiteral("甲"));
    insertStaff(2, QStringLiteral("乙"));
    insertStaff(3, QStringLiteral("甲"));
    // Row 4 has no name, which gives the empty entry among the choices.
    store->insert({{QStringLiteral("编号"), 4}});
    EXPECT_EQ(DropDownChoices::dropDownFields(db(), QStringLiteral("员工")), QStringList{QStringLiteral("姓名")});

    QStringList lines = DropDownChoices::autoSearch(db(), QStringLiteral("员工"), QStringLiteral("姓名"));
    lines.sort();
    // Duplicates are dropped, so 甲 appears once; the list is sorted because autoSearch() order is
    // not checked here.
    EXPECT_EQ(lines, (QStringList{QString(), QStringLiteral("乙"), QStringLiteral("甲")}));

    DropDownChoices::write(db(), QStringLiteral("员工"), QStringLiteral("姓名"), {QStringLiteral("甲"), QStringLiteral("丙")});
    insertStaff(5, QStringLiteral("丁"));
    lines = DropDownChoices::autoSearch(db(), QStringLiteral("员工"), QStringLiteral("姓名"));
    // Choices written with write() come first, in their own order; autoSearch() then adds names
    // from the table that are not yet listed, such as 丁.
    EXPECT_EQ(lines.mid(0, 2), (QStringList{QStringLiteral("甲"), QStringLiteral("丙")}));
    EXPECT_EQ(lines.count(QStringLiteral("甲")), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("丁")));
    // read() returns the same list that the last autoSearch() gave.
    EXPECT_EQ(DropDownChoices::read(db(), QStringLiteral("员工"), QStringLiteral("姓名")), lines);

    // A column of many different values: bounded, and no value twice.
    {
        Transaction t(db());
        QSqlQuery q = db().prepareInsert(QStringLiteral("员工"), {QStringLiteral("编号"), QStringLiteral("姓名")});
        // Inserts MaxSearched + 200 new distinct names through one prepared insert inside a single
        // transaction.
        for (int i = 0; i < DropDownChoices::MaxSearched + 200; ++i) {
            q.bindValue(0, 100 + i);
            q.bindValue(1, QStringLiteral("人%1").arg(i));
            Database::run(q);
        }
        t.commit();
    }
    const QStringList many = DropDownChoices::autoSearch(db(), QStringLiteral("员工"), QStringLiteral("姓名"));
    // Only MaxSearched of the new names are added to the lines already there, and none of them
    // twice.
    EXPECT_EQ(many.size(), lines.size() + DropDownChoices::MaxSearched);
    EXPECT_EQ(QSet<QString>(many.cbegin(), many.cend()).size(), many.size());
    // distinctValues() returns no more values than its count argument.
    EXPECT_EQ(store->distinctValues(QStringLiteral("姓名"), 10).size(), 10);
}

KESTO_ON_EVERY_BACKEND(RecordStoreTest);
