/*
 * Tests in-place editing in the main window's grid cells and the "背景色" menu commands, on the demo
 * system opened by MainFormSession with the form shown. GridCellDelegate::editorFor picks the
 * editor kind from a field's type and style code. The other tests press F2 or type on a cell, take
 * the open editor from editing_->cells(), change it and press Enter, then read the value back from
 * the database. The closing editor queues its write, so pressEnter waits until no editor is open
 * and flushes posted events before anything reads the database. openEntry clears messenger_, so
 * each check sees only the messages of its own step.
 */
#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/setup/DemoSystem.h"
#include "core/setup/SystemSetup.h"
#include "runtime/editing/GridCellDelegate.h"
#include "runtime/editing/GridCellEditing.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/editing/MemoWindow.h"

#include <QPointer>
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "support/MainFormSession.h"

using namespace kesto;

// Editing in the main grid's cells and the "背景色" commands, on the demo system.
class TestGridEditing : public QObject, protected test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void editorByField_data();
    void editorByField();
    void typedTextIsWrittenToTheRow();
    void typedValuesAreStoredNormalisedOrRefused_data();
    void typedValuesAreStoredNormalisedOrRefused();
    void calendarPutsTheDayIntoTheCell_data();
    void calendarPutsTheDayIntoTheCell();
    void dropDownCellOffersTheFieldsChoices();
    void multiChoiceCellAppendsAndWritesAtOnce();
    void unchangedValueWritesNothing();
    void queryGridRefusesEdits();
    void readOnlyAndEnlargedCells();
    void backgroundColour();
    void screenshot();

private:
    // Looks up a menu action by its slash-separated menu path.
    QAction* act(const char* path) { return form_->menus().action(QString::fromUtf8(path)); }
    QTableView* grid() const { return form_->DBGrid1(); }
    void openEntry(const char* table);
    // Opens a cell's editor with F2, as the user does.
    QWidget* pressF2(int row, int column);
    // Closes the editor with Enter and lets the queued write run.
    void pressEnter(QWidget* editor);
    // A stored date-time reads as "yyyy-MM-dd HH:mm:ss" from either backend.
    QVariant stored(const QString& sql)
    {
        // Other values are returned unchanged.
        const QVariant v = db_->scalar(sql);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return v;
    }
    // The grid row of the customer `code`: a table without a key is shown in stored
    // order, which an update changes on PostgreSQL.
    int rowOf(const QString& code)
    {
        // Scans column 0 for the code and returns -1 when no row holds it.
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            if (grid()->model()->index(r, 0).data().toString() == code)
                return r;
        return -1;
    }

};

void TestGridEditing::init()
{
    startSession();
    // The form must be shown and exposed so that focus and key clicks reach the grid.
    form_->resize(900, 600);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestGridEditing::cleanup()
{
    endSession();
}

void TestGridEditing::openEntry(const char* table)
{
    // Every editing test starts in the entry system with no earlier messages recorded.
    form_->openTableItem(QString::fromUtf8(table));
    form_->enterEntrySystem();
    QCOMPARE(form_->mode(), WorkMode::Entry);
    messenger_.shown.clear();
}

QWidget* TestGridEditing::pressF2(int row, int column)
{
    grid()->setFocus();
    // The current cell is set before F2, so the key opens that cell's editor. openEditor is null
    // when no editor opened.
    grid()->setCurrentIndex(grid()->model()->index(row, column));
    QTest::keyClick(grid(), Qt::Key_F2);
    return editing_->cells()->openEditor();
}

void TestGridEditing::pressEnter(QWidget* editor)
{
    QWidget* target = editor;
    // A combo box with a line edit takes Return through that edit, which holds the focus.
    if (auto* c = qobject_cast<QComboBox*>(editor); c && c->lineEdit())
        target = c->lineEdit();
    QTest::keyClick(target, Qt::Key_Return);
    // The editor may close after the key event returns, hence the retrying check.
    QTRY_VERIFY(!editing_->cells()->openEditor());
    QCoreApplication::sendPostedEvents(); // the queued write
}

void TestGridEditing::editorByField_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("style");
    QTest::addColumn<GridCellDelegate::Editor>("editor");
    using E = GridCellDelegate::Editor;
    // For text fields, style "1" gives a plain editor, "2" a single choice and "3" a multi choice.
    // A memo ignores style "2", and an automatic number gets no editor.
    QTest::newRow("text") << "ftString" << "1" << E::Text;
    QTest::newRow("number") << "ftFloat" << "1" << E::Text;
    QTest::newRow("single choice") << "ftString" << "2" << E::SingleChoice;
    QTest::newRow("multi choice") << "ftString" << "3" << E::MultiChoice;
    QTest::newRow("date") << "ftDate" << "1" << E::Date;
    QTest::newRow("date-time") << "ftDateTime" << "1" << E::DateTime;
    QTest::newRow("time") << "ftTime" << "1" << E::Time;
    QTest::newRow("memo, even with a drop-down style") << "ftMemo" << "2" << E::Memo;
    QTest::newRow("picture") << "ftGraphic" << "1" << E::Picture;
    QTest::newRow("file") << "ftBlob" << "1" << E::Blob;
    QTest::newRow("automatic number") << "ftAutoInc" << "1" << E::None;
}

