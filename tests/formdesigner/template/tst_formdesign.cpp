/*
 * Tests FormDesign, the editing model over one form template. It covers placing elements with each
 * kind's defaults, copy and paste with unique names, the check for unbound boxes before a save,
 * and hit testing, handle drags, locking, moving all and cutting. Each test builds a fresh
 * FormDesign and sets up cases by editing its screen() template directly. It then checks the
 * results through the design's queries.
 */
#include "formdesigner/template/FormDesign.h"

#include <gtest/gtest.h>

using namespace kesto;
using namespace kesto::form;

namespace {

// Turns the UTF-8 literals into QStrings so that the Chinese names and texts in the expectations
// compare correctly.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// One fixed time is passed to every place and paste, so any name built from the time is the same
// on every run.
const QDateTime Now(QDate(2026, 12, 13), QTime(4, 5, 6));

} // namespace

TEST(FormDesign, PlacedElementsTakeTheirKindsDefaults)
{
    // Expected size, name, text and autoSize for each kind; the image is the only kind placed with
    // an empty text.
    const struct {
        ElementKind kind;
        int width, height;
        const char* name;
        const char* text;
        bool autoSize;
    } cases[] = {
        {ElementKind::Edit, 121, 21, "编辑框1", "编辑框1", true},
        {ElementKind::Memo, 185, 89, "备注框1", "备注框1", false},
        {ElementKind::Label, 121, 21, "标签1", "标签1", false},
        {ElementKind::Image, 105, 105, "图象1", "", false},
    };
    for (const auto& c : cases) {
        FormDesign d;
        // The screen's table name is copied into an element only when its kind is bound, as the
        // tableName check below shows.
        d.screen().tableName = u("员工");
        const FormElement& e = d.place(c.kind, QPoint(10, 20), Now);
        // The rectangle is built from the stored edges, so this checks right = left + width. For
        // example, an edit box placed at 10,20 ends at 131,41.
        EXPECT_EQ(QRect(QPoint(e.left, e.top), QPoint(e.right, e.bottom)), QRect(QPoint(10, 20), QPoint(10 + c.width, 20 + c.height)));
        EXPECT_EQ(e.name, u(c.name));
        EXPECT_EQ(e.text, u(c.text));
        EXPECT_EQ(e.autoSize, c.autoSize);
        EXPECT_EQ(e.fontName, u("宋体"));
        EXPECT_EQ(e.color, WinColor{WinColor::White});
        EXPECT_EQ(e.tableName, isBound(c.kind) ? u("员工") : QString());
        // Placing an element also selects it, and the first element of its kind sits at index 0 of
        // that kind's list.
        EXPECT_EQ(d.selection(), (Selection{c.kind, 0}));
    }
}

TEST(FormDesign, PastingTwiceKeepsNamesUnique)
{
    FormDesign d;
    FormElement& first = d.place(ElementKind::Label, QPoint(0, 0), Now);
    // The copy differs from the label defaults in font size, alignment and width, so the paste can
    // show which values come from the clip.
    first.fontSize = 20;
    first.alignment = 1;
    first.right = 300;
    // copy takes the selected element, which is the label that place has just selected.
    ASSERT_TRUE(d.copy());
    // The list holds "标签1" and the paste would be the second: rename the first to
    // "标签2" so that the plain rule would repeat it.
    d.screen().list(ElementKind::Label)[0].name = u("标签2");
    const FormElement a = *d.paste(QPoint(50, 60), Now);
    const FormElement b = *d.paste(QPoint(70, 80), Now);
    // The second paste must also avoid the name that the first paste took.
    EXPECT_NE(a.name, b.name);
    EXPECT_NE(a.name, u("标签2"));
    // Width (right 300 minus left 0), font size and alignment come from the clip, but the text is
    // reset to the new name.
    EXPECT_EQ(a.width(), 300);
    EXPECT_EQ(a.fontSize, 20);
    EXPECT_EQ(a.alignment, 1);
    EXPECT_EQ(a.text, a.name);
    // The original label plus the two pastes.
    EXPECT_EQ(d.screen().list(ElementKind::Label).size(), 3);
}

