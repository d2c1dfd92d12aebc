/*
 * These tests check that changes written through a second connection reach the open main window
 * through its LiveGrids change watch. Each test opens an entry page, then uses QTRY to wait until
 * the watch lists the table, and only then writes with other_. It then waits again, with QTRY, for
 * the model, the current record, the page and the notice line to settle. Rows the window itself
 * posts, or rows being typed, are handled apart: an edit in progress holds back the reload and
 * shows the changedWhileTyping notice. cleanup drops the schema that init created on the backend.
 */
#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/db/ChangeWatch.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/editing/LiveGrids.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/relations/LevelGrid.h"
#include "runtime/relations/PendingRowModel.h"
#include "runtime/relations/RelationView.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QTableView>
#include <QTemporaryDir>

#include "support/DemoSystemOnBackend.h"

using namespace kesto;

// Another user's changes reach the open view without a user action: the main window
// runs on the demo system and a second connection writes as the other user would.
// Runs on the backend KESTO_TEST_BACKEND names.
class TestLiveGrids : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void anotherUsersRowsAppearAndTheCurrentRecordStays();
    void aDeletedCurrentRecordGivesWayToItsNeighbour();
    void typingIsNeverReplaced();
    void levelGridsFollowTooButKeepANewLine();
    void ownWritesLeaveNoNotice();
    void screenshot();

private:
    // Looks up a menu action by its path, such as "tool/增加".
    QAction* act(const char* path) { return form_->menus().action(QString::fromUtf8(path)); }
    void openEntry(const char* caption)
    {
        // Opens the named table from the main window's table list, then switches the window to its
        // entry page.
        form_->openTableItem(QString::fromUtf8(caption));
        form_->enterEntrySystem();
    }
    TableWindowModel* model() { return form_->dataModel(); }
    // The record is identified by 单号, which stays the same across reloads even when its row
    // position changes.
    QString currentNumber() { return form_->currentRecord().value(QStringLiteral("单号")).toString(); }
    void otherExec(const QString& sql) { other_->exec(sql); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Database> other_;
    // Filled in by makeDemoOnBackend and passed to dropDemoSchema in cleanup.
    QString schema_;
    RecordingMessenger messenger_;
    std::unique_ptr<TMainForm> form_;
    MainFormEditing* editing_ = nullptr;
};

void TestLiveGrids::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    db_ = test::makeDemoOnBackend(dir_->path(), &schema_);
    // makeDemoOnBackend returns null when no backend is configured, and the test is then skipped.
    if (!db_)
        QSKIP("no PostgreSQL server configured (KESTO_TEST_PG_HOST)");
    // A separate connection with the same settings, so its writes come from outside the window's
    // own connection.
    other_ = Database::open(db_->settings());
    messenger_ = RecordingMessenger();
    Messenger::install(&messenger_);
    // Logs on as admin with every right, so every menu action the tests trigger is available.
    CurrentUser::instance() = CurrentUser{QStringLiteral("admin"), UserRights::all(), true};
    form_ = std::make_unique<TMainForm>(*db_);
    editing_ = new MainFormEditing(*form_);
    form_->startUp();
}

void TestLiveGrids::cleanup()
{
    // The window goes first, then the second connection, and the demo schema is dropped while db_
    // is still open.
    form_.reset();
    other_.reset();
    test::dropDemoSchema(db_.get(), schema_);
    schema_.clear();
    db_.reset();
    Messenger::install(nullptr);
    CurrentUser::instance() = CurrentUser();
    dir_.reset();
}

