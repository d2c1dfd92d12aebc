/*
 * Tests XlsxSource against workbooks zipped on the spot with QuaZip. makeWorkbook builds a full
 * workbook with typed cells, styles, a missing row and a second sheet that is not active.
 * smallWorkbook builds a one-sheet workbook whose parts a test can replace or add to. The reading
 * tests check typed values, date formats, formula results and XML written in unusual ways. The
 * corruption tests check that bad XML, parts that unpack to huge texts and damaged archives end in
 * an Error naming the file, or in rows, and workbookColumnIndex is checked on its own.
 */
#include "core/Error.h"
#include "core/importing/XlsxSource.h"

#include "ImportFixtures.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

using namespace kesto;
using kesto::test::columnNames;
using kesto::test::writeFile;

namespace {

// A workbook as spreadsheet programs write it, parts zipped one by one: a header row,
// text as shared strings or as inline strings (one of them rich, with a reading aid that
// is not part of the text), numbers, booleans, dates by built-in and custom formats,
// a date-time and an elapsed time, a row left out, and a second sheet that is not the
// active one.
QString makeWorkbook(const QString& folder, bool inlineStrings)
{
    const QString path = folder + (inlineStrings ? QStringLiteral("/inline.xlsx") : QStringLiteral("/shared.xlsx"));
    QStringList shared;
    // In shared mode each call appends the text to shared and writes its index, so 品名 becomes
    // index 0 and 数量 index 1. In inline mode the text goes into the cell itself. The 品名 cell is
    // written as two rich runs plus an rPh run whose text pin is not part of the value, and the
    // expected header is 品名 alone.
    auto text = [&](const char* ref, const QString& t) {
        if (inlineStrings && t == QStringLiteral("品名")) // rich text with a reading aid
            return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><r><t>品</t></r><r><t>名</t></r>"
                                  "<rPh sb=\"0\" eb=\"1\"><t>pin</t></rPh></is></c>")
                .arg(QLatin1String(ref));
        if (inlineStrings)
            return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(QLatin1String(ref), t);
        shared << t;
        return QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(QLatin1String(ref)).arg(shared.size() - 1);
    };
    // day is the serial of 2000-10-12 counted from 1899-12-30, which is 36811. noon is 12:29:10 as
    // a fraction of a day, 44950 / 86400.
    const int day = int(QDate(1899, 12, 30).daysTo(QDate(2000, 10, 12)));
    const double noon = (12 * 3600 + 29 * 60 + 10) / 86400.0;
    QString row1 = QStringLiteral("<row r=\"1\">");
    const char* refs[] = {"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1"};
    const QStringList names{"品名", "数量", "单价", "日期", "时刻", "时间", "在库", "入账"};
    for (int c = 0; c < 8; ++c)
        row1 += text(refs[c], names.at(c));
    row1 += QStringLiteral("</row>");
    // Style indexes pick cellXfs entries below: s=1 is the custom date 164, s=2 the date-time 165,
    // s=3 the elapsed time 166, s=4 the number format 167 and s=5 the built-in 14. %1 appears
    // twice, so both D2 and H2 get day. The 17 significant digits let the day-plus-noon double
    // read back exactly.
    QString row2 = QStringLiteral("<row r=\"2\">") + text("A2", QStringLiteral("螺丝"))
                   + QStringLiteral("<c r=\"B2\"><v>12</v></c><c r=\"C2\" s=\"4\"><v>1.25</v></c>"
                                    "<c r=\"D2\" s=\"1\"><v>%1</v></c><c r=\"E2\" s=\"2\"><v>%2</v></c>"
                                    "<c r=\"F2\" s=\"3\"><v>%3</v></c><c r=\"G2\" t=\"b\"><v>1</v></c>"
                                    "<c r=\"H2\" s=\"5\"><v>%1</v></c></row>")
                         .arg(day)
                         .arg(day + noon, 0, 'g', 17)
                         .arg(noon, 0, 'g', 17);
    // Row 3 is never written, and the reading test expects it back as a row of nulls. Row 4 holds
    // only G4, a false boolean.
    const QString row4 = QStringLiteral("<row r=\"4\"><c r=\"G4\" t=\"b\"><v>0</v></c></row>");
    const QString row5 = QStringLiteral("<row r=\"5\">") + text("A5", QStringLiteral("垫圈")) + QStringLiteral("</row>");
    const QString main = QStringLiteral("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
    const QString rel = QStringLiteral("xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    QString sst = QStringLiteral("<sst %1>").arg(main);
    for (const QString& t : shared)
        sst += t == QStringLiteral("品名")
                   ? QStringLiteral("<si><r><t>品</t></r><r><t>名</t></r><rPh sb=\"0\" eb=\"1\"><t>pin</t></rPh></si>")
                   : QStringLiteral("<si><t>%1</t></si>").arg(t);
    sst += QStringLiteral("</sst>");
    // activeTab is a zero-based position among the sheets, so 1 selects 货物, which is listed
    // second. 其他 is reached through an absolute target and 货物 through one relative to xl/, and the
    // tests read both sheets.
    const QList<std::pair<QString, QString>> parts{
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"xl/workbook.xml",
         QStringLiteral("<workbook %1 %2><bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
                        "<sheet name=\"其他\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"货物\" sheetId=\"1\" r:id=\"rId1\"/>"
                        "</sheets></workbook>")
             .arg(main, rel)},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" Type=\"ws\"/>"
         "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\" Type=\"ws\"/></Relationships>"},
        {"xl/styles.xml",
         QStringLiteral("<styleSheet %1><numFmts count=\"4\">"
                        "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                        "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/>"
                        "<numFmt numFmtId=\"166\" formatCode=\"[h]:mm:ss\"/>"
                        "<numFmt numFmtId=\"167\" formatCode=\"#,##0.00;[Red]-#,##0.00\"/></numFmts>"
                        "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
                        "<xf numFmtId=\"166\"/><xf numFmtId=\"167\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>")
             .arg(main)},
        {"xl/worksheets/sheet1.xml",
         QStringLiteral("<worksheet %1><sheetData>%2%3%4%5</sheetData></worksheet>").arg(main, row1, row2, row4, row5)},
        {"xl/worksheets/sheet2.xml", QStringLiteral("<worksheet %1><sheetData><row r=\"1\"><c r=\"A1\"><v>9</v></c></row>"
                                                    "</sheetData></worksheet>").arg(main)},
    };
    QuaZip zip(path);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, body] : parts) {
        if (inlineStrings || name != QLatin1String("xl/sharedStrings.xml")) {
            QuaZipFile f(&zip);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
            f.write(body.toUtf8());
        }
    }
    // The shared-string part is written only in shared mode, after the sheets. It holds the texts
    // that the text lambda collected while the rows were built.
    if (!inlineStrings) {
        QuaZipFile f(&zip);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/sharedStrings.xml"))));
        f.write(sst.toUtf8());
    }
    zip.close();
    return path;
}