TEST(FormDesign, SaveIsRefusedForTheFirstUnboundBoxInOrder)
{
    FormDesign d;
    d.place(ElementKind::Image, QPoint(), Now);
    d.place(ElementKind::Memo, QPoint(), Now);
    d.place(ElementKind::Label, QPoint(), Now); // labels need no field
    // The image was placed first, yet the memo is reported, so the check goes by kind order and
    // not by placement order.
    EXPECT_EQ(d.unboundProblem(), u("备注框1多行编辑框没有绑定字段"));
    d.place(ElementKind::Edit, QPoint(), Now);
    // Adding an edit box moves the report to it, so edit boxes are checked before memos.
    EXPECT_EQ(d.unboundProblem(), u("编辑框1编辑框没有绑定字段"));
    d.screen().list(ElementKind::Edit)[0].fieldName = u("姓名");
    d.screen().list(ElementKind::Memo)[0].fieldName = u("简历");
    EXPECT_EQ(d.unboundProblem(), u("图象1图象框没有绑定字段"));
    d.screen().list(ElementKind::Image)[0].fieldName = u("照片");
    // An empty result means nothing blocks the save.
    EXPECT_TRUE(d.unboundProblem().isEmpty());
}

TEST(FormDesign, DraggingLockingAndMovingEverything)
{
    FormDesign d;
    d.place(ElementKind::Memo, QPoint(10, 10), Now); // 10,10 - 195,99
    // Hit test: the inside, then a handle of the selected element.
    d.select({});
    EXPECT_EQ(d.hitTest(QPoint(50, 50)), (Selection{ElementKind::Memo, 0}));
    d.select(d.hitTest(QPoint(50, 50)));
    // The bottom-right handle is found on the exact corner point.
    EXPECT_EQ(d.handleAt(QPoint(195, 99)), Handle::BottomRight);

    // Past the opposite edge: inside out, stored as it is; onto negative coordinates.
    d.applyDrag(*d.dragged(Handle::RightMiddle, QPoint(-200, 0)), 20);
    // The right edge moves from 195 by -200 to -5, which is left of the left edge at 10; the
    // rectangle is not normalized.
    EXPECT_EQ(d.selected()->right, -5);
    d.applyDrag(*d.dragged(Handle::Inside, QPoint(-30, -40)), 20);
    // An inside drag moves the whole element, so top goes from 10 by -40 to -30.
    EXPECT_EQ(d.selected()->top, -30);

    // An auto-height edit box snaps back to one line.
    FormElement& edit = d.place(ElementKind::Edit, QPoint(0, 200), Now);
    ASSERT_TRUE(edit.autoSize);
    d.applyDrag(*d.dragged(Handle::BottomMiddle, QPoint(0, 50)), 18);
    // The bottom is dragged 50 down, but the auto-size edit box takes the height given as
    // applyDrag's second argument: 200 + 18 = 218.
    EXPECT_EQ(d.selected()->bottom, 218);

    // Locked elements do not drag, but everything moves together.
    d.setAllLocked(true);
    // dragged gives an empty result for a locked element.
    EXPECT_FALSE(d.dragged(Handle::Inside, QPoint(5, 5)));
    // moveAll ignores locks: the edit box goes from 200 to 207 and the memo from -30 to -23.
    d.moveAll(0, 7);
    EXPECT_EQ(d.screen().list(ElementKind::Edit)[0].top, 207);
    EXPECT_EQ(d.screen().list(ElementKind::Memo)[0].top, -23);
    d.setAllLocked(false);
    EXPECT_TRUE(d.dragged(Handle::Inside, QPoint(5, 5)));

    // The selection is still the edit box placed last, so cut empties the edit list and leaves the
    // element in the clip.
    EXPECT_TRUE(d.cut());
    EXPECT_EQ(d.screen().list(ElementKind::Edit).size(), 0);
    EXPECT_TRUE(d.hasClip());
}
