/*
 * Tests exportRows, which writes the rows of a table or of a SELECT statement to a CSV, workbook
 * or document file in the form given by the path's suffix. It also tests wholeTable and the stored
 * export ticks. The TableExport fixture supplies an ExportSource over the goods table and a csv()
 * helper that exports a file and reads it back as text. The cases cover conditions and order, the
 * serial column, picking statement columns by position, titles, empty results, failures that leave
 * no file, date-times across zone changes, formula guarding and counting texts cut to fit a
 * workbook cell.
 */
#include "core/Error.h"
#include "core/exchange/TableExport.h"
#include "core/exchange/ExchangeFixture.h"
#include "core/exchange/ZipParts.h"

#include <QFile>
#include <algorithm>
#include <ctime>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace kesto;
using namespace kesto::exchange;
using kesto::test::zipPart;

namespace {

class TableExport : public kesto::test::GoodsTable {
protected:
    ExportSource source()
    {
        // Holds three fields over the goods table: name, quantity and a picture. The trailing
        // members are left empty, so no condition, order or statement applies.
        return {QStringLiteral("货物"),
                {{QStringLiteral("名称"), QStringLiteral("名称"), FieldKind::String},
                 {QStringLiteral("数量"), QStringLiteral("数量"), FieldKind::Integer},
                 {QStringLiteral("照片"), QStringLiteral("照片"), FieldKind::Graphic}},
                {},
                {},
                {}};
    }
    QString csv(const ExportSource& s, bool serial)
    {
        const QString path = folder() + QStringLiteral("out.csv");
        exportRows(db(), s, path, {serial, DocumentForm::Table});
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // mid(3) skips the three-byte UTF-8 byte-order mark that the CSV writer puts first.
        return QString::fromUtf8(f.readAll().mid(3));
    }
};

TEST_P(TableExport, ConditionOrderAndSerialNumbers)
{
    ExportSource s = source();
    s.condition = dialect().ident(QStringLiteral("数量")) + QStringLiteral(" >= 20");
    s.order = dialect().ident(QStringLiteral("数量")) + QStringLiteral(" DESC");
    // With serial numbers on, a 序号 column comes first and counts the written rows 1, 2 in output
    // order, not by their stored numbers.
    EXPECT_EQ(csv(s, true), QStringLiteral("序号,名称,数量,照片\r\n1,螺丝,30,\r\n2,垫圈,20,\r\n"));
    EXPECT_EQ(csv(s, false), QStringLiteral("名称,数量,照片\r\n螺丝,30,\r\n垫圈,20,\r\n"));
}

TEST_P(TableExport, StatementRowsArePickedByPositionInTheStatementsOrder)
{
    // A join may name two columns alike: the fields pick them by position.
    const auto id = [this](const char* name) { return dialect().ident(QString::fromUtf8(name)); };
    ExportSource s;
    // The two aliases join on the automatic number, so each row pairs with itself. ORDER BY 3 then
    // sorts by b's quantity, descending.
    s.select = QStringLiteral("SELECT a.%1, b.%1, b.%2 FROM %3 a, %3 b WHERE a.%4 = b.%4 ORDER BY 3 DESC")
                   .arg(id("名称"), id("数量"), id("货物"), id("编号"));
    // The last member is the column's position in the statement. 乙 takes position 1 and 甲 takes
    // position 0, though both fields name 名称.
    s.fields = {{QStringLiteral("名称"), QStringLiteral("乙"), FieldKind::String, 1},
                {QStringLiteral("数量"), QStringLiteral("数量"), FieldKind::Integer, 2},
                {QStringLiteral("名称"), QStringLiteral("甲"), FieldKind::String, 0}};
    // The CSV keeps the control character of the third row as stored.
    EXPECT_EQ(csv(s, true), QStringLiteral("序号,乙,数量,甲\r\n1,螺丝,30,螺丝\r\n2,垫圈,20,垫圈\r\n3,螺\x01母,10,螺\x01母\r\n"));
    s.select = QStringLiteral("SELECT 没有的字段 FROM ") + id("货物");
    EXPECT_THROW(csv(s, false), DbError);
}

TEST_P(TableExport, WorkbookCarriesTitleNumbersAndCleanText)
{
    const QString path = folder() + QStringLiteral("out.xlsx");
    // With default options, the call returns the row count. Row 1 holds the title, row 2 the
    // heading starting with the serial column, and records begin at row 3. C3 is the quantity 30
    // because the serial and name columns take A and B.
    EXPECT_EQ(exportRows(db(), source(), path), 3);
    const QString sheet = zipPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">数据表</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">序号</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A3\"><v>1</v></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C3\"><v>30</v></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral(">螺母</t>"))) << "the control character is dropped";
    EXPECT_FALSE(sheet.contains(QStringLiteral("D3"))) << "the picture is an empty cell";
}

TEST_P(TableExport, EmptyResultGivesTheHeadingOnly)
{
    ExportSource s = source();
    s.condition = QStringLiteral("1 = 0");
    const QString path = folder() + QStringLiteral("out.docx");
    // No row matches, so the call returns 0 and the table form has only its heading row.
    EXPECT_EQ(exportRows(db(), s, path, {true, DocumentForm::Table}), 0);
    const QString doc = zipPart(path, QStringLiteral("word/document.xml"));
    EXPECT_EQ(doc.count(QStringLiteral("<w:tr>")), 1);
    EXPECT_FALSE(doc.contains(QStringLiteral("数据表"))) << "the table form has no title line";
    // The text form, here without serial numbers, does carry the title line.
    exportRows(db(), s, path, {false, DocumentForm::Text});
    EXPECT_TRUE(zipPart(path, QStringLiteral("word/document.xml")).contains(QStringLiteral("数据表")));
}

TEST_P(TableExport, BadConditionOrNoFieldsLeavesNoFile)
{
    ExportSource s = source();
    s.condition = QStringLiteral("没有的字段 = 1");
    const QString path = folder() + QStringLiteral("out.xlsx");
    // A bad condition throws a DbError and an empty field list throws an Error. In neither case
    // may the target file exist afterwards.
    EXPECT_THROW(exportRows(db(), s, path), DbError);
    s = source();
    s.fields.clear();
    EXPECT_THROW(exportRows(db(), s, path), Error);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_P(TableExport, WholeTableFollowsTheDictionaryAndDefaultOrder)
{
    ConfigFile ini(folder() + QStringLiteral("sys.ini"));
    // The ini file gives the default order for 货物 under OrderField, and wholeTable takes its five
    // fields from the dictionary.
    ini.writeString(QStringLiteral("OrderField"), QStringLiteral("货物"), QStringLiteral("数量 ASC"));
    const ExportSource s = wholeTable(db(), ini, QStringLiteral("货物"));
    ASSERT_EQ(s.fields.size(), 5);
    EXPECT_EQ(s.fields[0].kind, FieldKind::AutoInc);
    EXPECT_EQ(s.fields[3].kind, FieldKind::Date);
    // Ordered by quantity ascending, the first record is the one with quantity 10 and number 2.
    // This shows that the order comes from the ini setting, not from the automatic number.
    EXPECT_EQ(csv(s, false).section(QStringLiteral("\r\n"), 1, 1), QStringLiteral("2,螺\x01母,10,2001-01-02,"))
        << "CSV keeps every character";
}

// Date-times that a clock change skips in the local zone (China 1986-1991, Brazil at
// midnight) come out as stored, whatever zone the program runs in.
TEST_P(TableExport, DateTimesInAClockChangeGapComeOutAsStored)
{
    const QString table = dialect().ident(QStringLiteral("时刻"));
    db().exec(QStringLiteral("CREATE TABLE %1(t TIMESTAMP)").arg(table));
    const QStringList stored{QStringLiteral("1986-05-04 02:30:00"), QStringLiteral("1991-04-14 02:00:00"),
                             QStringLiteral("2018-11-04 00:30:00"), QStringLiteral("2000-10-12 08:05:09")};
    for (const QString& t : stored)
        db().exec(QStringLiteral("INSERT INTO %1 VALUES('%2')").arg(table, t));
    ExportSource s{QStringLiteral("时刻"), {{QStringLiteral("t"), QStringLiteral("时刻"), FieldKind::DateTime}}, {}, {}};
    s.order = QStringLiteral("t");
    // TZ is saved here and put back at the end so later tests run in their starting zone. tzset
    // makes the C library reread TZ after each change.
    const QByteArray zoneBefore = qgetenv("TZ");
    for (const char* zone : {"UTC", "Asia/Shanghai", "America/Sao_Paulo"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        QStringList expected = stored;
        // ORDER BY t returns the timestamps in text order, so the sorted stored strings are
        // exactly the expected lines.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(csv(s, false), QStringLiteral("时刻\r\n") + expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    if (zoneBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
    tzset();
}

// CSV for spreadsheets shows formula-like text as text; the exact form keeps it.
TEST_P(TableExport, CsvGuardsFormulasUnlessExactTextIsAsked)
{
    // The quantity -5 lets the condition pick only this row. It also shows that a negative number
    // gets no apostrophe while the text does.
    db().insertRow(QStringLiteral("货物"), {QStringLiteral("名称"), QStringLiteral("数量")},
                   {QStringLiteral("=1+1"), -5});
    ExportSource s = source();
    s.condition = dialect().ident(QStringLiteral("数量")) + QStringLiteral(" < 0");
    EXPECT_EQ(csv(s, false), QStringLiteral("名称,数量,照片\r\n'=1+1,-5,\r\n"));
    const QString path = folder() + QStringLiteral("exact.csv");
    ExportOptions exact{false, DocumentForm::Table};
    exact.exactCsv = true;
    exportRows(db(), s, path, exact);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // With exactCsv set, the same text is written unchanged.
    EXPECT_EQ(QString::fromUtf8(f.readAll().mid(3)), QStringLiteral("名称,数量,照片\r\n=1+1,-5,\r\n"));
}

TEST_P(TableExport, TextsCutToAWorkbookCellAreCounted)
{
    const QString table = dialect().ident(QStringLiteral("长文"));
    db().exec(QStringLiteral("CREATE TABLE %1(t TEXT)").arg(table));
    // Only the 40000-character text is longer than a workbook cell allows; 32767 characters still
    // fit, so exactly one text is cut.
    for (const int length : {40000, 32767, 5})
        db().insertRow(QStringLiteral("长文"), {QStringLiteral("t")}, {QString(length, QLatin1Char('x'))});
    const ExportSource s{QStringLiteral("长文"), {{QStringLiteral("t"), QStringLiteral("文"), FieldKind::Memo}}, {}, {}};
    // Starts at -1 so the test can see that both exports write the count.
    qint64 cut = -1;
    EXPECT_EQ(exportRows(db(), s, folder() + QStringLiteral("long.xlsx"), {}, &cut), 3);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(exportRows(db(), s, folder() + QStringLiteral("long.csv"), {}, &cut), 3);
    EXPECT_EQ(cut, 0) << "CSV holds any length";
}

KESTO_ON_EVERY_BACKEND(TableExport);

TEST(ExportTicks, StoredByPositionAndRewritten)
{
    QTemporaryDir dir;
    ConfigFile ini(dir.filePath(QStringLiteral("sys.ini")));
    // Each tick is stored under SetDerive with its position as the key, as the readString check on
    // key 2 shows.
    storeTicks(ini, {0, 2, 5});
    EXPECT_EQ(storedTicks(ini), (QList<int>{0, 2, 5}));
    EXPECT_EQ(ini.readString(QStringLiteral("SetDerive"), QStringLiteral("2")), QStringLiteral("2"));
    storeTicks(ini, {1});
    EXPECT_EQ(storedTicks(ini), QList<int>{1});
    // Rewriting the ticks dropped position 2. A key 2 holding text that is not a position must not
    // bring it back.
    ini.writeString(QStringLiteral("SetDerive"), QStringLiteral("2"), QStringLiteral("x"));
    EXPECT_EQ(storedTicks(ini), QList<int>{1}) << "a value that is no position is ignored";
}

} // namespace
