/*
 * Tests the table file writers for CSV, workbook and document files, and the cell text helpers
 * they share. Each writer is opened with a TableLayout of title, typed columns and page
 * orientation. It takes rows through addRow as QVariants or through addStoredRow as stored cells,
 * and writes its file only when finish() is called. The tests read parts of the results with
 * zipPart and check them with QXmlStreamReader or regular expressions. The cases cover typed
 * cells, titles, borders and column widths, CSV quoting and formula guarding, workbook cell
 * limits, splitting rows over sheets, keeping an old file when a write is not finished, and equal
 * output from stored cells and their values.
 */
#include "core/exchange/TableFile.h"

#include "core/Error.h"
#include "core/exchange/ZipParts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace kesto;
using namespace kesto::exchange;
using kesto::test::zipPart;

namespace {

TableLayout sampleLayout()
{
    // A titled layout with one column each of the text, number, date and empty kinds. The last
    // member, landscape, is off.
    return {QStringLiteral("数据表"),
            {{QStringLiteral("名称"), CellKind::Text},
             {QStringLiteral("数量"), CellKind::Number},
             {QStringLiteral("日期"), CellKind::Date},
             {QStringLiteral("照片"), CellKind::Empty}},
            false};
}

// The first text needs CSV quoting for its comma and quotes, and the picture bytes go into the
// empty column.
const QVariantList FirstRow{QStringLiteral("螺丝,\"M3\""), 12.5, QDate(2000, 10, 12), QByteArray("\x89PNG\x01\x02")};
// Its control characters must vanish from the XML outputs, leaving abc. Its date arrives as text
// rather than as a QDate.
const QVariantList ControlRow{QStringLiteral("a\x01" "b\x0b" "c"), 7, QStringLiteral("2001-02-03"), QVariant()};

// The texts of every element named `name` in an XML part, in document order.
QStringList elementTexts(const QString& xml, const QString& name)
{
    QStringList texts;
    // The reader compares local names, so t also finds w:t and p finds w:p. IncludeChildElements
    // joins the text of nested runs.
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name)
            texts << r.readElementText(QXmlStreamReader::IncludeChildElements);
    // A parse error fails the test, so every part checked this way must be well-formed XML.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return texts;
}

int countOf(const QString& text, const QString& pattern)
{
    // Counts regular-expression matches, so any special characters in a pattern must be escaped.
    return static_cast<int>(text.count(QRegularExpression(pattern)));
}

class TableFiles : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    // Feeds every row and then finishes. The writer is destroyed when this call returns.
    void write(std::unique_ptr<TableFileWriter> w, const QList<QVariantList>& rows)
    {
        for (const QVariantList& r : rows)
            w->addRow(r);
        w->finish();
    }
    // Every file a test writes goes into this temporary folder, which is removed together with the
    // fixture.
    QTemporaryDir dir_;
};

