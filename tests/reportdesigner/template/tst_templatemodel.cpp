/*
 * Tests the in-memory ReportTemplate: dropping elements with default boxes and unique names,
 * renaming after deletion, adding and removing bands with their refusals and renumbering,
 * switching fixed bands, and the detail width. fixedTime is passed as the clock, so names that
 * carry a time stamp are predictable. Each test starts from ReportTemplate::newDesign.
 */
#include "reportdesigner/template/ReportTemplate.h"

#include <gtest/gtest.h>

using namespace kesto::report;

namespace {

// The stamp in names is month, day, hour, minute and second of this time, giving "0309140507".
QDateTime fixedTime()
{
    return QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7));
}

// The names come out in the order indexesOfKind gives.
QStringList namesOf(const ReportTemplate& t, ElementKind kind)
{
    QStringList out;
    for (int i : t.indexesOfKind(kind))
        out.append(t.elements[i].name);
    return out;
}

} // namespace

// Every tool drops its element with its own box from the drop point.
TEST(TemplateModel, EachToolDropsItsDefaultBox)
{
    // Each box is built from its two inclusive corner points, starting at the drop point (50,10);
    // a Text box reaches (150,26), 100 by 16.
    struct Case {
        ElementKind kind;
        QRect box;
        const char* name;
    } cases[] = {
        {ElementKind::Text, QRect(QPoint(50, 10), QPoint(150, 26)), "字段1"},
        {ElementKind::HLine, QRect(QPoint(50, 10), QPoint(115, 10)), "直线1"},
        {ElementKind::VLine, QRect(QPoint(50, 10), QPoint(50, 75)), "竖线1"},
        {ElementKind::BLine, QRect(QPoint(50, 10), QPoint(80, 40)), "斜线1"},
        {ElementKind::Rect, QRect(QPoint(50, 10), QPoint(135, 55)), "矩形1"},
        {ElementKind::Pic, QRect(QPoint(50, 10), QPoint(135, 95)), "图片1"},
        {ElementKind::Label, QRect(QPoint(50, 10), QPoint(150, 26)), "标签1"},
        {ElementKind::Ellipse, QRect(QPoint(50, 10), QPoint(115, 75)), "圆形1"},
        {ElementKind::SysData, QRect(QPoint(50, 10), QPoint(150, 26)), "系统数据1"},
        {ElementKind::Stat, QRect(QPoint(50, 10), QPoint(150, 26)), "统计1"},
        {ElementKind::PMemo, QRect(QPoint(50, 10), QPoint(210, 90)), "备注1"},
    };
    // Keeps the table in step with the number of element kinds.
    static_assert(std::size(cases) == ElementKindCount);
    for (const Case& c : cases) {
        ReportTemplate t = ReportTemplate::newDesign();
        const ReportElement& e = t.addElement(c.kind, 4, 50, 10, fixedTime);
        EXPECT_EQ(e.box(), c.box) << c.name;
        EXPECT_EQ(e.name, QString::fromUtf8(c.name));
        EXPECT_EQ(e.bandId, 4);
        // Textual kinds start with their text equal to their name and a default font.
        if (e.textual()) {
            EXPECT_EQ(e.text, e.name);
            EXPECT_EQ(e.font, TemplateFont{});
        }
        EXPECT_EQ(e.pen, TemplatePen{});
    }
}

TEST(TemplateModel, NamesStayUniqueWithinAKindEvenInTheSameSecond)
{
    ReportTemplate t = ReportTemplate::newDesign();
    // Renaming the first element "字段2" makes the count-based name for the next one collide, so the
    // time stamp is used instead.
    t.addElement(ElementKind::Text, 4, 0, 0, fixedTime).name = QStringLiteral("字段2");
    EXPECT_EQ(t.addElement(ElementKind::Text, 4, 0, 0, fixedTime).name, QStringLiteral("字段0309140507"));
    // Now 字段3 is free again by count; the next one after that collides with the stamp.
    EXPECT_EQ(t.addElement(ElementKind::Text, 4, 0, 0, fixedTime).name, QStringLiteral("字段3"));
    t.elements.last().name = QStringLiteral("字段4");
    // With names 字段2, the stamp and 字段4, the count gives 字段4, which is taken, and the stamp is
    // taken too, so "_2" is appended.
    EXPECT_EQ(t.addElement(ElementKind::Text, 4, 0, 0, fixedTime).name, QStringLiteral("字段0309140507_2"));
    // Other kinds have names of their own.
    EXPECT_EQ(t.addElement(ElementKind::Label, 4, 0, 0, fixedTime).name, QStringLiteral("标签1"));
    EXPECT_EQ(namesOf(t, ElementKind::Text).removeDuplicates(), 0);
}