// A workbook of one sheet: `sheet` is the sheet's XML, `more` any other parts.
QString smallWorkbook(const QString& path, const QByteArray& sheet, const QList<std::pair<QString, QByteArray>>& more = {})
{
    // Only the workbook, its relationships and the sheet are written, with no content types and no
    // styles.
    QList<std::pair<QString, QByteArray>> parts{
        {"xl/workbook.xml", "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet}};
    // A part in more whose name is already listed replaces that body, so a test can swap out the
    // sheet or the workbook. Any other name is added as a new part.
    for (const auto& part : more) {
        auto same = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == part.first; });
        if (same != parts.end())
            same->second = part.second;
        else
            parts.append(part);
    }
    QuaZip zip(path);
    EXPECT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, body] : parts) {
        QuaZipFile f(&zip);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        f.write(body);
    }
    zip.close();
    return path;
}

// The parameter is makeWorkbook's inlineStrings, so each test runs once with shared strings and
// once with inline strings.
class XlsxReading : public ::testing::TestWithParam<bool> {};

TEST_P(XlsxReading, ReadsTypedCellsOfTheActiveSheet)
{
    QTemporaryDir dir;
    XlsxSource xlsx(makeWorkbook(dir.path(), GetParam()));
    EXPECT_EQ(columnNames(xlsx), (QStringList{"品名", "数量", "单价", "日期", "时刻", "时间", "在库", "入账"}));
    QVariantList row;
    ASSERT_TRUE(xlsx.next(row));
    EXPECT_EQ(row.at(0), QVariant(QStringLiteral("螺丝")));
    // A whole number with no style comes back as a qlonglong. C2's 1.25 under format 167 stays a
    // double, so the letters in [Red] do not turn it into a date.
    EXPECT_EQ(row.at(1), QVariant(qlonglong(12)));
    EXPECT_EQ(row.at(2), QVariant(1.25));
    EXPECT_EQ(row.at(3), QVariant(QDate(2000, 10, 12)));
    EXPECT_EQ(row.at(4), QVariant(QDateTime(QDate(2000, 10, 12), QTime(12, 29, 10))));
    EXPECT_EQ(row.at(5), QVariant(QTime(12, 29, 10)));
    EXPECT_EQ(row.at(6), QVariant(true));
    EXPECT_EQ(row.at(7), QVariant(QDate(2000, 10, 12)));
    ASSERT_TRUE(xlsx.next(row)); // sheet row 3: left out, given empty
    EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](const QVariant& v) { return v.isNull(); }));
    ASSERT_TRUE(xlsx.next(row));
    EXPECT_EQ(row.at(6), QVariant(false));
    EXPECT_TRUE(row.at(0).isNull());
    ASSERT_TRUE(xlsx.next(row));
    EXPECT_EQ(row.at(0), QVariant(QStringLiteral("垫圈")));
    // Row 5 holds only A5, yet it gives eight values, one for each header column.
    EXPECT_EQ(row.size(), 8);
    EXPECT_FALSE(xlsx.next(row));
}