TEST_F(TableFiles, WorkbookKeepsTitleHeadingAndTypedCells)
{
    write(openXlsx(path("t.xlsx"), sampleLayout()), {FirstRow, ControlRow});
    const QString sheet = zipPart(path("t.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    // The sheet holds its strings inline.
    EXPECT_EQ(elementTexts(sheet, QStringLiteral("t")),
              (QStringList{QStringLiteral("数据表"), QStringLiteral("名称"), QStringLiteral("数量"),
                           QStringLiteral("日期"), QStringLiteral("照片"), QStringLiteral("螺丝,\"M3\""),
                           QStringLiteral("abc")}));
    // Numbers and dates are numeric cells: 12.5, the serial day of 2000-10-12, 7, 2001-02-03.
    EXPECT_EQ(elementTexts(sheet, QStringLiteral("v")),
              (QStringList{QStringLiteral("12.5"), QStringLiteral("36811"), QStringLiteral("7"),
                           QStringLiteral("36925")}));
    // Row 1 holds the title and row 2 the heading, so the first record is row 3. The picture
    // column is empty, so no D3 cell is written.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B3\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("D3"))) << "a picture is an empty cell";
    const QString styles = zipPart(path("t.xlsx"), QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>")));
    // The date cell carries style 1, and styles.xml defines format 164 as yyyy-mm-dd.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C3\" s=\"1\"><v>36811</v>")));
    // The sheet is named after the title.
    EXPECT_TRUE(zipPart(path("t.xlsx"), QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("name=\"数据表\"")));
}

TEST_F(TableFiles, WorkbookWithoutTitleStartsWithTheHeading)
{
    TableLayout layout = sampleLayout();
    layout.title.clear();
    write(openXlsx(path("t.xlsx"), layout), {});
    const QString sheet = zipPart(path("t.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"));
    // Without a title the heading is the first row, and with no records it is the only one.
    EXPECT_EQ(elementTexts(sheet, QStringLiteral("t")).value(0), QStringLiteral("名称"));
    EXPECT_EQ(countOf(sheet, QStringLiteral("<row ")), 1);
}

TEST_F(TableFiles, TextColumnsKeepDigitsAsText)
{
    const TableLayout layout{{}, {{QStringLiteral("编号"), CellKind::Text}}, false};
    // 007 in a text column stays a string, so no v element holds it and its leading zeros survive.
    write(openXlsx(path("t.xlsx"), layout), {{QStringLiteral("007")}});
    const QString sheet = zipPart(path("t.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(elementTexts(sheet, QStringLiteral("t")).contains(QStringLiteral("007")));
    EXPECT_TRUE(elementTexts(sheet, QStringLiteral("v")).isEmpty());
}

TEST_F(TableFiles, DocumentTableHasBordersHeadingAndOneRowPerRecord)
{
    TableLayout layout = sampleLayout();
    layout.title.clear();
    write(openDocx(path("t.docx"), layout, DocumentForm::Table), {FirstRow, ControlRow});
    ASSERT_FALSE(zipPart(path("t.docx"), QStringLiteral("[Content_Types].xml")).isEmpty());
    ASSERT_TRUE(zipPart(path("t.docx"), QStringLiteral("_rels/.rels")).contains(QStringLiteral("word/document.xml")));
    const QString doc = zipPart(path("t.docx"), QStringLiteral("word/document.xml"));
    // Three rows (the heading and two records) of four cells each make twelve cells. The picture
    // and the null value give empty cells.
    EXPECT_EQ(countOf(doc, QStringLiteral("<w:tr>")), 3);
    EXPECT_EQ(countOf(doc, QStringLiteral("<w:tc>")), 12);
    EXPECT_EQ(elementTexts(doc, QStringLiteral("tc")),
              (QStringList{QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("日期"),
                           QStringLiteral("照片"), QStringLiteral("螺丝,\"M3\""), QStringLiteral("12.5"),
                           QStringLiteral("2000-10-12"), QString(), QStringLiteral("abc"), QStringLiteral("7"),
                           QStringLiteral("2001-02-03"), QString()}));
    // The outer borders have size 12 and the inner lines size 4, so the frame is heavier than the
    // grid.
    for (const char* side : {"top", "left", "bottom", "right"})
        EXPECT_TRUE(doc.contains(QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"12\"").arg(QLatin1String(side))));
    EXPECT_TRUE(doc.contains(QStringLiteral("<w:insideH w:val=\"single\" w:sz=\"4\"")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<w:insideV w:val=\"single\" w:sz=\"4\"")));
    // Text is set in 宋体 at size 18 with a row height of 320. The page stays portrait because
    // landscape is off.
    EXPECT_TRUE(doc.contains(QStringLiteral("w:eastAsia=\"宋体\"")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<w:sz w:val=\"18\"/>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<w:trHeight w:val=\"320\"/>")));
    EXPECT_FALSE(doc.contains(QStringLiteral("landscape")));
}

TEST_F(TableFiles, DocumentTextFormIsTabbedLinesUnderTheTitle)
{
    TableLayout layout = sampleLayout();
    layout.landscape = true;
    write(openDocx(path("t.docx"), layout, DocumentForm::Text), {FirstRow});
    const QString doc = zipPart(path("t.docx"), QStringLiteral("word/document.xml"));
    EXPECT_EQ(countOf(doc, QStringLiteral("<w:tbl>")), 0);
    // The paragraphs are the title, an empty line, and one line per row with the fields separated
    // only by tabs. FirstRow's picture adds no text.
    EXPECT_EQ(elementTexts(doc, QStringLiteral("p")),
              (QStringList{QStringLiteral("数据表"), QString(), QStringLiteral("名称数量日期照片"),
                           QStringLiteral("螺丝,\"M3\"12.52000-10-12")}));
    // Each text is followed by a tab: four per line.
    EXPECT_EQ(countOf(doc, QStringLiteral("<w:tab/>")), 8);
    // Setting landscape in the layout turns the page.
    EXPECT_TRUE(doc.contains(QStringLiteral("w:orient=\"landscape\"")));
}

TEST_F(TableFiles, CsvIsUtf8WithMarkAndQuotedFields)
{
    write(openCsv(path("t.csv"), sampleLayout()), {FirstRow, {QStringLiteral("两行\n文字"), 3, QVariant(), QVariant()}});
    QFile f(path("t.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte-order mark and ends each line with CRLF. A field with a
    // comma, quote or line break is quoted with its inner quotes doubled, and a line break inside
    // text stays a bare LF.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称,数量,日期,照片\r\n"
                                                                  "\"螺丝,\"\"M3\"\"\",12.5,2000-10-12,\r\n"
                                                                  "\"两行\n文字\",3,,\r\n").toUtf8());
}

// Text a spreadsheet would run as a formula starts with an apostrophe in CSV, in the
// heading too; numbers, dates and the exact form are left alone.
TEST_F(TableFiles, CsvForSpreadsheetsShowsFormulasAsText)
{
    struct Case {
        QVariant value;
        const char* guarded;
        const char* exact;
    };
    // A leading =, +, -, @, tab or carriage return gets an apostrophe. A field that needs quoting
    // is quoted after the apostrophe is added, so the apostrophe sits inside the quotes.
    const Case cases[] = {
        {QStringLiteral("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")\"", "\"=HYPERLINK(\"\"x\"\")\""},
        {QStringLiteral("+1"), "'+1", "+1"},
        {QStringLiteral("-2+3"), "'-2+3", "-2+3"},
        {QStringLiteral("@SUM(A1)"), "'@SUM(A1)", "@SUM(A1)"},
        {QStringLiteral("\t=1"), "'\t=1", "\t=1"},
        {QStringLiteral("\r=1"), "\"'\r=1\"", "\"\r=1\""},
        {QStringLiteral("a=1"), "a=1", "a=1"},
        {-5, "-5", "-5"},
        {QString(), "", ""},
    };
    // The heading itself starts with =, so the guarded form prefixes it too.
    TableLayout layout{{}, {{QStringLiteral("=标题"), CellKind::Text}}, false};
    for (const bool exact : {false, true}) {
        layout.exactCsv = exact;
        // Each pass rewrites t.csv, so the second read sees only the exact output.
        auto w = openCsv(path("t.csv"), layout);
        for (const Case& c : cases)
            w->addRow({c.value});
        w->finish();
        QFile f(path("t.csv"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray want = "\xEF\xBB\xBF" + QByteArray(exact ? "" : "'") + QStringLiteral("=标题").toUtf8() + "\r\n";
        for (const Case& c : cases)
            want += QByteArray(exact ? c.exact : c.guarded) + "\r\n";
        EXPECT_EQ(f.readAll(), want) << (exact ? "exact" : "guarded");
    }
}

// A workbook keeps what a cell can hold: whole numbers beyond 2^53 as text, the
// milliseconds of times, carriage returns; longer texts are cut and counted.
TEST_F(TableFiles, WorkbookKeepsLargeWholeNumbersMillisecondsAndCarriageReturns)
{
    using T = StoredCell::Type;
    const TableLayout layout{{}, {{QStringLiteral("数"), CellKind::Number}, {QStringLiteral("文"), CellKind::Text},
                                  {QStringLiteral("时"), CellKind::DateTime}, {QStringLiteral("刻"), CellKind::Time}},
                             false};
    auto w = openXlsx(path("t.xlsx"), layout);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the cell must be
    // written as text.
    w->addRow({QVariant::fromValue<qlonglong>(9007199254740993LL), QStringLiteral("a\r\nb"),
               QStringLiteral("2000-10-12 08:05:09.250"), QStringLiteral("12:29:10.500")});
    // A 21-digit string in a number column is kept as text. The 40000-character text is cut to
    // 32767 characters, the only cut in this test.
    w->addRow({QStringLiteral("123456789012345678901"), QString(40000, QLatin1Char('x'))});
    // 2^53 itself is exact as a double and stays numeric, and 32767 characters fit whole.
    w->addRow({QVariant::fromValue<qlonglong>(9007199254740992LL), QString(32767, QLatin1Char('y'))});
    // The same limit holds on the stored-cell path: -(2^53 + 1) must come out as text.
    const StoredCell big{T::Integer, -9007199254740993LL, 0, {}};
    w->addStoredRow(std::vector<StoredCell>{big});
    w->finish();
    EXPECT_EQ(w->cutCells(), 1);
    const QString sheet = zipPart(path("t.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"));
    const QStringList texts = elementTexts(sheet, QStringLiteral("t"));
    EXPECT_TRUE(texts.contains(QStringLiteral("9007199254740993")));
    EXPECT_TRUE(texts.contains(QStringLiteral("123456789012345678901")));
    EXPECT_TRUE(texts.contains(QStringLiteral("-9007199254740993")));
    EXPECT_TRUE(texts.contains(QStringLiteral("a\r\nb"))) << "the reader keeps an escaped carriage return";
    EXPECT_TRUE(texts.contains(QString(32767, QLatin1Char('x'))));
    const QStringList numbers = elementTexts(sheet, QStringLiteral("v"));
    EXPECT_TRUE(numbers.contains(QStringLiteral("9007199254740992"))) << "2^53 itself is exact";
    // 08:05:09.250 and 12:29:10.500 as fractions of a day, under formats with milliseconds.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C2\" s=\"4\"><v>36811.3369126157")));
    // These are on row 2 because the layout has no title. 12:29:10.500 is 44950.5 seconds, and
    // 44950.5 / 86400 = 0.5202604166…. 08:05:09.250 is 29109.25 / 86400 = 0.3369126157, added to
    // the day number 36811.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"D2\" s=\"5\"><v>0.520260416666")));
    // The styles for the date-time and time cells must use formats that show milliseconds.
    EXPECT_TRUE(zipPart(path("t.xlsx"), QStringLiteral("xl/styles.xml")).contains(QStringLiteral("hh:mm:ss.000")));
}

// Columns are as wide as their longest value among the first rows, so short codes and
// dates do not wrap; a long text takes what the page has left.
TEST_F(TableFiles, DocumentColumnsAreSizedByTheirValues)
{
    // Reads the width of each grid column from the document, in column order.
    const auto gridWidths = [this] {
        QList<int> widths;
        const QString doc = zipPart(path("t.docx"), QStringLiteral("word/document.xml"));
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("<w:gridCol w:w=\"(\\d+)\"/>")).globalMatch(doc))
            widths << m.captured(1).toInt();
        return widths;
    };
    const TableLayout layout{{}, {{QStringLiteral("号"), CellKind::Text}, {QStringLiteral("日期"), CellKind::Text},
                                  {QStringLiteral("说明"), CellKind::Text}},
                             false};
    // The column widths must add up to this room, with at most 3 lost to rounding.
    const int page = 11906 - 2 * 1800;
    write(openDocx(path("t.docx"), layout, DocumentForm::Table),
          {{QStringLiteral("E001"), QStringLiteral("2000-10-12"), QString(200, QLatin1Char('w'))}});
    QList<int> widths = gridWidths();
    ASSERT_EQ(widths.size(), 3);
    // The lower bounds grow with text length: 4 * 100 + 200 = 600 for the four-character code and
    // 10 * 100 + 200 = 1200 for the ten-character date.
    EXPECT_GE(widths[0], 4 * 100 + 200) << "E001 fits";
    EXPECT_GE(widths[1], 10 * 100 + 200) << "the date fits";
    EXPECT_LE(widths[0] + widths[1] + widths[2], page);
    EXPECT_GE(widths[0] + widths[1] + widths[2], page - 3);
    // Narrow values: the page is shared in proportion to them.
    write(openDocx(path("t.docx"), layout, DocumentForm::Table),
          {{QStringLiteral("E001"), QStringLiteral("2000-10-12"), QStringLiteral("短")}});
    widths = gridWidths();
    // With no long text to take the rest of the room, the ten-character date must get more width
    // than the four-character code.
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_GE(widths[0] + widths[1] + widths[2], page - 3);
}

TEST_F(TableFiles, UnfinishedOrFailedWriteLeavesTheOldFile)
{
    // For each format, a file holding old is replaced only by a finished writer. A dropped writer
    // must also leave no file starting with a dot in the folder.
    for (const char* name : {"t.xlsx", "t.docx", "t.csv"}) {
        SCOPED_TRACE(name);
        QFile old(path(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        {
            auto w = openForSuffix(path(name), sampleLayout());
            ASSERT_TRUE(w);
            w->addRow(FirstRow);
        } // dropped without finish()
        QFile again(path(name));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList())
            << "no temporary file left";
    }
    // A missing folder makes each opener throw an Error. An unknown suffix is not an error:
    // openForSuffix returns null.
    EXPECT_THROW(openXlsx(dir_.filePath(QStringLiteral("missing/t.xlsx")), sampleLayout()), Error);
    EXPECT_THROW(openDocx(dir_.filePath(QStringLiteral("missing/t.docx")), sampleLayout(), DocumentForm::Table), Error);
    EXPECT_THROW(openCsv(dir_.filePath(QStringLiteral("missing/t.csv")), sampleLayout()), Error);
    EXPECT_EQ(openForSuffix(path("t.txt"), sampleLayout()), nullptr);
}

TEST_F(TableFiles, WorkbookRowsContinueOnFurtherSheetsUnderTheSameHeading)
{
    // A sheet of 4 rows holds the title, the heading and 2 records.
    struct Case {
        int records;
        QStringList sheetNames;
        QList<int> recordsPerSheet;
    };
    const Case cases[] = {
        {0, {QStringLiteral("数据表")}, {0}},
        {2, {QStringLiteral("数据表")}, {2}},
        {5, {QStringLiteral("数据表"), QStringLiteral("数据表2"), QStringLiteral("数据表3")}, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        // The third argument caps each sheet at 4 rows, which leaves 2 rows for records after the
        // title and heading. 5 records thus fill sheets of 2, 2 and 1.
        auto writer = openXlsx(path("t.xlsx"), sampleLayout(), 4);
        for (int n = 1; n <= c.records; ++n)
            writer->addRow({QStringLiteral("r%1").arg(n), n});
        writer->finish();
        const QString workbook = zipPart(path("t.xlsx"), QStringLiteral("xl/workbook.xml"));
        const QString rels = zipPart(path("t.xlsx"), QStringLiteral("xl/_rels/workbook.xml.rels"));
        const QString types = zipPart(path("t.xlsx"), QStringLiteral("[Content_Types].xml"));
        QStringList names;
        // Each sheet listed in the workbook must have a relationship with the same id, a target
        // with its sheet number and a content type entry.
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("<sheet name=\"([^\"]*)\" sheetId=\"(\\d+)\" r:id=\"(rId\\d+)\""))
                                                    .globalMatch(workbook)) {
            names << m.captured(1);
            EXPECT_TRUE(rels.contains(QStringLiteral("Id=\"%1\"").arg(m.captured(3))));
            EXPECT_TRUE(rels.contains(QStringLiteral("Target=\"worksheets/sheet%1.xml\"").arg(m.captured(2))));
            EXPECT_TRUE(types.contains(QStringLiteral("/xl/worksheets/sheet%1.xml").arg(m.captured(2))));
        }
        EXPECT_EQ(names, c.sheetNames);
        int next = 1;
        for (qsizetype k = 0; k < c.recordsPerSheet.size(); ++k) {
            const QString sheet = zipPart(path("t.xlsx"), QStringLiteral("xl/worksheets/sheet%1.xml").arg(k + 1));
            const QStringList texts = elementTexts(sheet, QStringLiteral("t"));
            // Every sheet repeats the title and the heading before its records, and the record
            // numbers carry on across sheets.
            QStringList expected{QStringLiteral("数据表"), QStringLiteral("名称"), QStringLiteral("数量"),
                                 QStringLiteral("日期"), QStringLiteral("照片")};
            for (int r = 0; r < c.recordsPerSheet.at(k); ++r)
                expected << QStringLiteral("r%1").arg(next++);
            EXPECT_EQ(texts, expected) << "sheet " << k + 1;
            EXPECT_EQ(countOf(sheet, QStringLiteral("<row ")), 2 + c.recordsPerSheet.at(k));
            EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"%1\">").arg(2 + c.recordsPerSheet.at(k))))
                << "each sheet counts its rows from 1";
        }
        // No sheet beyond the expected ones may exist.
        EXPECT_TRUE(zipPart(path("t.xlsx"), QStringLiteral("xl/worksheets/sheet%1.xml").arg(c.recordsPerSheet.size() + 1))
                        .isEmpty());
    }
    // A cap of 2 leaves no row for a record after the title and heading, so opening throws.
    EXPECT_THROW(openXlsx(path("t.xlsx"), sampleLayout(), 2), Error) << "no room for a record";
}

