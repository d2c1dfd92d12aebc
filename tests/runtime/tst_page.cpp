/*
 * Tests StandardPage, the single-record page that builds one label and one edit box per table
 * field from the program and data settings. One demo schema serves the whole case. makePage builds
 * a fresh page for a table and replaces page_, so only one page lives at a time. The recording
 * messenger is reinstalled and emptied before each test; its queued inputs answer the page's ask*
 * commands one by one, and its shown list is read for captions, prompts and error kinds. Later
 * tests cover the column count dialog and RecordWindow, which wraps a page with navigation and
 * write actions over a TableWindowModel.
 */
#include "controls/Messenger.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/db/Database.h"
#include "core/editing/FieldValues.h"
#include "core/grid/TableWindowModel.h"
#include "core/setup/DemoSystem.h"
#include "support/DemoDay.h"
#include "support/DemoSystemOnBackend.h"
#include "core/workspace/TableFields.h"
#include "runtime/editing/ColumnCountDialog.h"
#include "runtime/editing/DateBox.h"
#include "runtime/editing/RecordWindow.h"
#include "runtime/editing/StandardPage.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace kesto;

class TestPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void boxesFollowTypeAndStyle();
    void recordValuesAndChanges();
    void datesAreTypedIntoEmptyBoxesAndCleared();
    void absurdSettingsAreBoundedWhenThePageIsBuilt();
    void automaticLayoutAndSkip();
    void fixedColumns();
    void choiceListHeight_data();
    void choiceListHeight();
    void appearanceCommands_data();
    void appearanceCommands();
    void marginsMoveThePanelOnly();
    void columnCountCommand();
    void columnCountDialog();
    void enterMovesToTheNextBox();
    void colorsAreKept();
    void queryModeIsReadOnly();
    void viewersUnderTheBox();
    void recordWindow();
    void screenshot();

private:
    StandardPage* makePage(const QString& table, int height = 400);

    // Holds the demo's files for the whole test case.
    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
    QString schema_;
    RecordingMessenger messenger_;
    // Replaced by every makePage call and reset in cleanup.
    std::unique_ptr<StandardPage> page_;
};

// Runs once, so every test shares one schema; without a server the whole case is skipped.
void TestPage::initTestCase()
{
    QVERIFY(dir_.isValid());
    db_ = test::makeDemoOnBackend(dir_.path(), &schema_);
    if (!db_)
        QSKIP("no PostgreSQL server configured (KESTO_TEST_PG_HOST)");
}

void TestPage::cleanupTestCase()
{
    // The page goes before the schema it was built from is dropped.
    page_.reset();
    test::dropDemoSchema(db_.get(), schema_);
    db_.reset();
}

void TestPage::init()
{
    Messenger::install(&messenger_);
    // Emptied so that shown.last() and the queued inputs belong to the current test only.
    messenger_.shown.clear();
    messenger_.inputs.clear();
}

void TestPage::cleanup()
{
    page_.reset();
    Messenger::install(nullptr);
}

// Width 700 with a default height of 400. The height decides how many rows fit per column in the
// automatic layout.
StandardPage* TestPage::makePage(const QString& table, int height)
{
    page_ = std::make_unique<StandardPage>();
    page_->resize(700, height);
    page_->build(loadTableFields(*db_, Folders::programIni(), table).fields, DataSettings::read(Folders::dataIni()));
    return page_.get();
}