TEST_P(XlsxReading, WithoutHeaderEveryRowIsDataAndColumnsAreNumbered)
{
    QTemporaryDir dir;
    // With the header off and 2 as the second option, the header row is returned as data and the
    // columns are named 1 and 2.
    XlsxSource xlsx(makeWorkbook(dir.path(), GetParam()), WorkbookOptions{false, 2, {}});
    EXPECT_EQ(columnNames(xlsx), (QStringList{"1", "2"}));
    QVariantList row;
    ASSERT_TRUE(xlsx.next(row));
    EXPECT_EQ(row, (QVariantList{QStringLiteral("品名"), QStringLiteral("数量")}));
}

INSTANTIATE_TEST_SUITE_P(Strings, XlsxReading, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "inline" : "shared"; });

// A sheet far larger than one piece of the zip entry: values cut between pieces read whole.
TEST(XlsxLargeSheet, ReadsEveryRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xlsx"));
    QString rows;
    for (int r = 1; r <= 20000; ++r)
        rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>第%1行的货物</t></is></c>"
                               "<c r=\"B%1\"><v>%2</v></c></row>")
                    .arg(r)
                    .arg(r * 1.5);
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    const QList<std::pair<QString, QString>> parts{
        {"xl/workbook.xml", "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}};
    for (const auto& [name, body] : parts) {
        QuaZipFile f(&zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        f.write(body.toUtf8());
    }
    zip.close();
    XlsxSource xlsx(path, WorkbookOptions{false, 2, {}});
    QVariantList row;
    int n = 0;
    while (xlsx.next(row)) {
        ++n;
        // Row n must read as 第n行的货物 and n times 1.5. ASSERT stops at the first row that reads
        // wrong, and the final count shows that no row was lost or repeated.
        ASSERT_EQ(row.at(0).toString(), QStringLiteral("第%1行的货物").arg(n));
        ASSERT_DOUBLE_EQ(row.at(1).toDouble(), n * 1.5);
    }
    EXPECT_EQ(n, 20000);
}

// Formula cells keep their last result: a number shown with a date format is a date like
// any other, a text result and an error as written.
TEST(XlsxReading, FormulaResultsShownAsDatesAreDates)
{
    QTemporaryDir dir;
    // cellXfs index 1 is the built-in format 14, index 2 is 22, index 3 is the custom 164 with
    // only year and month, and index 4 is the built-in 20. The cells below pick them by s.
    const QByteArray styles = "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;\"/>"
                              "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"22\"/>"
                              "<xf numFmtId=\"164\"/><xf numFmtId=\"20\"/></cellXfs></styleSheet>";
    // With 36811 standing for 2000-10-12, A1 and C1 read as that date, B1 as that date at
    // 12:29:10, and D1's fraction as the time 12:29:10. E1 has no style and stays the whole number
    // 73622. F1's t=str keeps 2000 as text, and G1's t=e gives its error text.
    const QByteArray sheet = "<worksheet><sheetData><row r=\"1\">"
                             "<c r=\"A1\" s=\"1\"><f>TODAY()</f><v>36811</v></c>"
                             "<c r=\"B1\" s=\"2\"><f>A1+0.52</f><v>36811.520254629627</v></c>"
                             "<c r=\"C1\" s=\"3\"><f t=\"shared\" ref=\"C1:C2\" si=\"0\">A1</f><v>36811</v></c>"
                             "<c r=\"D1\" s=\"4\"><f>NOW()-TODAY()</f><v>0.52025462962962965</v></c>"
                             "<c r=\"E1\"><f>A1*2</f><v>73622</v></c>"
                             "<c r=\"F1\" t=\"str\"><f>TEXT(A1,\"yyyy\")</f><v>2000</v></c>"
                             "<c r=\"G1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row></sheetData></worksheet>";
    XlsxSource xlsx(smallWorkbook(dir.filePath(QStringLiteral("f.xlsx")), sheet, {{"xl/styles.xml", styles}}),
                    WorkbookOptions{false, 7, {}});
    QVariantList row;
    ASSERT_TRUE(xlsx.next(row));
    const QDate day(2000, 10, 12);
    EXPECT_EQ(row, (QVariantList{day, QDateTime(day, QTime(12, 29, 10)), day, QTime(12, 29, 10), qlonglong(73622),
                                 QStringLiteral("2000"), QStringLiteral("#DIV/0!")}));
}

// The XML as programs other than Excel write it: a declaration and byte order mark,
// prefixed names, comments, entities and character references, CDATA, empty cells, cells
// without a reference that follow the one before, references that skip columns, a text
// long enough to arrive in many pieces with entities and characters cut between them.
TEST(XlsxReading, XmlAsOtherProgramsWriteIt)
{
    QTemporaryDir dir;
    // Each repeat is eight bytes of UTF-8 and decodes to two characters, so the cell holds 2.4
    // million bytes that read as 600000 characters.
    const QByteArray longText = QByteArray("&amp;中").repeated(300000);
    const QByteArray sheet = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                             "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<!-- written by hand --><x:sheetData>"
                             "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>A &amp; B &lt;&#x4E2D;&#25991;&gt;</x:t>"
                             "</x:is></x:c><x:c t=\"inlineStr\"><x:is><x:t><![CDATA[<b>&amp;</b>]]></x:t></x:is></x:c>"
                             "<x:c r=\"D1\"/><x:c><x:v>4</x:v></x:c><x:c r=\"G1\" t='b'><x:v>0</x:v></x:c></x:row>"
                             "<x:row><x:c t=\"inlineStr\"><x:is><x:t>" + longText + "</x:t></x:is></x:c></x:row>"
                             "</x:sheetData></x:worksheet>";
    XlsxSource xlsx(smallWorkbook(dir.filePath(QStringLiteral("o.xlsx")), sheet), WorkbookOptions{false, 7, {}});
    QVariantList row;
    ASSERT_TRUE(xlsx.next(row));
    // The second cell has no r, so it lands in B1, right after A1. D1 is empty. The cell after it
    // has no r, so it lands in E1 with 4. G1 uses single quotes. C1 and F1 are never written, so
    // they read as null. The character references give 中文, and CDATA keeps &amp; as written.
    EXPECT_EQ(row, (QVariantList{QStringLiteral("A & B <中文>"), QStringLiteral("<b>&amp;</b>"), QVariant(), QVariant(),
                                 qlonglong(4), QVariant(), false}));
    ASSERT_TRUE(xlsx.next(row));
    EXPECT_EQ(row.at(0).toString(), QStringLiteral("&中").repeated(300000));
    EXPECT_FALSE(xlsx.next(row));
}

// XML that is not well formed: refused with a message naming the file and the place.
TEST(XlsxCorruption, BadXmlIsRefusedNamingTheFileAndPart)
{
    const struct {
        const char* name;
        QString part;
        QByteArray body;
        const char* says;
    } cases[] = {
        {"tags that do not pair", "xl/worksheets/sheet1.xml",
         "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</c></row></sheetData></worksheet>", "结束标记c不配对"},
        {"a cut sheet", "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>", "不完整"},
        {"an unknown entity", "xl/sharedStrings.xml", "<sst><si><t>&nbsp;</t></si></sst>", "不认识的实体&nbsp;"},
        {"a document type", "xl/workbook.xml", "<!DOCTYPE workbook [<!ENTITY a \"b\">]><workbook/>", "文档类型"},
    };
    // Each case replaces or adds one part of an otherwise good workbook in a fresh folder. The
    // Error must name bad.xlsx, the part and the expected phrase. A workbook that reads to the end
    // without throwing fails the case.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        try {
            XlsxSource xlsx(smallWorkbook(dir.filePath(QStringLiteral("bad.xlsx")),
                                          "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>",
                                          {{c.part, c.body}}));
            QVariantList row;
            while (xlsx.next(row)) {
            }
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            for (const QString& part : {QStringLiteral("bad.xlsx"), c.part, QString::fromUtf8(c.says)})
                EXPECT_TRUE(e.message().contains(part)) << c.name << ": " << e.message().toStdString();
        }
    }
}