// The stored cells of a SQLite row go into CSV, workbooks and documents without a QVariant where
// they can; they must come out as the driver's values do.
TEST_F(TableFiles, StoredCellsWriteTheSameFilesAsTheirValues)
{
    using T = StoredCell::Type;
    // Text bytes of many shapes, each of which is written into every column kind.
    const QByteArray text[] = {"螺丝", "a,\"b\"\r\nc", "", "2000-10-12", "2000-02-30", "0000-01-01", "1899-12-31",
                               "2000-10-12 08:05:09", "2000-10-12T08:05:09", "2000-10-12 24:00:00",
                               "12:29:10", "1:2:3", "12.50", " 7 ", "x\x01y", "a\tb", "a&b<c>",
                               "全角！，（）", "\xEF\xBF\xBE", "\xED\x95\x9C", "\xED\xA0\x80", "\xFF\xFE",
                               "\xF0\x9F\x98\x80", "\xE4\xB8"};
    QList<StoredCell> cells{{T::Null, 0, 0, {}},
                            {T::Integer, -42, 0, {}},
                            {T::Integer, std::numeric_limits<qint64>::min(), 0, {}},
                            {T::Integer, 20001012, 0, {}},
                            {T::Real, 0, 3.0, {}},
                            {T::Real, 0, -0.0, {}},
                            {T::Real, 0, 12.5, {}},
                            {T::Real, 0, 0.1 + 0.2, {}},
                            {T::Real, 0, 1e15, {}},
                            {T::Real, 0, 123456789012345.0, {}},
                            {T::Real, 0, 1e-7, {}},
                            {T::Real, 0, std::numeric_limits<double>::infinity(), {}},
                            {T::Blob, 0, 0, QByteArrayView("\x89PNG")},
                            {T::Blob, 0, 0, QByteArrayView("12")}};
    for (const QByteArray& t : text)
        cells << StoredCell{T::Text, 0, 0, QByteArrayView(t)};
    // Six columns, one per cell kind, so each cell is written once in each kind.
    TableLayout layout;
    layout.title = QStringLiteral("数据表");
    for (const CellKind kind : {CellKind::Text, CellKind::Number, CellKind::Date, CellKind::DateTime,
                                CellKind::Time, CellKind::Empty})
        layout.columns << Column{QStringLiteral("c"), kind, 0};

    using Open = std::unique_ptr<TableFileWriter> (*)(const QString&, const TableLayout&);
    // A document table sizes its columns from its first rows first: those are filled.
    const struct {
        const char* suffix;
        Open open;
        int fillers;
    } formats[] = {
        {"csv", &openCsv, 0},
        {"xlsx", [](const QString& p, const TableLayout& l) { return openXlsx(p, l); }, 0},
        {"docx", [](const QString& p, const TableLayout& l) { return openDocx(p, l, DocumentForm::Text); }, 0},
        {"docx", [](const QString& p, const TableLayout& l) { return openDocx(p, l, DocumentForm::Table); }, 300}};
    for (const auto& [suffix, open, fillers] : formats) {
        SCOPED_TRACE(suffix);
        SCOPED_TRACE(fillers);
        const QString storedPath = dir_.filePath(QStringLiteral("stored.") + QLatin1String(suffix));
        const QString valuesPath = dir_.filePath(QStringLiteral("values.") + QLatin1String(suffix));
        auto stored = open(storedPath, layout);
        auto values = open(valuesPath, layout);
        // Both writers receive the same fillers before the cells under test.
        for (int i = 0; i < fillers; ++i) {
            stored->addRow({QStringLiteral("填")});
            values->addRow({QStringLiteral("填")});
        }
        for (const StoredCell& cell : cells) {
            // Each row repeats one cell across all six columns. The values writer gets
            // storedValue(cell) in every column, so both paths start from the same value.
            const std::vector<StoredCell> row(std::size_t(layout.columns.size()), cell);
            stored->addStoredRow(row);
            values->addRow(QVariantList(layout.columns.size(), storedValue(cell)));
        }
        stored->finish();
        values->finish();
        const auto content = [suffix](const QString& path) {
            if (qstrcmp(suffix, "xlsx") == 0)
                return zipPart(path, QStringLiteral("xl/worksheets/sheet1.xml")).toUtf8();
            if (qstrcmp(suffix, "docx") == 0)
                return zipPart(path, QStringLiteral("word/document.xml")).toUtf8();
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // CSV is split at line ends and XML at each <. The files are compared line by line or tag
        // by tag, so a mismatch points to its piece.
        const QList<QByteArray> got = content(storedPath).split(suffix[0] == 'c' ? '\n' : '<');
        const QList<QByteArray> want = content(valuesPath).split(suffix[0] == 'c' ? '\n' : '<');
        ASSERT_EQ(got.size(), want.size());
        // Having more pieces than cells shows that the two files are not trivially empty.
        ASSERT_GT(got.size(), qsizetype(cells.size()));
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got.at(i), want.at(i)) << "piece " << i;
    }
}

