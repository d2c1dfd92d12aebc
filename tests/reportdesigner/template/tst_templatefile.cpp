/*
 * Tests reading and writing report template files. parseTemplate and readTemplateFile turn text
 * into a ReportTemplate, and templateText, templateBytes and writeTemplateFile turn it back into
 * CRLF text. The helpers below split the written text into sections and lines, so the checks look
 * at the file form and not only at the model. Golden data files are compared byte for byte, and
 * round trips compare a reparsed template with the one written. Every test builds its own template
 * and shares no state with the others.
 */
#include "core/Error.h"
#include "core/text/TextCodec.h"
#include "reportdesigner/template/TemplateFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto::report;

namespace {

// EXPECT rather than ASSERT is used because a gtest ASSERT cannot return from a function that
// returns a value; a file that fails to open records a failure with its path and yields empty
// bytes.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QString dataFile(const char* name)
{
    // KESTO_REPORT_TEST_DATA is pasted as a string literal in front of "/"; the name is taken as
    // Latin-1, so only ASCII file names fit here.
    return QStringLiteral(KESTO_REPORT_TEST_DATA "/") + QString::fromLatin1(name);
}

// Section names of a written template, in file order.
QStringList sectionsOf(const QString& text)
{
    QStringList out;
    // Splitting only on CRLF means text with bare LF comes back as one line, so these helpers suit
    // written output, not hand-made input.
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1Char('[')))
            out.append(line.mid(1, line.size() - 2));
    return out;
}

// Collects the non-empty lines under the header "[section]" up to the next header; a section that
// is absent gives an empty list, and one that appears twice gives both blocks.
QStringList linesOf(const QString& text, const QString& section)
{
    QStringList out;
    bool in = false;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('['))) {
            in = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        if (in && !line.isEmpty())
            out.append(line);
    }
    return out;
}

const ReportElement* findElement(const ReportTemplate& t, ElementKind kind, const QString& name)
{
    // Returns the first match as a pointer into t.elements; it is valid only while t lives and its
    // element list is not changed.
    for (const ReportElement& e : t.elements)
        if (e.kind == kind && e.name == name)
            return &e;
    return nullptr;
}

} // namespace

// A template as the Windows designer writes it: read, written again, byte for byte; an
// element whose own section was missing comes back with its defaults written out.
TEST(TemplateFile, GoldenTemplateRoundTripsByteForByte)
{
    const QByteArray golden = readBytes(dataFile("golden.prn"));
    const QByteArray saved = readBytes(dataFile("golden-saved.prn"));
    // Checking only the golden input makes a missing data file fail here instead of comparing two
    // empty arrays.
    ASSERT_FALSE(golden.isEmpty());

    // decodeText yields the decoded string in its text member, which is what the parser takes.
    const ReportTemplate t = parseTemplate(kesto::decodeText(golden).text, ReadPurpose::Design);
    EXPECT_EQ(templateBytes(t), saved);

    // Reading the saved form and writing it again must give the same bytes and an equal model, so
    // the filled-in defaults are stable and lose nothing.
    const ReportTemplate again = parseTemplate(kesto::decodeText(saved).text, ReadPurpose::Design);
    EXPECT_EQ(templateBytes(again), saved);
    EXPECT_EQ(again, t);
}