TEST(XlsxReading, SheetChosenByName)
{
    QTemporaryDir dir;
    const QString path = makeWorkbook(dir.path(), false);
    WorkbookOptions options;
    options.sheet = QStringLiteral("其他");
    // 其他 is the first sheet and its only cell A1 holds 9, so with a header its one column is named
    // 9.
    EXPECT_EQ(columnNames(XlsxSource(path, options)), QStringList{QStringLiteral("9")});
    options.sheet = QStringLiteral("没有");
    try {
        XlsxSource xlsx(path, options);
        FAIL();
    } catch (const Error& e) {
        // The refusal lists the sheets in the workbook's own order.
        EXPECT_TRUE(e.message().contains(QStringLiteral("没有工作表没有，它的工作表有：其他、货物"))) << e.message().toStdString();
    }
}

// Small files that unpack to hundreds of megabytes of XML: refused with a message, read
// in a bounded amount of memory (each part streamed, caps on texts and lists).
TEST(XlsxCorruption, PartsThatUnpackToHugeTextsAreRefused)
{
    // 40 << 20 gives 40 MiB of a single letter, which zips to a small part. The 5,000,000 empty
    // shared strings come to about 65 MB.
    const QByteArray big(40 << 20, 'a');
    QByteArray manyStrings;
    manyStrings += "<sst>";
    for (int i = 0; i < 5'000'000; ++i)
        manyStrings += "<si><t/></si>";
    manyStrings += "</sst>";
    const struct {
        const char* name;
        QByteArray part;
        QByteArray body;
        const char* says;
    } cases[] = {
        {"one shared string", "xl/sharedStrings.xml", "<sst><si><t>" + big + "</t></si></sst>", "超过"},
        {"many shared strings", "xl/sharedStrings.xml", manyStrings, "共享文字超过"},
        {"one cell", "xl/worksheets/sheet1.xml",
         "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + big + "</t></is></c></row></sheetData></worksheet>",
         "超过"},
        // The XML reader itself refuses an attribute name this long once it spans pieces.
        {"a long tag", "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\" " + big + "=\"1\"/></sheetData></worksheet>",
         ""},
    };
    // The long-tag case expects an empty phrase, which every message contains, so it only requires
    // an Error that names bomb.xlsx.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
        QuaZip zip(path);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        QList<std::pair<QByteArray, QByteArray>> parts{
            {"xl/workbook.xml", "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>"}};
        // A sheet body in the case replaces the default sheet. A shared-string part is not in the
        // list, so it is appended next.
        for (auto& [name, body] : parts)
            if (name == c.part)
                body = c.body;
        if (c.part == "xl/sharedStrings.xml")
            parts.append({c.part, c.body});
        for (const auto& [name, body] : parts) {
            QuaZipFile f(&zip);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name))));
            f.write(body);
        }
        zip.close();
        try {
            XlsxSource xlsx(path);
            QVariantList row;
            while (xlsx.next(row)) {
            }
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("bomb.xlsx"))) << c.name;
        }
    }
}

