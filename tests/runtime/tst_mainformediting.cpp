/*
 * Runs the main window's editing commands against the demo system that MainFormSession opens, with
 * init starting a session and cleanup ending it around each test. Each test drives the window as a
 * user would: it opens a table, enters the entry system, triggers menu and toolbar actions by
 * their path and types into page boxes. It then checks the editor's state, the page's values and
 * the rows the database holds. Replies to confirmations and prompts come from messenger_.answers
 * and messenger_.inputs, and messenger_.shown collects the messages that were raised.
 */
#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/setup/DemoSystem.h"
#include "core/setup/SystemSetup.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/editing/MemoWindow.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/RecordWindow.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "support/MainFormSession.h"

using namespace kesto;

// Inherits the session fixture as protected, so every test reaches form_, editing_, db_ and
// messenger_ directly.
class TestMainFormEditing : public QObject, protected test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, and does so once per data
    // row for the data-driven tests.
    void init();
    void cleanup();
    void pageFollowsTheOpenTable();
    void toolButtonsEditTheTable();
    void appearanceGoesIntoTheWindowSettings();
    // Each row added here runs the test of the same name once, with the row's value fetched by
    // QFETCH.
    void anEditIsWrittenIntoItsOwnRecord_data();
    void anEditIsWrittenIntoItsOwnRecord();
    void aNewRecordStaysOnThePageWhereverItLands_data();
    void aNewRecordStaysOnThePageWhereverItLands();
    void theEnlargedMemoStaysOpenWhileTyping();
    void firstAutomaticNumberOnlyForAnEmptyTable();
    void addInTheGridOnlyView();
    void screenshot();

private:
    // Looks an action up in the form's menus by its slash-separated path, such as tool/增加 or
    // 界面调整/标题栏/标题栏宽度.
    QAction* act(const char* path) { return form_->menus().action(QString::fromUtf8(path)); }
    // Reads the first value of the query as text, so even numeric columns such as 电话 are compared
    // as strings.
    QString stored(const QString& sql) { return db_->scalar(sql).toString(); }
    // Types into a page box as the user does.
    void type(int field, const QString& text)
    {
        // The cast yields null when the field's box is not a QLineEdit, and QVERIFY then fails the
        // test instead of typing into nothing.
        auto* box = qobject_cast<QLineEdit*>(editing_->page()->box(field));
        QVERIFY(box);
        // Selecting all first makes the typed keys replace the box's text rather than add to it.
        box->selectAll();
        // Sends one key event per character, so whatever the box does on a typed key runs as it
        // would for a user.
        QTest::keyClicks(box, text);
    }

};

void TestMainFormEditing::init()
{
    startSession();
}

void TestMainFormEditing::cleanup()
{
    endSession();
}

void TestMainFormEditing::pageFollowsTheOpenTable()
{
    // In a master-detail view the first tab holds the page above the related grids.
    QWidget* first = form_->pageControl()->widget(0);
    QVERIFY(first == editing_->page() || first->isAncestorOf(editing_->page()));
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterEntrySystem();
    // 客户 shows six fields, and the page starts on the first record, KH001; moveNext then brings
    // KH002 onto the same page.
    QCOMPARE(editing_->page()->fieldCount(), 6);
    QVERIFY(editing_->page()->entryMode());
    QCOMPARE(editing_->editor()->table(), QStringLiteral("客户"));
    QCOMPARE(editing_->page()->value(0).toString(), QStringLiteral("KH001"));
    form_->moveNext();
    QCOMPARE(editing_->page()->value(0).toString(), QStringLiteral("KH002"));
    // The query system keeps the same page but takes it out of entry mode.
    form_->enterQuerySystem();
    QVERIFY(!editing_->page()->entryMode());
}

void TestMainFormEditing::toolButtonsEditTheTable()
{
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterEntrySystem();
    // 增加 puts the editor into Append, and that enables 写入.
    act("tool/增加")->trigger();
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Append);
    QVERIFY(act("tool/写入")->isEnabled());
    editing_->page()->setValue(0, QStringLiteral("KH004"));
    editing_->page()->setValue(1, QStringLiteral("新客户"));
    // 写入 stores the page's values and returns the editor to Browse, which disables 写入 again.
    act("tool/写入")->trigger();
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Browse);
    QVERIFY(!act("tool/写入")->isEnabled());
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 名称 FROM 客户 WHERE 编号='KH004'")).toString(), QStringLiteral("新客户"));
    // The status text counts three seeded customers plus KH004, giving 4, and the new record is
    // current at zero-based row 3, the last one.
    QCOMPARE(form_->statusText(1), QStringLiteral("当前数据库记录总数为4个！   "));
    QCOMPARE(form_->currentRow(), 3);

    // The scripted Ok answers the delete confirmation, so 删除 goes through and the count falls back
    // to 3.
    messenger_.answers = {Messenger::Answer::Ok};
    act("tool/删除")->trigger();
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户")).toInt(), 3);
}