void TestLiveGrids::anotherUsersRowsAppearAndTheCurrentRecordStays()
{
    openEntry("入库单");
    QCOMPARE(model()->rowCount(), 2);
    form_->moveLast();
    const QString current = currentNumber();
    const QString first = model()->record(0).value(QStringLiteral("单号")).toString();
    // Waits until the watch covers 入库单. Writing earlier could happen before the window is
    // listening.
    QTRY_VERIFY(editing_->live()->watch()->tables().contains(QStringLiteral("入库单")));

    otherExec(QStringLiteral("INSERT INTO 入库单 (单号, 供应商) VALUES ('RK-OTHER', '他人')"));
    QTRY_COMPARE(model()->rowCount(), 3);
    // After another user's insert, the last record stays current by its 单号 and does not move to a
    // new position.
    QCOMPARE(currentNumber(), current);
    QVERIFY(form_->statusText(1).contains(QStringLiteral("3")));

    // The row before the current one goes: the current record moves up with its row.
    otherExec(QStringLiteral("DELETE FROM 入库单 WHERE 单号 = '%1'").arg(first));
    QTRY_COMPARE(model()->rowCount(), 2);
    QCOMPARE(currentNumber(), current);
    // Inserts and deletes that leave the current record alone put up no notice.
    QCOMPARE(form_->notice(), QString());
    // Another user's change of the current record: the page shows it. Where an update
    // gives the row another key (a server table without a key of its own) the record
    // cannot be told from a deleted one, and the window says so.
    otherExec(QStringLiteral("UPDATE 入库单 SET 供应商 = '改过' WHERE 单号 = '%1'").arg(current));
    const int supplier = form_->fields().indexOf(QStringLiteral("供应商"));
    // Which result to expect depends on whether the backend gives an updated row a new key.
    if (model()->keysMoveOnUpdate()) {
        QTRY_VERIFY(form_->notice().contains(QStringLiteral("修改或删除")));
    } else {
        QTRY_COMPARE(editing_->page()->value(supplier).toString(), QStringLiteral("改过"));
        QCOMPARE(currentNumber(), current);
    }
    // None of these outside changes opened a message box.
    QVERIFY(messenger_.shown.isEmpty());
}

void TestLiveGrids::aDeletedCurrentRecordGivesWayToItsNeighbour()
{
    openEntry("入库单");
    form_->moveFirst();
    const QString gone = currentNumber();
    const QString neighbour = model()->record(1).value(QStringLiteral("单号")).toString();
    QTRY_VERIFY(!editing_->live()->watch()->tables().isEmpty());
    otherExec(QStringLiteral("DELETE FROM 入库单 WHERE 单号 = '%1'").arg(gone));
    // With the first record gone, row 0 now holds its former neighbour. The page shows it in field
    // 0 and the notice reports the deletion.
    QTRY_COMPARE(model()->rowCount(), 1);
    QCOMPARE(form_->currentRow(), 0);
    QCOMPARE(currentNumber(), neighbour);
    QVERIFY2(form_->notice().contains(QStringLiteral("删除")), qPrintable(form_->notice()));
    QCOMPARE(editing_->page()->value(0).toString(), neighbour);
    // Moving on clears the notice.
    otherExec(QStringLiteral("INSERT INTO 入库单 (单号) VALUES ('RK-NEXT')"));
    QTRY_COMPARE(model()->rowCount(), 2);
    // An outside insert does not clear the deletion notice.
    QVERIFY(!form_->notice().isEmpty());
    // Moves to whichever end is not current, so the current record really changes whatever row the
    // new record lands on.
    if (form_->currentRow() == 0)
        form_->moveLast();
    else
        form_->moveFirst();
    QCOMPARE(form_->notice(), QString());
}

void TestLiveGrids::typingIsNeverReplaced()
{
    openEntry("入库单");
    form_->moveFirst();
    QTRY_VERIFY(!editing_->live()->watch()->tables().isEmpty());
    RecordEditor* editor = editing_->editor();
    const int supplier = form_->fields().indexOf(QStringLiteral("供应商"));
    // Puts the editor in Edit state, so the outside insert below arrives while a value is being
    // typed.
    QVERIFY(editor->edit());
    editing_->page()->setValue(supplier, QStringLiteral("正在输入"));

    otherExec(QStringLiteral("INSERT INTO 入库单 (单号) VALUES ('RK-WHILE-TYPING')"));
    QTRY_COMPARE(form_->notice(), LiveGrids::changedWhileTyping(QStringLiteral("入库单")));
    QCOMPARE(editing_->page()->value(supplier).toString(), QStringLiteral("正在输入"));
    QCOMPARE(editor->state(), RecordEditor::State::Edit);
    // The model is not reloaded while the edit is open, so the typed value and the editor state
    // survive.
    QCOMPARE(model()->rowCount(), 2); // not read while typing

    // The edit ends: the other user's row comes in, the notice goes.
    QVERIFY(editor->cancel());
    QTRY_COMPARE(model()->rowCount(), 3);
    QCOMPARE(form_->notice(), QString());
}