void TestPage::boxesFollowTypeAndStyle()
{
    StandardPage* p = makePage(QStringLiteral("员工"));
    // The employee table has 11 fields. Box and label indexes follow field order.
    QCOMPARE(p->fieldCount(), 11);
    QCOMPARE(p->label(1)->text(), QStringLiteral("姓名"));
    QVERIFY(p->label(1)->alignment() & Qt::AlignRight);
    QCOMPARE(p->label(1)->width(), 60);
    // Box 0 is a plain line edit; box 2 an editable combo with two items; box 4 a date box with a
    // calendar button; box 5 a date box; box 6 a time edit.
    QVERIFY(qobject_cast<QLineEdit*>(p->box(0)));
    auto* sex = qobject_cast<QComboBox*>(p->box(2));
    QVERIFY(sex);
    QVERIFY(sex->isEditable());
    QCOMPARE(sex->count(), 2);
    QCOMPARE(sex->itemText(1), QStringLiteral("女"));
    QVERIFY(qobject_cast<DateBox*>(p->box(4)) && qobject_cast<DateBox*>(p->box(4))->calendarButton());
    QVERIFY(qobject_cast<DateBox*>(p->box(5)));
    QVERIFY(qobject_cast<QTimeEdit*>(p->box(6)));
    for (int i : {8, 9, 10}) // picture, memo, file: shown by their viewers and buttons
        QVERIFY(qobject_cast<QLineEdit*>(p->box(i))->isReadOnly());
    // Of the read-only boxes, only field 10 gets a file button.
    QVERIFY(p->fileButton(10));
    QVERIFY(!p->fileButton(9));
    // Box width comes from the data folder's settings.
    QCOMPARE(p->box(0)->width(), DataSettings::read(Folders::dataIni()).editWidth);
}

void TestPage::recordValuesAndChanges()
{
    StandardPage* p = makePage(QStringLiteral("员工"));
    TableWindowModel model(*db_);
    model.setSource(QStringLiteral("员工"));
    // Shows the model's first stored row; showing a record leaves the page unmodified.
    p->showRecord(model.values(0));
    QVERIFY(!p->isModified());
    QCOMPARE(qobject_cast<QLineEdit*>(p->box(1))->text(), QStringLiteral("张伟"));
    QCOMPARE(qobject_cast<QComboBox*>(p->box(3))->currentText(), QStringLiteral("仓储部"));
    QCOMPARE(qobject_cast<DateBox*>(p->box(4))->text(), QStringLiteral("1985-03-12"));
    QCOMPARE(qobject_cast<DateBox*>(p->box(5))->text(), QStringLiteral("2010-07-01 09:00:00"));
    QCOMPARE(qobject_cast<QTimeEdit*>(p->box(6))->time(), QTime(8, 30));

    // The spy counts edits from both the typed name and the picked date, hence at least two.
    QSignalSpy edited(p, &StandardPage::edited);
    auto* name = qobject_cast<QLineEdit*>(p->box(1));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Lee"));
    qobject_cast<DateBox*>(p->box(4))->pickDate(QDate(2007, 9, 1));
    QVERIFY(edited.count() >= 2);
    // Only the two edited fields count as changed, with the date in ISO form.
    const QVariantMap changed = p->changedValues();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.value(QStringLiteral("姓名")).toString(), QStringLiteral("Lee"));
    QCOMPARE(changed.value(QStringLiteral("出生日期")).toString(), QStringLiteral("2007-09-01"));

    // An empty date shows blank and is no value.
    p->clearRecord();
    QVERIFY(!p->isModified());
    QCOMPARE(qobject_cast<DateBox*>(p->box(4))->text().trimmed(), QString());
    QVERIFY(p->value(4).isNull());
}

