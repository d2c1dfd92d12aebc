/*
 * Drives the report designer through its property panel, menu actions and band commands, then
 * checks the template model, the strip order and the messages shown after each step. Each test
 * gets a fresh designer from init and loses it in cleanup, and reads state back through the
 * fixture's form_, panel(), templ() and messenger_. Choosers are scripted by setting nextTable_
 * and nextFile_ before the call that asks, and tableAsks_ and fileAsks_ record each ask. Lengths
 * enter the panel as centimetre text but are kept in the model as whole pixels, so several checks
 * follow one value through both forms.
 */
#include "tests/reportdesigner/DesignerFixture.h"

#include "reportdesigner/template/DemoReport.h"
#include "reportdesigner/template/TemplateFile.h"

#include <QAction>
#include <QFile>
#include <QToolButton>

using namespace kesto;
using namespace kesto::report;

// The property panel and the designer's file and band commands.
class TestDesignerCommands : public QObject, private test::DesignerFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { startDesigner(); }
    void cleanup() { endDesigner(); }

    void pageShowsItsLengthsInCentimetres()
    {
        form_->showPageSettings();
        // The page's width, height and four margins appear as centimetres with two decimals; 1.01
        // is also what an element 38 px from its band's left edge shows below.
        QCOMPARE(panel()->value(QStringLiteral("宽度")), QStringLiteral("21.01"));
        QCOMPARE(panel()->value(QStringLiteral("高度")), QStringLiteral("29.71"));
        for (const char* margin : {"左边距", "右边距", "上边距", "下边距"})
            QCOMPARE(panel()->value(QString::fromUtf8(margin)), QStringLiteral("1.01"));
        QCOMPARE(panel()->grid()->horizontalHeaderItem(0)->text(), QStringLiteral("属性名"));
    }

    void centimetresConvertBothWays()
    {
        // Every pixel count from 0 to 2000 must come back unchanged from centimetre text, so the
        // rounding in the two directions has to agree.
        for (int px = 0; px <= 2000; ++px)
            QCOMPARE(pixelsFromCentimetres(centimetres(px)), std::optional<int>(px));
        // Text that is not a number gives no value at all rather than zero, and 2.5 cm gives 94
        // px.
        QCOMPARE(pixelsFromCentimetres(QStringLiteral("abc")), std::nullopt);
        QCOMPARE(pixelsFromCentimetres(QStringLiteral("2.5")), std::optional<int>(94));
    }

    void widthOfAFieldBoxCountsFromItsLeftEdge()
    {
        // Dropped at x 38, the text box's left edge reads 1.01 cm on the panel.
        const int i = drop(ElementKind::Text, 4, {38, 2});
        QCOMPARE(panel()->value(QStringLiteral("左边距")), QStringLiteral("1.01"));
        // Width counts from the left edge: 2.5 cm is 94 px, so the right edge becomes 38 + 94 =
        // 132.
        panel()->edit(QStringLiteral("宽度"), QStringLiteral("2.5"));
        QCOMPARE(templ().elements[i].right, 132);
        // Shown again, 94 px reads 2.49 rather than the 2.5 typed, so the row is refilled from the
        // stored pixels; QTRY_COMPARE keeps the event loop running until the refreshed text
        // appears.
        QTRY_COMPARE(panel()->value(QStringLiteral("宽度")), QStringLiteral("2.49"));
    }

    void badValuesLeaveTheModelAsItWas_data()
    {
        // Each row pairs a panel row with a value the panel must turn down: not a number, zero,
        // negative, empty, a colour out of range or an alignment name it does not know.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("value");
        QTest::newRow("width not a number") << QStringLiteral("宽度") << QStringLiteral("abc");
        QTest::newRow("width zero") << QStringLiteral("宽度") << QStringLiteral("0");
        QTest::newRow("height negative") << QStringLiteral("高度") << QStringLiteral("-1");
        QTest::newRow("left empty") << QStringLiteral("左边距") << QString();
        QTest::newRow("colour not a number") << QStringLiteral("字体颜色") << QStringLiteral("red");
        QTest::newRow("colour too large") << QStringLiteral("字体颜色") << QStringLiteral("99999999");
        QTest::newRow("alignment unknown") << QStringLiteral("水平对齐") << QStringLiteral("斜对齐");
    }
    void badValuesLeaveTheModelAsItWas()
    {
        QFETCH(QString, row);
        QFETCH(QString, value);
        // A label is dropped first so the element's rows, colour and alignment among them, are on
        // the panel.
        drop(ElementKind::Label, 4, {10, 2});
        // The whole template is copied so the comparison catches a change to any field, not only
        // the one edited.
        const ReportTemplate before = templ();
        panel()->edit(row, value);
        QCOMPARE(templ(), before);
        // A refused value is dropped quietly, without any message box.
        QVERIFY(messenger_.shown.isEmpty());
    }

    void detailBandColumnsShareTheWidth()
    {
        form_->showBandSettings(4);
        // Spacing is set before the column count, so the column width computed for two columns
        // already allows for it.
        panel()->edit(QStringLiteral("列间距"), QStringLiteral("10"));
        QTRY_COMPARE(panel()->value(QStringLiteral("列间距")), QStringLiteral("10"));
        panel()->edit(QStringLiteral("列数"), QStringLiteral("2"));
        // Two columns with 10 px between them give each column 354 px, which the band's width row
        // shows as 9.37 cm.
        QCOMPARE(templ().detailWidth(), 354);
        QTRY_COMPARE(panel()->value(QStringLiteral("宽度")), QStringLiteral("9.37"));
        // A column count that is not a number is turned down and the model keeps 2.
        panel()->edit(QStringLiteral("列数"), QStringLiteral("x"));
        QCOMPARE(templ().page.columns, 2);
    }

    void pageSwitchesAFixedBandOffAndOnAgain()
    {
        drop(ElementKind::Text, 4, {10, 2});
        form_->showPageSettings();
        // Turning the main detail band off removes strip 4 and the text element dropped in it.
        panel()->edit(QStringLiteral("包含主表明细"), QStringLiteral("否"));
        QCOMPARE(form_->stripOrder(), (QList<int>{1, 2, 3, 5, 6}));
        QVERIFY(templ().elements.isEmpty());
        QTRY_COMPARE(panel()->value(QStringLiteral("包含主表明细")), QStringLiteral("否"));
        panel()->edit(QStringLiteral("包含主表明细"), QStringLiteral("是"));
        // Turning it back on puts strip 4 back between 3 and 5.
        QCOMPARE(form_->stripOrder(), (QList<int>{1, 2, 3, 4, 5, 6}));
        // "页脚设置" on an absent band does nothing.
        panel()->edit(QStringLiteral("包含页脚"), QStringLiteral("否"));
        form_->showPageSettings();
        form_->action(QStringLiteral("设置/页脚设置"))->trigger();
        QCOMPARE(form_->subject(), Subject::page());
    }

    void detailTablesStackAboveTheSummary()
    {
        // Each added detail table takes the next id from 41 and is placed after the main detail
        // band and before band 5.
        form_->action(QStringLiteral("增加区域/从表明细"))->trigger();
        form_->action(QStringLiteral("增加区域/从表明细"))->trigger();
        QCOMPARE(form_->stripOrder(), (QList<int>{1, 2, 3, 4, 41, 42, 5, 6}));
        // Captions start with three spaces and end with the table's number.
        QCOMPARE(bandCaption(*templ().band(42)), QStringLiteral("   从表明细2"));
        // The newest table becomes the current band, while the panel's subject is {41, 1}.
        QCOMPARE(form_->currentBand(), 42);
        QCOMPARE(form_->subject(), (Subject{41, 1}));
        // A footer for the second table goes directly under it.
        panel()->edit(QStringLiteral("从表表尾"), QStringLiteral("有"));
        // The second table's footer takes id 91 and its caption still numbers it 2.
        QCOMPARE(form_->stripOrder(), (QList<int>{1, 2, 3, 4, 41, 42, 91, 5, 6}));
        QCOMPARE(bandCaption(*templ().band(91)), QStringLiteral("   从表表尾2"));
        // Group bands: headers under the column header, footers above the summary.
        form_->addGroupHeader();
        form_->addGroupFooter();
        // The group header takes id 51 and sits between 3 and 4; the group footer takes 61 and
        // follows the last detail footer, before 5.
        QCOMPARE(form_->stripOrder(), (QList<int>{1, 2, 3, 51, 4, 41, 42, 91, 61, 5, 6}));
    }

    void detailTableRefusalsAndRenumbering()
    {
        // Three tables take ids 41, 42 and 43.
        form_->addDetailTable();
        form_->addDetailTable();
        form_->addDetailTable();
        form_->showBandSettings(42);
        panel()->edit(QStringLiteral("从表表尾"), QStringLiteral("有"));
        // Removing a table that still has its footer is turned down with a warning, the table
        // count stays 3 and the row flips back to present.
        panel()->edit(QStringLiteral("有无"), QStringLiteral("无"));
        QCOMPARE(messenger_.lastText(), QStringLiteral("先删除其所属的从表表尾，才能删除从表明细！  "));
        QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告   "));
        QCOMPARE(templ().detailTables.size(), 3);
        QTRY_COMPARE(panel()->value(QStringLiteral("有无")), QStringLiteral("有"));
        // The footer cannot be removed from its table's row either; the message points to the
        // footer band itself.
        panel()->edit(QStringLiteral("从表表尾"), QStringLiteral("无"));
        QCOMPARE(messenger_.lastText(), QStringLiteral("在其所属的从表表尾中删除从表表尾！  "));

        // Deleting the first table moves the others, their footer and their elements.
        drop(ElementKind::Text, 42, {5, 2});
        // One element goes into the second table and one into its footer, so both can be followed
        // through the renumbering.
        drop(ElementKind::Stat, 91, {5, 2});
        form_->showBandSettings(41);
        panel()->edit(QStringLiteral("有无"), QStringLiteral("无"));
        QCOMPARE(templ().detailTables.size(), 2);
        // Once table 41 is gone, the old 42 becomes 41 with its footer 91 right under it, and the
        // old 43 becomes 42.
        QCOMPARE(form_->stripOrder(), (QList<int>{1, 2, 3, 4, 41, 91, 42, 5, 6}));
        QCOMPARE(templ().elements[0].bandId, 41);
        // The footer's tableNo becomes 0, the new first table.
        QCOMPARE(templ().detailFooters[0].tableNo, 0);

        // The renumbered design is saved after newReport and read back for design; the two
        // elements keep bands 41 and 91.
        nextTable_ = {QStringLiteral("进销存管理"), QStringLiteral("入库单")};
        form_->newReport();
        nextFile_ = dataPath(QStringLiteral("从表.prn"));
        form_->save();
        const ReportTemplate back = readTemplateFile(nextFile_, ReadPurpose::Design);
        QCOMPARE(back.elements.size(), 2);
        QCOMPARE(back.elements[0].bandId, 41);
        QCOMPARE(back.elements[1].bandId, 91);
    }

    void savingAsksForAFileOnlyTheFirstTime()
    {
        nextFile_ = dataPath(QStringLiteral("入库单.prn"));
        form_->save(); // no master table: the picker, nothing written
        QCOMPARE(tableAsks_, 1);
        QVERIFY(fileAsks_.isEmpty());
        QVERIFY(!QFile::exists(nextFile_));

        // With a master table supplied, this save stops once the table is chosen: the picker is
        // asked a second time and still no file is written.
        nextTable_ = {QStringLiteral("进销存管理"), QStringLiteral("入库单")};
        form_->save();
        QCOMPARE(tableAsks_, 2);
        QVERIFY(!QFile::exists(nextFile_));
        // Now the file chooser is asked once, with true, and the file is written.
        form_->save();
        QCOMPARE(fileAsks_, (QList<bool>{true}));
        QVERIFY(QFile::exists(nextFile_));
        // The title joins the designer's name and the path with a backslash.
        QCOMPARE(form_->windowTitle(), QStringLiteral("报表设计器\\") + nextFile_);
        // The data ini records the bare file name, without folder, in the section named after the
        // table plus Report, keyed by the table name.
        QCOMPARE(Folders::dataIni().readString(QStringLiteral("入库单Report"), QStringLiteral("入库单")),
                 QStringLiteral("入库单.prn"));
        // Once the template has a path, saving writes to it without asking.
        form_->save();
        QCOMPARE(fileAsks_.size(), 1);

        // Cancelled: nothing changes.
        nextFile_.clear();
        // A cancelled save-as keeps the earlier path.
        form_->saveAs();
        QCOMPARE(form_->filePath(), dataPath(QStringLiteral("入库单.prn")));
    }

    void openingStacksOnlyThePresentBands()
    {
        ReportTemplate t = ReportTemplate::newDesign();
        t.tableName = QStringLiteral("入库单");
        // The main detail band is off, so the two detail tables stack straight under band 3.
        t.setFixedBandPresent(BandKind::Detail, false);
        t.addDetailTable();
        t.addDetailTable();
        // A detail header, id 71, is added for the first table and given a label, so the file
        // holds an element in it.
        t.addDetailHeader(1);
        t.addElement(ElementKind::Label, 71, 1, 1, {});
        const QString path = dataPath(QStringLiteral("open.prn"));
        writeTemplateFile(t, path);
        nextFile_ = path;
        form_->openTemplate();
        // Band 4 is left out, and header 71 sits between its table 41 and the next table 42.
        QCOMPARE(form_->stripOrder(), (QList<int>{1, 2, 3, 41, 71, 42, 5, 6}));
        // The first table's caption starts one pixel below band 3's image, leaving no gap where
        // band 4 would be.
        QCOMPARE(ruler()->captionRect(41).top(), ruler()->imageRect(3).bottom() + 1);
        QVERIFY(form_->templateOpen());
        QCOMPARE(form_->windowTitle(), QStringLiteral("报表设计器\\") + path);
        // Opening also loads the master table's fields into the field list.
        QVERIFY(panel()->fieldList()->count() > 0);
        // Saved unchanged, the same bytes.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Saving an opened template with no changes must reproduce the file byte for byte.
        form_->save();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void theHiddenPanelComesBack()
    {
        // The panel's own close button hides it, and the View menu action shows it again.
        panel()->findChild<QToolButton*>(QStringLiteral("CloseButton"))->click();
        QVERIFY(!panel()->isVisible());
        form_->action(QStringLiteral("视图/属性栏"))->trigger();
        QVERIFY(panel()->isVisible());
    }

    // Saves the designer with every element kind when KESTO_SCREENSHOT_DIR names a folder.
    void screenshot()
    {
        const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
        // Without the variable the test is skipped, so ordinary runs write no images.
        if (out.isEmpty())
            QSKIP("KESTO_SCREENSHOT_DIR not set");
        nextTable_ = {QStringLiteral("进销存管理"), QStringLiteral("入库单")};
        form_->newReport();
        drop(ElementKind::Label, 2, {250, 10});
        // The title label's text, font size and box are set on the model directly, not through the
        // panel.
        form_->templ().elements.last().text = QStringLiteral("入库单");
        form_->templ().elements.last().font.size = 16;
        form_->templ().elements.last().right = 400;
        form_->templ().elements.last().bottom = 40;
        drop(ElementKind::SysData, 1, {560, 5});
        drop(ElementKind::Text, 4, {10, 4});
        drop(ElementKind::PMemo, 2, {420, 5});
        drop(ElementKind::Stat, 5, {500, 10});
        drop(ElementKind::HLine, 3, {0, 20});
        drop(ElementKind::VLine, 5, {5, 0});
        drop(ElementKind::BLine, 5, {20, 10});
        drop(ElementKind::Rect, 5, {80, 5});
        drop(ElementKind::Ellipse, 5, {200, 5});
        drop(ElementKind::Pic, 2, {10, 2});
        form_->templ().fixedBand(BandKind::Detail).bottomFrame = true;
        form_->selectElement(2);
        // The short wait lets pending paints finish before the window is grabbed.
        QTest::qWait(100);
        QVERIFY(form_->grab().save(out + QStringLiteral("/report-designer.png")));

        // The demo report is written to the data folder and then opened by its path for a second
        // image.
        writeDemoReport(Folders::dataFolder());
        QVERIFY(form_->openTemplateFile(dataPath(QStringLiteral("入库单.prn"))));
        QTest::qWait(100);
        QVERIFY(form_->grab().save(out + QStringLiteral("/report-designer-demo.png")));
    }
};

QTEST_MAIN(TestDesignerCommands)
#include "tst_designercommands.moc"