void TestGridEditing::editorByField()
{
    QFETCH(QString, type);
    QFETCH(QString, style);
    QFETCH(GridCellDelegate::Editor, editor);
    TableFields f;
    f.names = {QStringLiteral("x")};
    f.typeNames = {type};
    f.styleCodes = {style};
    QCOMPARE(GridCellDelegate::editorFor(f, 0), editor);
    // Index 1 lies past the single field, and editorFor answers None for it.
    QCOMPARE(GridCellDelegate::editorFor(f, 1), GridCellDelegate::Editor::None);
}

void TestGridEditing::typedTextIsWrittenToTheRow()
{
    openEntry("客户");
    // Typing on a cell replaces its value; Enter writes the row.
    grid()->setFocus();
    // Row 1 is customer KH002; typing a character opens the editor with that character in place of
    // the old value.
    grid()->setCurrentIndex(grid()->model()->index(1, 1));
    QTest::keyClicks(grid(), QStringLiteral("x"));
    auto* e = qobject_cast<QLineEdit*>(editing_->cells()->openEditor());
    QVERIFY(e);
    QCOMPARE(e->text(), QStringLiteral("x"));
    // The quote in the name checks that the value is written as typed.
    e->setText(QStringLiteral("顺达商贸'有限"));
    pressEnter(e);
    QCOMPARE(stored(QStringLiteral("SELECT 名称 FROM 客户 WHERE 编号='KH002'")).toString(),
             QStringLiteral("顺达商贸'有限"));
    // The other rows stay; the grid and the page show the stored value, on the same row.
    QCOMPARE(stored(QStringLiteral("SELECT 名称 FROM 客户 WHERE 编号='KH001'")).toString(), QStringLiteral("东方超市"));
    // The current record stays the one edited.
    QCOMPARE(grid()->model()->index(rowOf(QStringLiteral("KH002")), 1).data().toString(), QStringLiteral("顺达商贸'有限"));
    QCOMPARE(form_->currentRow(), rowOf(QStringLiteral("KH002")));
    QCOMPARE(editing_->page()->value(1).toString(), QStringLiteral("顺达商贸'有限"));
    QVERIFY(messenger_.shown.isEmpty());
    // After the write, focus goes back to the grid.
    QCOMPARE(form_->focusWidget(), static_cast<QWidget*>(grid()));
}

void TestGridEditing::typedValuesAreStoredNormalisedOrRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // stored afterwards; empty: refused, old value kept
    // 员工: 工号 姓名 性别 部门 出生日期 入职时间 上班时间 工资 ...
    QTest::newRow("date") << 4 << "2007-9-1" << "2007-09-01";
    QTest::newRow("date-time") << 5 << "2011-2-3 8:05" << "2011-02-03 08:05:00";
    QTest::newRow("time") << 6 << "7:30" << "07:30:00";
    QTest::newRow("number") << 7 << "8000.5" << "8000.5";
    // An empty expected value marks a refused entry: the stored value must stay as it was.
    QTest::newRow("bad number") << 7 << "12a" << "";
    QTest::newRow("bad date") << 4 << "2007-13-45" << "";
}