void TestPage::datesAreTypedIntoEmptyBoxesAndCleared()
{
    // A new record: every date box is empty. Typing must give the date typed; the
    // calendar opens on today, not in the year 100; an entered date can be emptied.
    StandardPage* p = makePage(QStringLiteral("员工"));
    // Clearing first makes every date box empty, as on a new record.
    p->clearRecord();
    struct Case {
        int field;
        const char* typed;
        const char* stored;
    };
    // Field 4 takes a date, field 5 a date with time; each typed text is stored unchanged.
    const Case cases[] = {{4, "1990-01-02", "1990-01-02"}, {5, "2015-03-16 09:00:00", "2015-03-16 09:00:00"}};
    for (const Case& c : cases) {
        auto* box = qobject_cast<DateBox*>(p->box(c.field));
        QVERIFY(box);
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QCOMPARE(p->value(c.field).toString(), QString::fromLatin1(c.stored));
        // The page value must also survive conversion to the form written to the database.
        QCOMPARE(FieldValues::storable(c.field == 4 ? FieldKind::Date : FieldKind::DateTime, p->value(c.field)).toString(),
                 QString::fromLatin1(c.stored));
        box->selectAll();
        // Select-all then Delete empties the box. The null value still counts as a change, since
        // it differs from the typed date.
        QTest::keyClick(box, Qt::Key_Delete);
        QVERIFY(p->value(c.field).isNull());
        QVERIFY(p->changedValues().contains(p->fields().names.at(c.field)));
        // An empty box opens the calendar on today (either side of a midnight passing).
        const QDate before = QDate::currentDate();
        QVERIFY(box->showCalendar());
        const QDate shown = box->calendar()->selectedDate();
        QVERIFY(shown == before || shown == QDate::currentDate());
        box->calendar()->hide();
    }
    // A picked day keeps the time typed.
    auto* hired = qobject_cast<DateBox*>(p->box(5));
    // Typed without zero padding. pickDate replaces only the day, so the value becomes "2016-01-02
    // 08:30:00".
    QTest::keyClicks(hired, QStringLiteral("2015-3-16 8:30"));
    hired->pickDate(QDate(2016, 1, 2));
    QCOMPARE(p->value(5).toString(), QStringLiteral("2016-01-02 08:30:00"));
}

void TestPage::automaticLayoutAndSkip()
{
    // Height 20 + 20 + 4 × 24 = 136. The pitch is label 60 + edit width + 10 + 10; with an edit
    // width of 100 that is 180.
    StandardPage* p = makePage(QStringLiteral("员工"), 20 + 20 + 4 * 24); // three rows below the panel's top
    const int pitch = 60 + p->settings().editWidth + 10 + 10;
    QCOMPARE(p->box(0)->y(), 0);
    // Three fields per column, so 11 fields take four columns and field 10 sits in the fourth,
    // three pitches to the right.
    QCOMPARE(p->box(3)->y(), 0); // the second column starts with the fourth field
    QCOMPARE(p->box(3)->x() - p->box(0)->x(), pitch);
    QCOMPARE(p->box(10)->x(), p->box(0)->x() + 3 * pitch);
    // The panel spans four pitches plus 50, and the same width is written back into the settings.
    QCOMPARE(p->panel()->width(), 4 * pitch + 50);
    QCOMPARE(p->settings().panelWidth, 4 * pitch + 50);

    // Too low for two rows: the page keeps its positions.
    const QRect before = p->box(3)->geometry();
    // Height 60 leaves room for fewer than two rows; relayout must keep the earlier positions.
    p->resize(700, 60);
    QCoreApplication::processEvents();
    p->layoutPage();
    QCOMPARE(p->box(3)->geometry(), before);
}

void TestPage::fixedColumns()
{
    StandardPage* p = makePage(QStringLiteral("入库单"));
    p->setFixedColumns(true); // FixColCount 2
    // Fields fill each column top to bottom: box 2 is still in the first column, and box 3 starts
    // the next one at the top.
    QCOMPARE(p->box(2)->x(), p->box(0)->x());
    QCOMPARE(p->box(3)->y(), 0);
    QVERIFY(p->box(3)->x() > p->box(0)->x());
}

void TestPage::choiceListHeight_data()
{
    QTest::addColumn<int>("choices");
    QTest::addColumn<int>("height");
    // 13 pixels per item plus 5 up to six items. From seven items on, the list stays 7 × 13 = 91
    // and scrolls. No items gives 5.
    QTest::newRow("three") << 3 << 3 * 13 + 5;
    QTest::newRow("six") << 6 << 6 * 13 + 5;
    QTest::newRow("seven scroll") << 7 << 7 * 13;
    QTest::newRow("ten scroll") << 10 << 7 * 13;
    QTest::newRow("none") << 0 << 5;
}