void TestMainFormEditing::appearanceGoesIntoTheWindowSettings()
{
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterEntrySystem();
    // The width prompt is answered with "88", and the value must reach both the first label's
    // width and the window settings' labelWidth.
    messenger_.inputs = {QStringLiteral("88")};
    act("界面调整/标题栏/标题栏宽度")->trigger();
    QCOMPARE(editing_->page()->label(0)->width(), 88);
    QCOMPARE(form_->settings().labelWidth, 88);
}

void TestMainFormEditing::anEditIsWrittenIntoItsOwnRecord_data()
{
    QTest::addColumn<bool>("modeSwitch");
    QTest::newRow("navigator click") << false;
    QTest::newRow("query system") << true;
}

void TestMainFormEditing::anEditIsWrittenIntoItsOwnRecord()
{
    // The grid's rows change under a record being edited: the typing went into the
    // record that then stood at its row number.
    QFETCH(bool, modeSwitch);
    form_->openTableItem(QStringLiteral("员工"));
    form_->enterEntrySystem();
    // In the query-system row the navigator filter is applied first and moveNext steps on, so the
    // page stands on E003 before the edit begins. In the other row it stays on E001.
    if (modeSwitch) {
        form_->filterByNavigator(QStringLiteral("性别"), QStringLiteral("女"));
        form_->moveNext();
    }
    const QString id = editing_->page()->value(0).toString();
    QCOMPARE(id, modeSwitch ? QStringLiteral("E003") : QStringLiteral("E001"));
    act("tool/修改")->trigger();
    type(1, QStringLiteral("NewName"));
    // While the typed name is still pending, the grid's rows change under it, either by leaving
    // the entry system or by filtering on 性别.
    if (modeSwitch)
        form_->enterQuerySystem();
    else
        form_->filterByNavigator(QStringLiteral("性别"), QStringLiteral("女"));
    // The name must land only in the record that was on the page (id). E002 must keep 李娜, and
    // exactly one row may carry NewName.
    QCOMPARE(stored(QStringLiteral("SELECT 姓名 FROM 员工 WHERE 工号='%1'").arg(id)), QStringLiteral("NewName"));
    QCOMPARE(stored(QStringLiteral("SELECT 姓名 FROM 员工 WHERE 工号='E002'")), QStringLiteral("李娜"));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 员工 WHERE 姓名='NewName'")).toInt(), 1);
}

void TestMainFormEditing::aNewRecordStaysOnThePageWhereverItLands_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::newRow("sorted by name") << false;
    QTest::newRow("left out by the navigator") << true;
}

void TestMainFormEditing::aNewRecordStaysOnThePageWhereverItLands()
{
    QFETCH(bool, filtered);
    // Storing 名称 as the OrderField for 客户 sorts the grid by name, so the new record's row follows
    // its name rather than its position of entry.
    Folders::dataIni().writeString(QStringLiteral("OrderField"), QStringLiteral("客户"), QStringLiteral("名称"));
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterEntrySystem();
    // With only 代理 shown, the new record picked as 零售 falls outside the grid's rows.
    if (filtered)
        form_->filterByNavigator(QStringLiteral("类型"), QStringLiteral("代理"));
    StandardPage* page = editing_->page();
    act("tool/增加")->trigger();
    type(0, QStringLiteral("KH009"));
    type(1, QStringLiteral("AAA"));
    // A multi-choice pick writes the record at once.
    page->showChoiceList(2);
    page->pickChoice(QStringLiteral("零售"));
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Browse);
    QCOMPARE(page->value(0).toString(), QStringLiteral("KH009"));
    // The grid's current record is checked only when unfiltered, because the filtered grid does
    // not hold the new row at all.
    if (!filtered)
        QCOMPARE(form_->currentRecord().value(QStringLiteral("编号")).toString(), QStringLiteral("KH009"));
    // What is typed next goes into the new record, not into a neighbour.
    type(3, QStringLiteral("999"));
    // The phone typed after the automatic write must be written to KH009 alone, with the 类型 picked
    // earlier still kept.
    act("tool/写入")->trigger();
    QCOMPARE(stored(QStringLiteral("SELECT 电话 FROM 客户 WHERE 编号='KH009'")), QStringLiteral("999"));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户 WHERE 电话='999'")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("SELECT 类型 FROM 客户 WHERE 编号='KH009'")), QStringLiteral("零售"));
    QCOMPARE(page->value(3).toString(), QStringLiteral("999"));
}