void TestGridEditing::typedValuesAreStoredNormalisedOrRefused()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    openEntry("员工");
    const QString name = form_->fields().names.at(column);
    const QString sql = QStringLiteral("SELECT %1 FROM 员工 WHERE 工号='E002'").arg(name);
    // Grid row 1 is employee E002, the row whose value this SQL reads back.
    const QString before = stored(sql).toString();

    auto* e = qobject_cast<QLineEdit*>(pressF2(1, column));
    QVERIFY(e);
    QCOMPARE(e->text(), before);
    e->setText(typed);
    pressEnter(e);

    if (expected.isEmpty()) {
        QCOMPARE(stored(sql).toString(), before);
        // A refusal shows exactly one Error message, which contains the typed text, and the grid
        // cell keeps the old value.
        QCOMPARE(messenger_.shown.size(), 1);
        QCOMPARE(messenger_.shown.first().kind, Messenger::Kind::Error);
        QVERIFY2(messenger_.lastText().contains(typed), qPrintable(messenger_.lastText()));
        QCOMPARE(grid()->model()->index(1, column).data(Qt::EditRole).toString(), before);
        // The page is not left in an edit state by the refusal.
        QCOMPARE(editing_->editor()->state(), RecordEditor::State::Browse);
    } else {
        QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.lastText()));
        QCOMPARE(stored(sql).toString(), expected);
    }
}

void TestGridEditing::calendarPutsTheDayIntoTheCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The date column stores the clicked day. A date-time keeps the time already typed and takes
    // the new day, or gets midnight when no time was typed.
    QTest::newRow("date") << 4 << "" << "2020-05-06";
    QTest::newRow("date-time keeps its time") << 5 << "2010-07-01 9:15" << "2020-05-06 09:15:00";
    QTest::newRow("date-time without a time") << 5 << "" << "2020-05-06 00:00:00";
}

void TestGridEditing::calendarPutsTheDayIntoTheCell()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    openEntry("员工");
    // Grid row 2 is employee E003, the row whose value is read back below.
    auto* e = qobject_cast<QLineEdit*>(pressF2(2, column));
    QVERIFY(e);
    e->setText(typed);
    // The calendar is opened through the line edit's own action, which creates the popup calendar
    // as the edit's child.
    auto* button = e->findChild<QAction*>(QStringLiteral("calendarButton"));
    QVERIFY(button);
    button->trigger();
    auto* cal = e->findChild<QCalendarWidget*>(QStringLiteral("cellCalendar"));
    QVERIFY(cal);
    // Emitting clicked stands for a mouse click on a day; the editor's text is updated before
    // Enter is pressed.
    Q_EMIT cal->clicked(QDate(2020, 5, 6));
    QCOMPARE(e->text(), expected);
    pressEnter(e);
    const QString name = form_->fields().names.at(column);
    QCOMPARE(stored(QStringLiteral("SELECT %1 FROM 员工 WHERE 工号='E003'").arg(name)).toString(), expected);
}

void TestGridEditing::dropDownCellOffersTheFieldsChoices()
{
    openEntry("员工");
    // Row 0 is employee E001; the items are the field's choices, and the current text is the
    // stored department.
    auto* c = qobject_cast<QComboBox*>(pressF2(0, 3)); // 部门
    QVERIFY(c);
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    QCOMPARE(items, QStringList({"销售部", "仓储部", "财务部", "行政部"}));
    QCOMPARE(c->currentText(), QStringLiteral("仓储部"));
    // Picking a choice completes the edit.
    c->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, since Qt emits it only for a user's choice,
    // so the signal is sent here to complete the edit.
    Q_EMIT c->activated(2);
    QTRY_VERIFY(!editing_->cells()->openEditor());
    QTRY_COMPARE(stored(QStringLiteral("SELECT 部门 FROM 员工 WHERE 工号='E001'")).toString(), QStringLiteral("财务部"));
}

void TestGridEditing::multiChoiceCellAppendsAndWritesAtOnce()
{
    openEntry("客户");
    const QString sql = QStringLiteral("SELECT 类型 FROM 客户 WHERE 编号='KH001'");
    // The field is cleared first so that the appended choices give a known result.
    db_->exec(QStringLiteral("UPDATE 客户 SET 类型=NULL WHERE 编号='KH001'"));
    // Without the invalidate, a cached row would still show the old value.
    form_->dataModel()->invalidate(); // no cached row holds the old value

    for (const QString& item : {QStringLiteral("批发"), QStringLiteral("代理")}) {
        QWidget* editor = pressF2(rowOf(QStringLiteral("KH001")), 2);
        QVERIFY(editor);
        auto* menu = editor->findChild<QMenu*>(QStringLiteral("choiceMenu"));
        QVERIFY(menu);
        // The choice menu offers three entries.
        QCOMPARE(menu->actions().size(), 3);
        QAction* pick = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == item)
                pick = a;
        QVERIFY(pick);
        // Each pick closes the editor and writes at once; the second pick is appended after "、",
        // which gives "批发、代理".
        pick->trigger();
        QTRY_VERIFY(!editing_->cells()->openEditor());
        QTRY_VERIFY(stored(sql).toString().endsWith(item));
    }
    QCOMPARE(stored(sql).toString(), QStringLiteral("批发、代理"));
}