TEST(CellText, ShowsValuesByKind)
{
    struct Case {
        QVariant value;
        CellKind kind;
        QString text;
    };
    // 0.1 + 0.2 shows as 0.3 rather than its full binary digits. A number stored as the text 12.50
    // is kept as written, and bytes show as empty in any kind.
    const Case cases[] = {
        {QVariant(), CellKind::Text, QString()},
        {3.0, CellKind::Number, QStringLiteral("3")},
        {0.1 + 0.2, CellKind::Number, QStringLiteral("0.3")},
        {QVariant::fromValue<qlonglong>(1234567890123LL), CellKind::Number, QStringLiteral("1234567890123")},
        {QStringLiteral("12.50"), CellKind::Number, QStringLiteral("12.50")},
        {QStringLiteral("2000-10-12 00:00:00"), CellKind::Date, QStringLiteral("2000-10-12")},
        {QStringLiteral("2000-10-12T08:05:09"), CellKind::DateTime, QStringLiteral("2000-10-12 08:05:09")},
        {QStringLiteral("12:29:10"), CellKind::Time, QStringLiteral("12:29:10")},
        {QByteArray("bytes"), CellKind::Empty, QString()},
        {QByteArray("bytes"), CellKind::Text, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellText(c.value, c.kind), c.text) << c.value.toString().toStdString();
}

TEST(CellText, XmlSafeDropsForbiddenCharactersOnly)
{
    // Tab, line feed, carriage return, CJK text and a character outside the BMP, held as a
    // surrogate pair, all pass through unchanged.
    const QString kept = QStringLiteral("a\tb\nc\rd 中文 ") + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(xmlSafe(kept), kept);
    QString bad = QStringLiteral("x\x01y\x1f");
    bad += QChar(0xFFFE);
    bad += QChar(0xD800); // a lone surrogate
    bad += QStringLiteral("z");
    // The C0 controls, U+FFFE and the lone surrogate are dropped, leaving only x, y and z.
    EXPECT_EQ(xmlSafe(bad), QStringLiteral("xyz"));
}

TEST(CellText, FieldKindsMapToCellKinds)
{
    // Currency and automatic numbers become numbers, pictures and blobs become empty cells, and
    // memos become text.
    EXPECT_EQ(cellKindOf(FieldKind::Currency), CellKind::Number);
    EXPECT_EQ(cellKindOf(FieldKind::AutoInc), CellKind::Number);
    EXPECT_EQ(cellKindOf(FieldKind::Date), CellKind::Date);
    EXPECT_EQ(cellKindOf(FieldKind::Graphic), CellKind::Empty);
    EXPECT_EQ(cellKindOf(FieldKind::Blob), CellKind::Empty);
    EXPECT_EQ(cellKindOf(FieldKind::Memo), CellKind::Text);
}

} // namespace