TEST(TemplateModel, DeletingRenamesEveryKindByPosition)
{
    ReportTemplate t = ReportTemplate::newDesign();
    for (int i = 0; i < 3; ++i)
        t.addElement(ElementKind::Text, 4, i, 0, fixedTime);
    t.addElement(ElementKind::Stat, 5, 0, 0, fixedTime);
    // The remaining Text elements are renamed by position: the one dropped at left 1 becomes
    // "字段1"; the Stat element keeps its name.
    t.removeElement(t.indexesOfKind(ElementKind::Text).first());
    EXPECT_EQ(namesOf(t, ElementKind::Text), (QStringList{"字段1", "字段2"}));
    EXPECT_EQ(t.elements[t.indexesOfKind(ElementKind::Text)[0]].left, 1);
    EXPECT_EQ(namesOf(t, ElementKind::Stat), (QStringList{"统计1"}));
}

TEST(TemplateModel, DetailTableRefusalsLeaveTheTemplateUnchanged)
{
    ReportTemplate t = ReportTemplate::newDesign();
    t.addDetailTable();
    t.addDetailFooter(0);
    const ReportTemplate before = t;
    // The footer blocks the removal, and the template must still equal the copy made before.
    EXPECT_EQ(t.removeDetailTable(0), BandChange::HasFooter);
    EXPECT_EQ(t, before);
    t.addDetailHeader(0);
    // With both a header and a footer, HasHeader is reported, so the header is checked first.
    EXPECT_EQ(t.removeDetailTable(0), BandChange::HasHeader);
    // Index 5 names no detail table.
    EXPECT_EQ(t.removeDetailTable(5), BandChange::NotFound);
}

TEST(TemplateModel, ATenthBandOfAKindIsRefused)
{
    ReportTemplate t = ReportTemplate::newDesign();
    for (int i = 0; i < MaxBandsOfKind; ++i) {
        ASSERT_EQ(t.addDetailTable(), BandChange::Done);
        ASSERT_EQ(t.addGroupHeader(), BandChange::Done);
        ASSERT_EQ(t.addGroupFooter(), BandChange::Done);
        ASSERT_EQ(t.addDetailHeader(i), BandChange::Done);
    }
    // The last id, 49, is 41 + MaxBandsOfKind - 1, so each kind's ids stay within its own block of
    // ten.
    EXPECT_EQ(t.detailTables.last().id, 49);
    EXPECT_EQ(t.addDetailTable(), BandChange::TooMany);
    EXPECT_EQ(t.addGroupHeader(), BandChange::TooMany);
    EXPECT_EQ(t.addGroupFooter(), BandChange::TooMany);
    EXPECT_EQ(t.detailTables.size(), MaxBandsOfKind);
    // After the refusals, id 51 still belongs to the first group header.
    EXPECT_EQ(t.band(51)->kind, BandKind::GroupHeader);
}

// Removing a header renumbers the later headers, their elements and their tables.
TEST(TemplateModel, RemovingAHeaderRenumbersTheRest)
{
    ReportTemplate t = ReportTemplate::newDesign();
    t.addDetailTable();
    t.addDetailTable();
    t.addDetailHeader(1); // 71, table 2
    t.addDetailHeader(0); // 72, table 1
    t.addElement(ElementKind::Label, 72, 1, 1, fixedTime);
    // Header 71 goes; 72 becomes 71, the first table's headerNo becomes 0, the second table loses
    // its header, and the label on 72 moves to 71.
    ASSERT_EQ(t.removeDetailHeader(0), BandChange::Done);
    ASSERT_EQ(t.detailHeaders.size(), 1);
    EXPECT_EQ(t.detailHeaders[0].id, 71);
    EXPECT_EQ(t.detailTables[0].headerNo, 0);
    EXPECT_TRUE(t.detailTables[0].hasHeader);
    EXPECT_FALSE(t.detailTables[1].hasHeader);
    EXPECT_EQ(t.elements[0].bandId, 71);
}

TEST(TemplateModel, AFixedBandSwitchedOffLosesItsElements)
{
    ReportTemplate t = ReportTemplate::newDesign();
    t.addElement(ElementKind::Text, 3, 0, 0, fixedTime);
    t.addElement(ElementKind::Text, 4, 0, 0, fixedTime);
    // Switching off ColumnHeader removes the element on band 3; the one on band 4 survives and is
    // renamed by position to "字段1".
    t.setFixedBandPresent(BandKind::ColumnHeader, false);
    ASSERT_EQ(t.elements.size(), 1);
    EXPECT_EQ(t.elements[0].name, QStringLiteral("字段1"));
    t.setFixedBandPresent(BandKind::ColumnHeader, true);
    EXPECT_TRUE(t.fixedBand(BandKind::ColumnHeader).present);
    // Switching the band back on gives it a positive height again.
    EXPECT_GT(t.fixedBand(BandKind::ColumnHeader).height, 0);
}

TEST(TemplateModel, DetailWidthSharesTheContentAmongColumns)
{
    ReportTemplate t = ReportTemplate::newDesign();
    EXPECT_EQ(t.detailWidth(), 718);
    t.page.columns = 2;
    t.page.hInterval = 10;
    // (718 - 10) / 2 = 354 for each of the two columns.
    EXPECT_EQ(t.detailWidth(), 354);
    t.page.columns = 0;
    // A column count of 0 is treated as one column.
    EXPECT_EQ(t.detailWidth(), 718);
}