void TestPage::choiceListHeight()
{
    QFETCH(int, choices);
    QFETCH(int, height);
    StandardPage* p = makePage(QStringLiteral("客户"));
    // The provider returns the same items for any field index.
    p->setChoicesProvider([choices](int) {
        QStringList l;
        for (int i = 0; i < choices; ++i)
            l << QStringLiteral("项%1").arg(i);
        return l;
    });
    QVERIFY(p->listButton(2));
    p->listButton(2)->click();
    // Visible, unless the page itself was never shown.
    QVERIFY(p->choiceList()->isVisible() || !p->isVisible());
    QCOMPARE(p->choiceList()->height(), height);
    QCOMPARE(p->choiceList()->count(), choices);
    // The list is as wide as the box it drops from.
    QCOMPARE(p->choiceList()->width(), p->box(2)->width());
}

void TestPage::appearanceCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prompt");
    // Each command's input caption and prompt text.
    QTest::newRow("label width") << "labelWidth" << "输入标题栏宽度" << "标题栏宽度";
    QTest::newRow("edit width") << "editWidth" << "输入文本框宽度" << "文本框宽度";
    QTest::newRow("row interval") << "rowInterval" << "输入文本框行间距" << "文本框行间距";
    QTest::newRow("gap") << "labelEditInte" << "输入标题栏与文本框间距" << "标题栏与文本框间距";
    QTest::newRow("left") << "leftMargin" << "输入标题栏左边据" << "标题栏左边距";
    QTest::newRow("top") << "topMargin" << "输入标题栏上边距" << "标题栏上边距";
}

void TestPage::appearanceCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, prompt);
    StandardPage* p = makePage(QStringLiteral("员工"), 600);
    const auto ask = [&] {
        if (command == QLatin1String("labelWidth"))
            return p->askLabelWidth();
        if (command == QLatin1String("editWidth"))
            return p->askEditWidth();
        if (command == QLatin1String("rowInterval"))
            return p->askRowInterval();
        if (command == QLatin1String("labelEditInte"))
            return p->askLabelEditInte();
        if (command == QLatin1String("leftMargin"))
            return p->askLeftMargin();
        return p->askTopMargin();
    };
    const auto current = [&] {
        const DataSettings& s = p->settings();
        if (command == QLatin1String("labelWidth"))
            return s.labelWidth;
        if (command == QLatin1String("editWidth"))
            return s.editWidth;
        if (command == QLatin1String("rowInterval"))
            return s.rowInterval;
        if (command == QLatin1String("labelEditInte"))
            return s.labelEditInte;
        if (command == QLatin1String("leftMargin"))
            return s.leftMargin;
        return s.topMargin;
    };
    const int before = current();

    // Consumed one per ask call in this order: empty, not a number, two values out of range, then
    // 37.
    messenger_.inputs = {QString(), QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("99999999"),
                         QStringLiteral("37")};
    // The first ask shows the caption and prompt and, given empty input, changes nothing.
    QVERIFY(!ask()); // empty: nothing
    QCOMPARE(messenger_.shown.last().caption, caption);
    QCOMPARE(messenger_.shown.last().text, prompt);
    QVERIFY(!ask()); // not a number: reported, nothing changed
    QCOMPARE(messenger_.shown.last().kind, Messenger::Kind::Error);
    QCOMPARE(current(), before);
    // Out of range (-1 row interval divided by zero and ended the program): refused.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(!ask());
        QCOMPARE(messenger_.shown.last().kind, Messenger::Kind::Error);
        QVERIFY(messenger_.shown.last().text.startsWith(prompt + QStringLiteral("应在")));
        QCOMPARE(current(), before);
    }
    // 37 is accepted and applied to the widgets at once, as the checks below show.
    QVERIFY(ask());
    QCOMPARE(current(), 37);
    if (command == QLatin1String("labelWidth"))
        QCOMPARE(p->label(0)->width(), 37);
    if (command == QLatin1String("editWidth"))
        QCOMPARE(p->box(0)->width(), 37);
    if (command == QLatin1String("labelEditInte"))
        QCOMPARE(p->box(0)->x() - p->label(0)->x(), p->settings().labelWidth + 37);
    if (command == QLatin1String("rowInterval"))
        QCOMPARE(p->box(1)->y() - p->box(0)->y(), 37);
}