TEST(TemplateFile, GoldenTemplateReadsItsBandsAndElements)
{
    const ReportTemplate t = readTemplateFile(dataFile("golden.prn"), ReadPurpose::Design);
    EXPECT_EQ(t.sysName, QStringLiteral("进销存"));
    EXPECT_EQ(t.tableName, QStringLiteral("入库单"));
    ASSERT_EQ(t.detailTables.size(), 2);
    // Detail tables are numbered from 41 in file order, detail headers from 71 and group headers
    // from 51; Design reading keeps the group band.
    EXPECT_EQ(t.detailTables[0].id, 41);
    EXPECT_EQ(t.detailTables[1].id, 42);
    EXPECT_TRUE(t.detailTables[0].hasHeader);
    ASSERT_EQ(t.detailHeaders.size(), 1);
    EXPECT_EQ(t.detailHeaders[0].id, 71);
    ASSERT_EQ(t.groupHeaders.size(), 1);
    EXPECT_EQ(t.groupHeaders[0].id, 51);
    EXPECT_EQ(t.groupHeaders[0].fieldName, QStringLiteral("供应商"));

    const ReportElement* field = findElement(t, ElementKind::Text, QStringLiteral("字段2"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->bandId, 41);
    EXPECT_EQ(field->tableName, QStringLiteral("入库明细"));
    const ReportElement* stat = findElement(t, ElementKind::Stat, QStringLiteral("统计1"));
    ASSERT_TRUE(stat);
    // The same box the damaged-values test expects for an element read without its own section.
    EXPECT_EQ(stat->box(), QRect(QPoint(15, 15), QPoint(100, 60)));
    EXPECT_EQ(stat->text, QStringLiteral("统计1"));
    EXPECT_TRUE(stat->fieldName.isEmpty());
    // 91 is the id given to the first detail footer band.
    EXPECT_EQ(stat->bandId, 91);
}

// The renderer reads no group band, and no band that no table names.
TEST(TemplateFile, PrintReaderLeavesGroupBandsOut)
{
    const ReportTemplate t = readTemplateFile(dataFile("golden.prn"), ReadPurpose::Print);
    EXPECT_TRUE(t.groupHeaders.isEmpty());
    EXPECT_FALSE(findElement(t, ElementKind::Label, QStringLiteral("标签3")));
    EXPECT_TRUE(findElement(t, ElementKind::Label, QStringLiteral("标签2")));
    // The count pins exactly how many elements survive the Print reading of the golden file, so a
    // change to that file must update it.
    EXPECT_EQ(t.elements.size(), 6);
}

TEST(TemplateFile, UntouchedNewDesignWritesEveryFixedBandAndNoCounts)
{
    const QString text = templateText(ReportTemplate::newDesign());
    // All eight fixed sections are written even though newDesign has no detail table, and no count
    // keys appear in ReportSetup.
    const QStringList sections = sectionsOf(text);
    EXPECT_EQ(sections, (QStringList{"ReportSetup", "PageSetup", "Band", "PageHeaderBand", "TitleBand",
                                      "ColumnHeaderBand", "DetailBand", "SummaryBand", "PageFooterBand"}));
    EXPECT_EQ(linesOf(text, "ReportSetup"), (QStringList{"SysName=", "TableName="}));
    EXPECT_EQ(linesOf(text, "PageSetup"),
              (QStringList{"PageWidth=794", "PageHeight=1123", "LeftMargins=38", "RightMargins=38", "TopMargins=38",
                           "BottomMargins=38", "Columns=1", "HInterval=0"}));
    // 794 page width less 38 left and 38 right margin gives 718.
    EXPECT_TRUE(linesOf(text, "Band").contains("BandWidth=718"));
    EXPECT_TRUE(linesOf(text, "DetailBand").contains("DetailW=718"));
    // The final key is followed by CRLF, so the last line is terminated like every other.
    EXPECT_TRUE(text.endsWith(QStringLiteral("PenWidth=1\r\n")));
    // Equal counts mean each LF is preceded by CR; one bare LF would make the first count larger.
    EXPECT_EQ(text.count(QStringLiteral("\n")), text.count(QStringLiteral("\r\n"))); // CRLF only
}

TEST(TemplateFile, MissingFileAndDamagedValuesReadAsDefaults)
{
    const ReportTemplate none = readTemplateFile(QStringLiteral("/nonexistent/x.prn"), ReadPurpose::Design);
    // A missing file gives a default-constructed template, not newDesign, with no fixed band
    // present.
    EXPECT_EQ(none, ReportTemplate{});
    for (const ReportBand& b : none.fixed)
        EXPECT_FALSE(b.present);

    // The input uses bare LF and puts sections out of order, so the parser accepts both, though
    // the writer emits CRLF only.
    const ReportTemplate t = parseTemplate(QStringLiteral(
        "[Band]\nHasDetail=2\nHasTitle=abc\nHasSummary=0\n"
        "[PageSetup]\nPageWidth=wide\nLeftMargins=0x10\n"
        "[ReportSetup]\nTableName=货物\nDetailTableCount=1\n"
        "[DetailTableBand1]\nBandID=55\n[DetailTableBand2]\nBandID=42\n"
        "[SummaryBand]\nSummaryH=50\n"
        "[Text5Name]\n字段9=字段9\n"
        "[Text4Name]\n字段1=字段1\n字段1=字段1\n"),
        ReadPurpose::Design);
    EXPECT_TRUE(t.fixedBand(BandKind::Detail).present);   // any non-zero integer
    EXPECT_FALSE(t.fixedBand(BandKind::Title).present);   // not a number: the default
    // "wide" is not a number, so the width stays at 794, the same value newDesign uses.
    EXPECT_EQ(t.page.width, 794);
    // "0x10" is read as hexadecimal 16.
    EXPECT_EQ(t.page.leftMargin, 16);
    ASSERT_EQ(t.detailTables.size(), 1);                  // sections past the count are ignored
    // BandID=55 lies in the range used from 51 for group headers, so the table falls back to 41.
    EXPECT_EQ(t.detailTables[0].id, 41);                  // an id of another kind's range is not taken
    // The page is 794 wide, less the left margin of 16 and the right margin of 38, which gives
    // 740.
    EXPECT_EQ(t.detailTables[0].width, 718 - 16 + 38);
    // Elements of an absent band are not read; a repeated list line counts once; an
    // element without a table is bound to the master table.
    ASSERT_EQ(t.elements.size(), 1);
    // The digit after the kind in the list section name is the band id, so "Text4Name" places the
    // element in band 4.
    EXPECT_EQ(t.elements[0].bandId, 4);
    EXPECT_EQ(t.elements[0].tableName, QStringLiteral("货物"));
    // With no element section of its own, the element keeps its default box.
    EXPECT_EQ(t.elements[0].box(), QRect(QPoint(15, 15), QPoint(100, 60)));
}

TEST(TemplateFile, ElementsKeepTheirTableAndTheMasterFillsTheRest)
{
    ReportTemplate t = ReportTemplate::newDesign();
    t.tableName = QStringLiteral("入库单");
    t.addDetailTable();
    // An empty time function is passed; the names here come from the count alone.
    ReportElement& own = t.addElement(ElementKind::PMemo, 41, 0, 0, {});
    own.tableName = QStringLiteral("入库明细");
    t.addElement(ElementKind::Text, 4, 0, 0, {});
    const QString text = templateText(t);
    // An element's section name joins kind, band id and name, as "PMemo41备注1".
    EXPECT_TRUE(linesOf(text, QStringLiteral("PMemo41备注1")).contains(QStringLiteral("TableName=入库明细")));
    // The element with no table of its own has the master tableName written out.
    EXPECT_TRUE(linesOf(text, QStringLiteral("Text4字段1")).contains(QStringLiteral("TableName=入库单")));
}

TEST(TemplateFile, TwoDetailTablesTheFirstWithHeaderAndFooter)
{
    ReportTemplate t = ReportTemplate::newDesign();
    ASSERT_EQ(t.addDetailTable(), BandChange::Done);
    ASSERT_EQ(t.addDetailTable(), BandChange::Done);
    ASSERT_EQ(t.addDetailHeader(0), BandChange::Done);
    ASSERT_EQ(t.addDetailFooter(0), BandChange::Done);
    const QString text = templateText(t);
    const QStringList setup = linesOf(text, "ReportSetup");
    EXPECT_TRUE(setup.contains("DetailTableCount=2"));
    EXPECT_TRUE(setup.contains("DetailHeaderCount=1"));
    EXPECT_TRUE(setup.contains("DetailEndCount=1"));
    // Section names count from 1, while HeaderNo, EndNo and TableNo are indexes counted from 0.
    const QStringList first = linesOf(text, "DetailTableBand1");
    for (const char* line : {"HasHeader=1", "HeaderNo=0", "EndNo=0", "BandID=41"})
        EXPECT_TRUE(first.contains(QString::fromLatin1(line))) << line;
    EXPECT_TRUE(linesOf(text, "DetailTableBand2").contains("BandID=42"));
    EXPECT_TRUE(linesOf(text, "DetailHeaderBand1").contains("BandID=71"));
    EXPECT_TRUE(linesOf(text, "DetailHeaderBand1").contains("TableNo=0"));
    EXPECT_TRUE(linesOf(text, "DetailEndBand1").contains("BandID=91"));
    EXPECT_TRUE(linesOf(text, "DetailEndBand1").contains("TableNo=0"));
}

// Deleting a detail table moves the tables after it, and their elements, down one id;
// saved and reopened nothing is lost.
TEST(TemplateFile, DeletingTheFirstOfTwoDetailTablesKeepsTheSecondsElements)
{
    ReportTemplate t = ReportTemplate::newDesign();
    t.tableName = QStringLiteral("入库单");
    t.addDetailTable();
    t.addDetailTable();
    t.detailTables[1].tableName = QStringLiteral("入库明细");
    t.addElement(ElementKind::Text, 41, 5, 5, {});
    t.addElement(ElementKind::Text, 42, 7, 7, {});
    ASSERT_EQ(t.addDetailFooter(1), BandChange::Done);
    // 91 is the footer just added for the second table.
    t.addElement(ElementKind::Stat, 91, 1, 1, {});

    // The element on 41 goes with its table; the one on 42 moves to 41, and the footer's TableNo
    // drops from 1 to 0 while its name stays "DetailEndBand1".
    ASSERT_EQ(t.removeDetailTable(0), BandChange::Done);
    ASSERT_EQ(t.detailTables.size(), 1);
    EXPECT_EQ(t.detailTables[0].id, 41);
    EXPECT_EQ(t.detailTables[0].name, QStringLiteral("DetailTableBand1"));
    EXPECT_EQ(t.detailFooters[0].tableNo, 0);
    EXPECT_EQ(t.detailFooters[0].name, QStringLiteral("DetailEndBand1"));

    const QString text = templateText(t);
    EXPECT_FALSE(sectionsOf(text).contains("DetailTableBand2"));
    EXPECT_TRUE(linesOf(text, "DetailTableBand1").contains(QStringLiteral("TableName=入库明细")));
    const ReportTemplate back = parseTemplate(text, ReadPurpose::Design);
    ASSERT_EQ(back.elements.size(), 2);
    const ReportElement* field = findElement(back, ElementKind::Text, QStringLiteral("字段1"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->bandId, 41);
    // This is the element dropped at left 7 on table 42; it was "字段2" and is renamed by position
    // to "字段1" once the first is gone.
    EXPECT_EQ(field->left, 7);
    EXPECT_EQ(back.countOfKind(ElementKind::Stat), 1);
}

TEST(TemplateFile, GroupBandsTheirElementsAndTheBackgroundSurviveOpenAndSave)
{
    ReportTemplate t = ReportTemplate::newDesign();
    // The group header takes id 51 and the group footer 61, which the two elements below use.
    t.addGroupHeader();
    t.addGroupFooter();
    t.groupHeaders[0].fieldName = QStringLiteral("供应商");
    t.addElement(ElementKind::Label, 51, 3, 3, {});
    t.addElement(ElementKind::Rect, 61, 3, 3, {});
    t.page.backgroundColor = 0xC0C0C0;
    // backgroundStored is set so that the color is written; the equality check covers both fields.
    t.page.backgroundStored = true;
    const ReportTemplate back = parseTemplate(templateText(t), ReadPurpose::Design);
    EXPECT_EQ(back, t);
}

TEST(TemplateFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.prn");
    writeTemplateFile(ReportTemplate::newDesign(), path);
    const QByteArray before = readBytes(path);
    // The failing write targets a folder that does not exist and throws kesto::Error; afterwards
    // the earlier file still has its bytes.
    EXPECT_THROW(writeTemplateFile(ReportTemplate{}, dir.path() + QStringLiteral("/missing/a.prn")), kesto::Error);
    EXPECT_EQ(readBytes(path), before);
    // The bytes on disk use CRLF only, so writing the file adds no newline translation.
    EXPECT_EQ(before.count('\n'), before.count("\r\n"));
}
