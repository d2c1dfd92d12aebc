/*
 * Exercises the designer's drawing surface: the six default strips and their geometry, arming
 * tools and dropping elements, moving, resizing and hit-testing with the mouse, resizing strips
 * from captions and the splitter, and copy, cut, paste and delete. The points passed to drop,
 * clickBand and drag are relative to a band, and ruler()->toPanel maps them onto the ruler widget.
 * A tool places an element only when it is armed while a band is current, and one drop uses it up.
 * Paste works the same way, placing the copied element at the next click.
 */
#include "tests/reportdesigner/DesignerFixture.h"

#include "reportdesigner/template/TemplateFile.h"
#include "reportdesigner/template/TemplateLimits.h"

#include <QAction>
#include <limits>

using namespace kesto;
using namespace kesto::report;

// The design surface: strips, tools, the mouse model and the clipboard.
class TestDesignSurface : public QObject, private test::DesignerFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { startDesigner(); }
    void cleanup() { endDesigner(); }

    void startsWithSixStripsInTheirOrder()
    {
        // The title has no file or table part until a template is named.
        QCOMPARE(form_->windowTitle(), QStringLiteral("报表设计器"));
        QCOMPARE(form_->size(), QSize(799, 572));
        QCOMPARE(form_->stripOrder(), (QList<int>{1, 2, 3, 4, 5, 6}));
        QList<int> heights;
        QStringList captions;
        for (const TRulerPanel::Strip& s : ruler()->strips()) {
            heights.append(s.height);
            captions.append(bandCaption(*templ().band(s.bandId)));
        }
        // A strip is its band plus a 16 px caption, as the caption-drag test below shows.
        QCOMPARE(heights, (QList<int>{45, 75, 40, 40, 70, 50}));
        QCOMPARE(captions, (QStringList{"   页眉区", "   表头区", "   主表标题区", "   主表明细区", "   表尾区", "   页脚区"}));
        // The first caption starts at (31, 31) and is 718 px wide.
        QCOMPARE(ruler()->captionRect(1).topLeft(), QPoint(31, 31));
        QCOMPARE(ruler()->captionRect(1).width(), 718);
        // Every tool has its button with its hint.
        for (int code = 1; code <= ElementKindCount; ++code)
            QVERIFY2(form_->action(QStringLiteral("tool/") + kindHint(ElementKind(code))), qPrintable(kindHint(ElementKind(code))));
    }

    void aClickBeforeAnyTemplateOnlyPicksTheBand()
    {
        // No tool is armed, so the click only makes band 4 current.
        clickBand(4, {20, 10});
        QCOMPARE(form_->currentBand(), 4);
        QVERIFY(templ().elements.isEmpty());
        QCOMPARE(form_->selectedElement(), -1);
    }

    void aToolArmsOnlyWithACurrentBand()
    {
        // The tool is armed before any band is current, so the click only picks the band and
        // places nothing.
        form_->armTool(ElementKind::Text);
        clickBand(4, {20, 10});
        QVERIFY(templ().elements.isEmpty());
    }

    void aDroppedRectangleGetsItsBoxNameAndProperties()
    {
        // The first element dropped gets index 0.
        const int i = drop(ElementKind::Rect, 4, {50, 10});
        QCOMPARE(i, 0);
        const ReportElement& e = templ().elements[i];
        // A rectangle dropped at (50, 10) gets a default box reaching (135, 55), 85 by 45 px.
        QCOMPARE(e.box(), QRect(QPoint(50, 10), QPoint(135, 55)));
        // A name is the kind's word plus a counter that starts at 1.
        QCOMPARE(e.name, QStringLiteral("矩形1"));
        QCOMPARE(e.bandId, 4);
        QCOMPARE(panel()->value(QStringLiteral("名称")), QStringLiteral("矩形1"));
        // The panel's element chooser lists the new element.
        QCOMPARE(panel()->chooser()->count(), 1);
        // The tool is used up: the next click only selects.
        clickBand(4, {200, 20});
        QCOMPARE(templ().elements.size(), 1);
    }

    void dragMovesAndResizesUnlessLocked()
    {
        const int i = drop(ElementKind::Label, 4, {50, 5});
        // The label dropped at (50, 5) spans (50, 5)-(150, 21), so moving it by (10, 2) gives (60,
        // 7)-(160, 23).
        drag(4, {60, 10}, {70, 12}); // inside: move
        QCOMPARE(templ().elements[i].box(), QRect(QPoint(60, 7), QPoint(160, 23)));
        // Pressed at the right edge at mid height, the drag takes the right handle and only right
        // changes.
        drag(4, {160, 15}, {180, 15}); // right middle: wider
        QCOMPARE(templ().elements[i].right, 180);
        drag(4, {60, 15}, {40, 15}); // left middle to the left: within 5 px of the edge, ignored
        QCOMPARE(templ().elements[i].left, 60);

        // Locked is set on the model directly, and the drag that follows leaves left at 60.
        form_->templ().elements[i].locked = true;
        drag(4, {100, 15}, {120, 18});
        QCOMPARE(templ().elements[i].left, 60);
        // A locked element still shows the handle's cursor.
        QTest::mouseMove(ruler(), ruler()->toPanel(4, {180, 15}));
        QCOMPARE(ruler()->cursor().shape(), Qt::SizeHorCursor);
        QTest::mouseMove(ruler(), ruler()->toPanel(4, {100, 15}));
        QCOMPARE(ruler()->cursor().shape(), Qt::SizeAllCursor);
    }

    // A damaged template opens with its sizes in range and the user told which changed;
    // the strips stay laid out (a band 2^31 pixels high overflowed them).
    void damagedSizesAreClampedAndReported()
    {
        ReportTemplate t = ReportTemplate::newDesign();
        t.tableName = QStringLiteral("入库单");
        // Out-of-range values are written into the file: the largest int, a negative height and a
        // zero width.
        t.fixedBand(BandKind::Detail).height = std::numeric_limits<int>::max();
        t.fixedBand(BandKind::Title).height = -30;
        t.page.width = 0;
        const QString path = dataPath(QStringLiteral("damaged.prn"));
        writeTemplateFile(t, path);
        // Opening still succeeds despite the bad values.
        QVERIFY(form_->openTemplateFile(path));
        // Width 0 becomes 1, the detail height is cut to MaxPageLength and the negative height
        // becomes 0.
        QCOMPARE(templ().page.width, 1);
        QCOMPARE(templ().fixedBand(BandKind::Detail).height, MaxPageLength);
        QCOMPARE(templ().fixedBand(BandKind::Title).height, 0);
        // All three changes go into a single message, each quoted as its section and key with the
        // value found.
        QCOMPARE(messenger_.shown.size(), 1);
        const QString said = messenger_.lastText();
        for (const char* key : {"[PageSetup] PageWidth=0", "[TitleBand] TitleH=-30", "[DetailBand] DetailH=2147483647"})
            QVERIFY2(said.contains(QString::fromLatin1(key)), qPrintable(said));
        // The ruler's height stays within range and the footer strip still lies below the detail
        // strip.
        QVERIFY(ruler()->height() > MaxPageLength && ruler()->height() < 3 * MaxPageLength);
        QVERIFY(ruler()->toPanel(6, {0, 0}).y() > ruler()->toPanel(4, {0, 0}).y());
    }

    void hitTestingFindsHandlesInTheirOrder_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("handle");
        // Box (50, 10) - (150, 26): mid x 100, mid y 18.
        QTest::newRow("top middle") << QPoint(100, 10) << 1;
        QTest::newRow("top right") << QPoint(150, 10) << 2;
        // Handles also count a pixel or two outside the box: x 151, y 27, x 48 and y 9 still hit.
        QTest::newRow("right middle") << QPoint(151, 18) << 3;
        QTest::newRow("bottom right") << QPoint(150, 26) << 4;
        QTest::newRow("bottom middle") << QPoint(101, 27) << 5;
        QTest::newRow("bottom left") << QPoint(49, 26) << 6;
        QTest::newRow("left middle") << QPoint(48, 18) << 7;
        QTest::newRow("top left") << QPoint(50, 9) << 8;
        // Inside the box but on no handle gives 0; outside it gives -1.
        QTest::newRow("inside") << QPoint(70, 20) << 0;
        QTest::newRow("outside") << QPoint(170, 20) << -1;
    }
    void hitTestingFindsHandlesInTheirOrder()
    {
        QFETCH(QPoint, at);
        QFETCH(int, handle);
        drop(ElementKind::Text, 4, {50, 10});
        Handle h = Handle::None;
        const int index = form_->elementAt(4, at, &h);
        QCOMPARE(int(h), handle);
        // The index is -1 exactly when the point hits neither a handle nor the box.
        QCOMPARE(index, handle < 0 ? -1 : 0);
        QCOMPARE(form_->elementAt(3, at, nullptr), -1); // other bands are not searched
    }

    void captionDragResizesTheStripAboveDownToItsFloor()
    {
        const QPoint caption = ruler()->captionRect(2).center();
        // Dragging band 2's caption resizes strip 1 above it: 30 px down turns 45 into 75.
        QTest::mousePress(ruler(), Qt::LeftButton, {}, caption);
        QTest::mouseMove(ruler(), caption + QPoint(0, 30));
        QCOMPARE(ruler()->strips()[0].height, 75);
        // Moving 100 px up would go below the floor, so the height stops at MinStripHeight.
        QTest::mouseMove(ruler(), caption + QPoint(0, -100));
        QTest::mouseRelease(ruler(), Qt::LeftButton, {}, caption + QPoint(0, -100));
        QCOMPARE(ruler()->strips()[0].height, TRulerPanel::MinStripHeight);
        // The band keeps 16 px less than its strip, the caption's share.
        QCOMPARE(templ().band(1)->height, TRulerPanel::MinStripHeight - 16);
        // The strips below follow.
        QCOMPARE(ruler()->captionRect(2).top(), 31 + TRulerPanel::MinStripHeight);

        // The splitter below the last strip resizes that strip: 50 plus 20 gives 70.
        const QPoint splitter = ruler()->splitterRect().center();
        QTest::mousePress(ruler(), Qt::LeftButton, {}, splitter);
        QTest::mouseMove(ruler(), splitter + QPoint(0, 20));
        QTest::mouseRelease(ruler(), Qt::LeftButton, {}, splitter + QPoint(0, 20));
        QCOMPARE(ruler()->strips().last().height, 70);
    }

    void copyPasteCutAndDelete()
    {
        const int i = drop(ElementKind::SysData, 1, {10, 5});
        // The data type and right edge are set directly so the copy can be checked for both.
        form_->templ().elements[i].dataType = QStringLiteral("dtPageNumber");
        form_->templ().elements[i].right = 60;
        form_->copySelected();
        // Paste is armed like a tool and placed by the next click, here in band 6.
        form_->armPaste();
        clickBand(6, {200, 10});
        QCOMPARE(templ().elements.size(), 2);
        const ReportElement& pasted = templ().elements[1];
        QCOMPARE(pasted.bandId, 6);
        // The copy keeps its 50 by 16 size and is placed at the click point.
        QCOMPARE(pasted.box(), QRect(QPoint(200, 10), QPoint(250, 26)));
        QCOMPARE(pasted.dataType, QStringLiteral("dtPageNumber"));
        // The copy gets the next counter rather than its source's name.
        QCOMPARE(pasted.name, QStringLiteral("系统数据2"));

        drop(ElementKind::SysData, 4, {10, 5});
        form_->selectElement(0);
        // Cutting the first element leaves two in the template.
        form_->cutSelected();
        QCOMPARE(templ().elements.size(), 2);
        QCOMPARE(templ().elements[0].name, QStringLiteral("系统数据1"));
        QCOMPARE(templ().elements[1].name, QStringLiteral("系统数据2"));
        form_->armPaste();
        clickBand(4, {300, 1});
        QCOMPARE(templ().elements.size(), 3);
        // Delete removes the selected element and leaves nothing selected.
        form_->deleteSelected();
        QCOMPARE(templ().elements.size(), 2);
        QCOMPARE(form_->selectedElement(), -1);
    }

    void twoDropsInOneSecondGetDifferentNames()
    {
        const int first = drop(ElementKind::Text, 4, {10, 5});
        // Renaming the first to 字段2 makes the counted name of the second drop clash.
        form_->templ().elements[first].name = QStringLiteral("字段2");
        const int second = drop(ElementKind::Text, 4, {120, 5});
        const int third = drop(ElementKind::Text, 4, {240, 5});
        form_->templ().elements[third].name = QStringLiteral("字段4");
        const int fourth = drop(ElementKind::Text, 4, {360, 5});
        // On a clash the drop falls back to a time-based name.
        QCOMPARE(templ().elements[second].name, QStringLiteral("字段0309140507"));
        // The fourth clashes with 字段4 within the same second and so gets _2 added to that name.
        QCOMPARE(templ().elements[fourth].name, QStringLiteral("字段0309140507_2"));
    }

    void chooserAndFieldListSelectAndBind()
    {
        nextTable_ = {QStringLiteral("进销存管理"), QStringLiteral("入库单")};
        // newReport takes the master table from the scripted chooser and shows its name in the
        // title.
        form_->newReport();
        QCOMPARE(form_->windowTitle(), QStringLiteral("报表设计器\\入库单"));
        QVERIFY(panel()->fieldList()->count() > 0);
        drop(ElementKind::Text, 4, {10, 5});
        drop(ElementKind::Label, 3, {10, 5});
        panel()->chooser()->setCurrentIndex(0);
        // The chooser's activated signal is emitted directly, as a user's pick would emit it.
        Q_EMIT panel()->chooser()->activated(0);
        QCOMPARE(form_->selectedElement(), 0);
        const QList<QListWidgetItem*> items = panel()->fieldList()->findItems(QStringLiteral("单号"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        // Clicking a field binds the selected element: fieldName and text both become the field,
        // and the panel's field row shows it.
        Q_EMIT panel()->fieldList()->itemClicked(items.first());
        QCOMPARE(templ().elements[0].fieldName, QStringLiteral("单号"));
        QCOMPARE(templ().elements[0].text, QStringLiteral("单号"));
        QCOMPARE(panel()->value(QStringLiteral("关联字段")), QStringLiteral("单号"));
    }
};

QTEST_MAIN(TestDesignSurface)
#include "tst_designsurface.moc"