void TestLiveGrids::levelGridsFollowTooButKeepANewLine()
{
    openEntry("入库单主从表");
    LevelGrid* lines = editing_->relations()->level2();
    QVERIFY(lines->isOpen());
    const QString order = currentNumber();
    QCOMPARE(lines->model()->rowCount(), 2);
    QTRY_VERIFY(editing_->live()->watch()->tables().contains(QStringLiteral("入库明细")));
    // Selects the second line. The test then checks that its key, not its position, is kept after
    // the outside insert.
    lines->view()->setCurrentIndex(lines->rows()->index(1, 1));
    const QVariant currentLine = lines->currentKey();

    const QString insertLine = QStringLiteral("INSERT INTO 入库明细 (单号, 商品编号, 数量) VALUES ('%1', '%2', 1)");
    otherExec(insertLine.arg(order, QStringLiteral("SP005")));
    QTRY_COMPARE(lines->model()->rowCount(), 3);
    QCOMPARE(lines->currentKey(), currentLine);

    // A new line being typed stays, and so do the rows under it.
    Q_EMIT lines->focused(2);
    act("tool/增加")->trigger();
    QVERIFY(lines->rows()->hasPending());
    lines->rows()->setPendingValue(QStringLiteral("商品编号"), QStringLiteral("SP003"));
    // While the line is pending, an outside insert only raises the notice. The pending value and
    // the three visible rows stay as they were.
    otherExec(insertLine.arg(order, QStringLiteral("SP004")));
    QTRY_COMPARE(form_->notice(), LiveGrids::changedWhileTyping(QStringLiteral("入库明细")));
    QVERIFY(lines->rows()->hasPending());
    QCOMPARE(lines->rows()->pendingValues().value(QStringLiteral("商品编号")).toString(), QStringLiteral("SP003"));
    QCOMPARE(lines->model()->rowCount(), 3);
}

void TestLiveGrids::ownWritesLeaveNoNotice()
{
    openEntry("入库单");
    QTRY_VERIFY(!editing_->live()->watch()->tables().isEmpty());
    act("tool/增加")->trigger();
    editing_->page()->setValue(0, QStringLiteral("RK-OWN"));
    QVERIFY(editing_->editor()->post());
    // The window's own post shows at once, without waiting. Only the outside insert below needs
    // QTRY.
    QCOMPARE(model()->rowCount(), 3);
    const QString own = currentNumber();
    // Another user's change after ours is heard; ours left nothing behind.
    otherExec(QStringLiteral("INSERT INTO 入库单 (单号) VALUES ('RK-THEIRS')"));
    QTRY_COMPARE(model()->rowCount(), 4);
    QCOMPARE(currentNumber(), own);
    // An empty notice after the outside insert shows that the window's own post left no change
    // notice behind.
    QCOMPARE(form_->notice(), QString());
}

// Saves the window with the notice shown when KESTO_SCREENSHOT_DIR names a folder.
void TestLiveGrids::screenshot()
{
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("KESTO_SCREENSHOT_DIR not set");
    // A fixed size, so every saved picture has the same dimensions.
    form_->resize(1100, 720);
    form_->show();
    openEntry("入库单主从表");
    QTRY_VERIFY(!editing_->live()->watch()->tables().isEmpty());
    form_->moveFirst();
    const QString gone = currentNumber();
    otherExec(QStringLiteral("DELETE FROM 入库单 WHERE 单号 = '%1'").arg(gone));
    QTRY_VERIFY(!form_->notice().isEmpty());
    // Processes events for 100 ms so the notice is painted before the window is grabbed.
    QTest::qWait(100);
    QVERIFY(form_->grab().save(out + QStringLiteral("/livegrids-deleted.png")));
}

QTEST_MAIN(TestLiveGrids)
#include "tst_livegrids.moc"