void TestPage::absurdSettingsAreBoundedWhenThePageIsBuilt()
{
    // A data folder whose sys.ini holds such values crashed every table opening.
    DataSettings bad = DataSettings::read(Folders::dataIni());
    // Negative, zero, very large negative and very large positive values, set on all five fields
    // at once.
    const int values[] = {-1, 0, -1000000, 2000000000};
    for (int v : values) {
        bad.rowInterval = v;
        bad.labelWidth = v;
        bad.editWidth = v;
        bad.leftMargin = v;
        bad.fixColCount = v;
        page_ = std::make_unique<StandardPage>();
        page_->resize(700, 400);
        page_->build(loadTableFields(*db_, Folders::programIni(), QStringLiteral("员工")).fields, bad);
        // Both fixed and automatic layout run on the bad settings before their bounds are checked.
        page_->setFixedColumns(true);
        page_->setFixedColumns(false);
        const DataSettings& s = page_->settings();
        QVERIFY(LayoutRanges::RowInterval.contains(s.rowInterval));
        QVERIFY(LayoutRanges::EditWidth.contains(s.editWidth));
        QVERIFY(LayoutRanges::Columns.contains(s.fixColCount));
        QVERIFY(LayoutRanges::Length.contains(s.leftMargin));
    }
    // A row interval of 0 is refused through the command as well.
    messenger_.inputs = {QStringLiteral("0")};
    QVERIFY(!page_->askRowInterval());
    // 1000 columns are refused, 3 accepted.
    QVERIFY(!page_->setColumns(1000, 10));
    QVERIFY(page_->setColumns(3, 10));
}

void TestPage::marginsMoveThePanelOnly()
{
    StandardPage* p = makePage(QStringLiteral("员工"), 600);
    const QRect box = p->box(4)->geometry();
    // Consumed in order: 55 by the left margin, 44 by the top margin.
    messenger_.inputs = {QStringLiteral("55"), QStringLiteral("44")};
    QVERIFY(p->askLeftMargin());
    QVERIFY(p->askTopMargin());
    QCOMPARE(p->panel()->pos(), QPoint(55, 44));
    // Only the panel moves; the box keeps its place inside it.
    QCOMPARE(p->box(4)->geometry(), box);
}

void TestPage::columnCountCommand()
{
    StandardPage* p = makePage(QStringLiteral("员工"), 600);
    const QRect box = p->box(6)->geometry();
    // One column is refused.
    QVERIFY(!p->setColumns(1, 10));
    QVERIFY(p->setColumns(3, 25));
    QCOMPARE(p->settings().fixColCount, 3);
    QCOMPARE(p->settings().colInterval, 25);
    // The new count takes effect only once fixed columns are switched on.
    QCOMPARE(p->box(6)->geometry(), box); // the single-table page keeps its automatic layout
    p->setFixedColumns(true);
    QCOMPARE(p->box(4)->y(), 0); // 11 fields in 3 columns of 4
}