void TestGridEditing::unchangedValueWritesNothing()
{
    openEntry("客户");
    // A trigger that would fail shows whether a statement ran.
    if (db_->kind() == DbKind::SQLite) {
        db_->exec(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON 客户 BEGIN SELECT RAISE(ABORT, '只读'); END"));
    } else {
        db_->exec(QStringLiteral("CREATE FUNCTION no_update() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$$ BEGIN RAISE EXCEPTION '只读'; END $$"));
        db_->exec(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON 客户 FOR EACH ROW EXECUTE FUNCTION no_update()"));
    }
    QWidget* e = pressF2(0, 1);
    QVERIFY(e);
    pressEnter(e);
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.lastText()));
    // A change does reach the database, whose own text is shown.
    auto* le = qobject_cast<QLineEdit*>(pressF2(0, 1));
    QVERIFY(le);
    le->setText(QStringLiteral("新名称"));
    pressEnter(le);
    // The changed value does reach the database and fails, and the database's own text is shown
    // once. The grid keeps the old name.
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY2(messenger_.lastText().contains(QStringLiteral("只读")), qPrintable(messenger_.lastText()));
    QCOMPARE(grid()->model()->index(0, 1).data().toString(), QStringLiteral("东方超市"));
}

void TestGridEditing::queryGridRefusesEdits()
{
    form_->openTableItem(QStringLiteral("客户"));
    form_->enterQuerySystem();
    QCOMPARE(form_->mode(), WorkMode::Query);
    // In the query system, neither F2, typing, editCell nor the editor's writeCell changes a cell.
    QVERIFY(!editing_->cells()->entryMode());
    QVERIFY(!pressF2(0, 1));
    grid()->setCurrentIndex(grid()->model()->index(0, 1));
    QTest::keyClicks(grid(), QStringLiteral("abc"));
    QVERIFY(!editing_->cells()->openEditor());
    QVERIFY(!editing_->cells()->editCell(grid()->model()->index(0, 1)));
    // Nor does a write get through the editor.
    QVERIFY(!editing_->editor()->writeCell(0, 1, QStringLiteral("x")));
    QCOMPARE(stored(QStringLiteral("SELECT 名称 FROM 客户 WHERE 编号='KH001'")).toString(), QStringLiteral("东方超市"));

    // Back in the entry system the cells open again; leaving it closes an open editor unwritten.
    form_->enterEntrySystem();
    auto* e = qobject_cast<QLineEdit*>(pressF2(0, 1));
    QVERIFY(e);
    e->setText(QStringLiteral("x"));
    // Leaving the entry system closes the open editor without writing its text.
    form_->enterQuerySystem();
    QTRY_VERIFY(!editing_->cells()->openEditor());
    QCoreApplication::sendPostedEvents(); // a write queued by the closing editor would run here
    QCOMPARE(stored(QStringLiteral("SELECT 名称 FROM 客户 WHERE 编号='KH001'")).toString(), QStringLiteral("东方超市"));
}