// The expected indexes count letters in base 26 with A as 1, then subtract one. AA is 1*26+1-1 =
// 26, and XFD is (24*26+6)*26+4-1 = 16383. XFE, four letters or no letters at all give -1.
TEST(XlsxColumns, LettersToIndex)
{
    EXPECT_EQ(workbookColumnIndex(u"A1"), 0);
    EXPECT_EQ(workbookColumnIndex(u"Z9"), 25);
    EXPECT_EQ(workbookColumnIndex(u"AA10"), 26);
    EXPECT_EQ(workbookColumnIndex(u"XFD1"), 16383);
    EXPECT_EQ(workbookColumnIndex(u"XFE1"), -1);
    EXPECT_EQ(workbookColumnIndex(u"AAAA1"), -1);
    EXPECT_EQ(workbookColumnIndex(u"1"), -1);
}

// Truncated, overwritten and cut-short copies of a good workbook give an Error or rows,
// never a crash or a hang.
TEST(XlsxCorruption, DamagedFilesAreRefusedCleanly)
{
    QTemporaryDir dir;
    QFile good(makeWorkbook(dir.path(), false));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const QString path = dir.filePath(QStringLiteral("bad.xlsx"));
    test::forDamagedCopies(bytes, path, 1500, [&](int) {
        XlsxSource xlsx(path);
        QVariantList row;
        // At most 100 rows are read from each damaged copy, which keeps each copy quick even if
        // its data claims more rows.
        for (int n = 0; n < 100 && xlsx.next(row); ++n) {
        }
    });
}

} // namespace