void TestPage::columnCountDialog()
{
    // The dialog opens with 2 columns and an interval of 10.
    ColumnCountDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("设置整体列数"));
    QCOMPARE(d.columnsEdit()->text(), QStringLiteral("2"));
    QCOMPARE(d.intervalEdit()->text(), QStringLiteral("10"));
    d.columnsEdit()->setText(QStringLiteral("3"));
    d.intervalEdit()->setText(QStringLiteral("20"));
    d.okButton()->click();
    // OK with two numbers yields the pair.
    QCOMPARE(d.values(), std::make_optional(std::make_pair(3, 20)));
    d.intervalEdit()->setText(QStringLiteral("宽"));
    d.okButton()->click();
    // A non-numeric interval gives no value, even after OK.
    QVERIFY(!d.values());
    d.intervalEdit()->setText(QStringLiteral("20"));
    // Cancel gives no value, even with valid text.
    d.cancelButton()->click();
    QVERIFY(!d.values());
}

void TestPage::enterMovesToTheNextBox()
{
    StandardPage* p = makePage(QStringLiteral("客户"), 600);
    // Shown and exposed so that keyboard focus really moves.
    p->show();
    QVERIFY(QTest::qWaitForWindowExposed(p));
    p->activateWindow();
    p->box(0)->setFocus();
    QTest::keyClick(p->box(0), Qt::Key_Return);
    // Return moves focus to the next box. The move may arrive after the key event, hence the
    // polling compare.
    QTRY_COMPARE(p->currentBox(), 1);
    QVERIFY(p->box(1)->hasFocus());
    const int last = p->fieldCount() - 1;
    p->box(last)->setFocus();
    QTest::keyClick(p->box(last), Qt::Key_Return);
    // On the last box, Return leaves focus where it is.
    QVERIFY(p->box(last)->hasFocus());
}

void TestPage::colorsAreKept()
{
    StandardPage* p = makePage(QStringLiteral("客户"));
    p->setEditColor(QColor(255, 255, 0));
    p->setFormColor(QColor(0, 0, 128));
    p->setEdit3D(true);
    // Colors are kept as WinColor. Navy (0, 0, 128) is stored as the named value rather than as
    // raw RGB.
    QCOMPARE(p->settings().editColor, WinColor::fromQColor(QColor(255, 255, 0)));
    QCOMPARE(p->settings().formColor, WinColor{WinColor::Navy});
    QVERIFY(p->settings().edit3D);
    // Restores the named ButtonFace color.
    p->defaultFormColorCommand();
    QCOMPARE(p->settings().formColor, WinColor{WinColor::ButtonFace});
}

void TestPage::queryModeIsReadOnly()
{
    StandardPage* p = makePage(QStringLiteral("客户"));
    // Query mode makes the boxes read-only and hides the list buttons.
    p->setEntryMode(false);
    QVERIFY(qobject_cast<QLineEdit*>(p->box(1))->isReadOnly());
    QVERIFY(!p->listButton(2)->isVisibleTo(p));
    p->setEntryMode(true);
    QVERIFY(!qobject_cast<QLineEdit*>(p->box(1))->isReadOnly());
    // Box 5 of this table is a memo and stays read-only in entry mode too.
    QVERIFY(qobject_cast<QLineEdit*>(p->box(5))->isReadOnly()); // memo stays read only
}

void TestPage::viewersUnderTheBox()
{
    StandardPage* p = makePage(QStringLiteral("员工"), 600);
    p->show();
    QVERIFY(QTest::qWaitForWindowExposed(p));
    // One value per employee field, only the memo at index 9 filled.
    QVariantList values(11);
    values[9] = QStringLiteral("第一行\n第二行");
    p->showRecord(values);
    p->box(9)->setFocus();
    QTRY_VERIFY(p->memoViewer()->isVisible());
    QCOMPARE(p->memoViewer()->toPlainText(), QStringLiteral("第一行\n第二行"));
    // The box's place in page coordinates, since it sits inside the panel.
    const QRect box = p->box(9)->geometry().translated(p->panel()->pos());
    // The memo viewer starts 25 pixels in from the box's left edge and just below its bottom edge.
    QCOMPARE(p->memoViewer()->x(), box.x() + 25);
    QCOMPARE(p->memoViewer()->width(), box.width() - 25);
    QCOMPARE(p->memoViewer()->y(), box.bottom() + 1);
    // Focusing the picture box shows its viewer and hides the memo viewer.
    p->box(8)->setFocus();
    QTRY_VERIFY(p->pictureViewer()->isVisible());
    QVERIFY(!p->memoViewer()->isVisible());
    // Opens a separate window for the picture field.
    QWidget* w = p->openEnlarged(8);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("图像"));
    w->close();
}