void TestGridEditing::readOnlyAndEnlargedCells()
{
    openEntry("员工");
    const TableFields& f = form_->fields();
    // File cells are not edited in place; memo cells open the enlarged memo, which writes at once.
    QVERIFY(!pressF2(0, f.indexOf(QStringLiteral("附件"))));
    QVERIFY(!pressF2(1, f.indexOf(QStringLiteral("简历"))));
    auto* memo = editing_->page()->findChild<MemoWindow*>();
    QVERIFY(memo);
    QCOMPARE(form_->currentRow(), 1);
    memo->editor()->setPlainText(QStringLiteral("履历"));
    // Emitting textEdited writes the memo at once, without an Enter.
    Q_EMIT memo->textEdited(QStringLiteral("履历"));
    QCOMPARE(stored(QStringLiteral("SELECT 简历 FROM 员工 WHERE 工号='E002'")).toString(), QStringLiteral("履历"));
    // The window stays with its record while typing, and closes when another record is
    // shown, so later typing can never land in that one.
    QPointer<MemoWindow> open(memo);
    QVERIFY(open);
    // Another record: the next, or (where the write moved the row to the end, as a
    // server's stored order does) the one before.
    const int here = form_->currentRow();
    // Takes the next row when there is one, otherwise the one before.
    const int other = here + 1 < grid()->model()->rowCount() ? here + 1 : here - 1;
    const QString otherId = grid()->model()->index(other, 0).data().toString();
    const QString otherSql = QStringLiteral("SELECT 简历 FROM 员工 WHERE 工号='%1'").arg(otherId);
    const QVariant otherBefore = stored(otherSql);
    if (other > here)
        form_->moveNext();
    else
        form_->movePrior();
    QCOMPARE(form_->currentRow(), other);
    // The QPointer becomes null when the window is deleted, so this waits for it to close on the
    // record change.
    QTRY_VERIFY(!open);
    // The other record's memo stays as it was, so the closed window wrote nothing there.
    QCOMPARE(stored(otherSql), otherBefore);
}

void TestGridEditing::backgroundColour()
{
    openEntry("客户");
    const QColor chosen(200, 220, 240);
    int asked = 0;
    // The chooser stub counts its calls and returns the chosen colour, so no colour dialog opens.
    editing_->setColorChooser([&](const QColor&) {
        ++asked;
        return chosen;
    });
    // One choice recolours the form, the grid's header buttons and the page's viewport, and is
    // kept in both the form's and the page's settings.
    act("界面调整/背景色/自定义")->trigger();
    QCOMPARE(asked, 1);
    QCOMPARE(form_->settings().formColor, WinColor::fromQColor(chosen));
    QCOMPARE(form_->palette().color(QPalette::Window), chosen);
    QCOMPARE(grid()->horizontalHeader()->palette().color(QPalette::Button), chosen);
    QCOMPARE(editing_->page()->settings().formColor, WinColor::fromQColor(chosen));
    QCOMPARE(editing_->page()->viewport()->palette().color(QPalette::Window), chosen);

    // A cancelled dialog changes nothing.
    editing_->setColorChooser([](const QColor&) { return QColor(); });
    act("界面调整/背景色/自定义")->trigger();
    QCOMPARE(form_->settings().formColor, WinColor::fromQColor(chosen));

    // "默认色" resets both settings to ButtonFace.
    act("界面调整/背景色/默认色")->trigger();
    QCOMPARE(form_->settings().formColor.code, WinColor::ButtonFace);
    QCOMPARE(editing_->page()->settings().formColor.code, WinColor::ButtonFace);
    QCOMPARE(form_->palette().color(QPalette::Window), WinColor{WinColor::ButtonFace}.toQColor());

    // Written when the window closes.
    editing_->setColorChooser([&](const QColor&) { return chosen; });
    act("界面调整/背景色/自定义")->trigger();
    // The colour code reaches the data ini's Form section only when the form closes.
    form_->close();
    QCOMPARE(Folders::dataIni().readInteger(QStringLiteral("Form"), QStringLiteral("FormColor"), 0),
             WinColor::fromQColor(chosen).code);
}

// Saves the main window with a drop-down cell open when KESTO_SCREENSHOT_DIR names a folder.
void TestGridEditing::screenshot()
{
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    // The test runs only when the variable names an output folder.
    if (out.isEmpty())
        QSKIP("KESTO_SCREENSHOT_DIR not set");
    openEntry("员工");
    editing_->setColorChooser([](const QColor&) { return QColor(214, 228, 240); });
    act("界面调整/背景色/自定义")->trigger();
    auto* c = qobject_cast<QComboBox*>(pressF2(1, 3));
    QVERIFY(c);
    c->showPopup();
    // The short wait lets the popup paint before the grab.
    QTest::qWait(150);
    QVERIFY(form_->grab().save(out + QStringLiteral("/grid-dropdown.png")));
    c->hidePopup();
    // Escape closes the drop-down cell without writing.
    QTest::keyClick(c->lineEdit(), Qt::Key_Escape);
    QTRY_VERIFY(!editing_->cells()->openEditor());
    auto* e = qobject_cast<QLineEdit*>(pressF2(0, 4));
    QVERIFY(e);
    QTest::qWait(100);
    QVERIFY(form_->grab().save(out + QStringLiteral("/grid-date.png")));
}

QTEST_MAIN(TestGridEditing)
#include "tst_gridediting.moc"