void TestMainFormEditing::theEnlargedMemoStaysOpenWhileTyping()
{
    form_->openTableItem(QStringLiteral("员工"));
    form_->enterEntrySystem();
    // Steps to the second employee, E002, whose 简历 is then checked in the database.
    form_->moveNext();
    const int memo = editing_->page()->fields().indexOf(QStringLiteral("简历"));
    // The QPointer becomes null if the window is deleted, so the later check also catches a memo
    // window that closed and destroyed itself.
    QPointer<MemoWindow> w = qobject_cast<MemoWindow*>(editing_->page()->openEnlarged(memo));
    QVERIFY(w);
    w->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->editor(), QStringLiteral("ab"));
    // QTRY_VERIFY keeps polling until the stored 简历 ends with the typed "ab", since the write need
    // not happen within the key events themselves.
    QTRY_VERIFY(stored(QStringLiteral("SELECT 简历 FROM 员工 WHERE 工号='E002'")).endsWith(QStringLiteral("ab")));
    QVERIFY(w && w->isVisible());
    // The memo's write leaves the editor in Browse rather than putting the record into Edit.
    QCOMPARE(editing_->editor()->state(), RecordEditor::State::Browse);
    w->close();
}

void TestMainFormEditing::firstAutomaticNumberOnlyForAnEmptyTable()
{
    // 入库单 numbers itself; a navigator filter that shows no row does not make the
    // table empty, so the first number (a duplicate) must not be proposed.
    form_->openTableItem(QStringLiteral("入库单"));
    form_->enterEntrySystem();
    form_->filterByNavigator(QStringLiteral("经手人"), QStringLiteral("王芳"));
    // The navigator filter leaves no visible row, although the table still holds records.
    QCOMPARE(form_->dataModel()->rowCount(), 0);
    // Clearing the collected messages leaves only those raised by 增加 to be checked.
    messenger_.shown.clear();
    act("tool/增加")->trigger();
    for (const auto& m : messenger_.shown)
        QVERIFY(!m.text.startsWith(QStringLiteral("必须设置好第一个自动编号")));
    const QString number = editing_->page()->value(0).toString();
    QVERIFY(!number.isEmpty());
    // A number ending in 000001 would be the table's first automatic number and so a duplicate.
    QVERIFY(!number.endsWith(QStringLiteral("000001")));
}

void TestMainFormEditing::addInTheGridOnlyView()
{
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterEntrySystem();
    // With the page hidden, 增加 opens a modal RecordWindow instead of editing on the page.
    form_->setPageVisible(false);
    bool entered = false;
    // A zero-delay single shot runs once the event loop turns inside the modal window's exec,
    // which is where trigger() blocks. The lambda therefore finds that window as the active modal
    // widget.
    QTimer::singleShot(0, this, [&] {
        auto* w = qobject_cast<RecordWindow*>(QApplication::activeModalWidget());
        QVERIFY(w);
        QCOMPARE(w->editor()->state(), RecordEditor::State::Append);
        w->page()->setValue(0, QStringLiteral("KH008"));
        w->page()->setValue(1, QStringLiteral("网格客户"));
        w->accept(); // closing writes it
        entered = true;
    });
    act("tool/增加")->trigger();
    // Shows the lambda actually ran before trigger() returned, since its QVERIFYs fail only inside
    // the lambda.
    QVERIFY(entered);
    QCOMPARE(stored(QStringLiteral("SELECT 名称 FROM 客户 WHERE 编号='KH008'")), QStringLiteral("网格客户"));
    QCOMPARE(form_->currentRecord().value(QStringLiteral("编号")).toString(), QStringLiteral("KH008"));

    // A new record nothing was typed into is dropped when a grid cell is written.
    RecordEditor* editor = editing_->editor();
    // Starts an empty appended record. Writing a grid cell then discards it, so the count stays at
    // 4 (three seeded rows plus KH008), no row has a null 编号, and row 0, KH001, gets the 电话 123.
    QVERIFY(editor->append());
    QVERIFY(editor->writeCell(0, 3, QStringLiteral("123")));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户")).toInt(), 4);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 客户 WHERE 编号 IS NULL")).toInt(), 0);
    QCOMPARE(stored(QStringLiteral("SELECT 电话 FROM 客户 WHERE 编号='KH001'")), QStringLiteral("123"));
}

// Saves the main window with the page when KESTO_SCREENSHOT_DIR names a folder.
void TestMainFormEditing::screenshot()
{
    // The test is skipped rather than failed when no folder is given.
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("KESTO_SCREENSHOT_DIR not set");
    form_->show();
    // Grabbing before the window is exposed could capture an unpainted window.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->openTableItem(QStringLiteral("员工"));
    form_->enterEntrySystem();
    // The short wait lets the layout and painting settle after the table opens.
    QTest::qWait(100);
    QVERIFY(form_->grab().save(out + QStringLiteral("/mainform-staff.png")));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainFormEditing)
#include "tst_mainformediting.moc"