void TestPage::recordWindow()
{
    TableWindowModel model(*db_);
    model.setSource(QStringLiteral("员工"));
    const TableFields fields = loadTableFields(*db_, Folders::programIni(), QStringLiteral("员工")).fields;
    // A window on model row 1 in entry mode; it shows that row's name and starts with row 1
    // current.
    RecordWindow w(*db_, QStringLiteral("员工"), fields, &model, 1, true);
    QCOMPARE(w.windowTitle(), QStringLiteral("员工"));
    QVERIFY(w.action(QStringLiteral(" 退出 ")));
    QVERIFY(w.action(QStringLiteral("写入")));
    QCOMPARE(w.page()->panel()->y(), RecordWindow::FirstRowTop);
    QCOMPARE(qobject_cast<QLineEdit*>(w.page()->box(1))->text(), QStringLiteral("李娜"));
    // The next-record action moves to row 2.
    w.action(QStringLiteral("下一个"))->trigger();
    QCOMPARE(w.currentRow(), 2);
    // In query mode the write action is absent.
    RecordWindow query(*db_, QStringLiteral("员工"), fields, &model, 0, false);
    QVERIFY(!query.action(QStringLiteral("写入")));
}

// Saves what the page looks like when KESTO_SCREENSHOT_DIR names a folder.
void TestPage::screenshot()
{
    // Without a folder to write into, the test is skipped.
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("KESTO_SCREENSHOT_DIR not set");
    StandardPage* p = makePage(QStringLiteral("员工"), 330);
    p->resize(760, 330);
    TableWindowModel model(*db_);
    model.setSource(QStringLiteral("员工"));
    p->showRecord(model.values(0));
    p->show();
    QVERIFY(QTest::qWaitForWindowExposed(p));
    // Entering the memo box shows its viewer in the picture.
    p->enterBox(9);
    // Delivers posted events so pending layout and show work is done before the grab.
    QCoreApplication::sendPostedEvents();
    QVERIFY(p->grab().save(out + QStringLiteral("/page-staff.png")));
    // Replacing page_ deletes the employee page before the customer page is built.
    StandardPage* c = makePage(QStringLiteral("客户"), 330);
    model.setSource(QStringLiteral("客户"));
    c->showRecord(model.values(1));
    c->show();
    QVERIFY(QTest::qWaitForWindowExposed(c));
    // Opens the choice list of field 2 so it appears in the picture.
    c->listButton(2)->click();
    QCoreApplication::sendPostedEvents();
    QVERIFY(c->grab().save(out + QStringLiteral("/page-customer.png")));

    // Height 150 gives four rows per column, so the 11 fields take three columns.
    StandardPage* low = makePage(QStringLiteral("员工"), 150); // four rows: three columns
    model.setSource(QStringLiteral("员工"));
    low->resize(800, 150);
    low->showRecord(model.values(1));
    low->show();
    QVERIFY(QTest::qWaitForWindowExposed(low));
    QVERIFY(low->grab().save(out + QStringLiteral("/page-staff-columns.png")));

    const TableFields fields = loadTableFields(*db_, Folders::programIni(), QStringLiteral("员工")).fields;
    // The record window on model row 2 in entry mode.
    RecordWindow w(*db_, QStringLiteral("员工"), fields, &model, 2, true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(out + QStringLiteral("/record-window.png")));
}

QTEST_MAIN(TestPage)
#include "tst_page.moc"
