/*
 * Exercises the record editor against a fresh demo system built in a temporary folder, together
 * with the page of input boxes and the table model it drives. Before every test, init builds the
 * database and opens the staff table; cleanup tears everything down in reverse. Each test drives
 * the editor or one of its dialogs, then reads the database back directly to see what was really
 * written. Messages go to a recording messenger, so tests can check texts and captions and can
 * script the answers to questions.
 */
#include "controls/Messenger.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/db/Database.h"
#include "core/editing/DropDownChoices.h"
#include "core/grid/TableWindowModel.h"
#include "core/metadata/Rules.h"
#include "core/setup/DemoSystem.h"
#include "core/workspace/TableFields.h"
#include "runtime/editing/AdvancedBatchModifyDialog.h"
#include "runtime/editing/BatchModifyDialog.h"
#include "runtime/editing/DropDownOptionsDialog.h"
#include "runtime/editing/MemoWindow.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/SqlEditDialog.h"
#include "runtime/editing/StandardPage.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace kesto;
using State = RecordEditor::State;

namespace {

// Table name shared by most tests and passed to the dialogs; the demo system fills it with three
// records, E001 to E003.
const QString Staff = QStringLiteral("员工");

// Records what the hooks saw.
struct SpyHooks : WriteHooks {
    QStringList calls;
    void beforeWrite(Database&, Write& w) override { calls << QStringLiteral("before:") + w.table; }
    void afterWrite(Database&, const Write& w) override
    {
        // An insert is logged as "new"; every other write kind is logged as "edit".
        calls << QStringLiteral("after:%1:%2")
                     .arg(w.table)
                     .arg(w.kind == Write::Kind::Insert ? QStringLiteral("new") : QStringLiteral("edit"));
    }
};

} // namespace

// Each private slot is one test case; Qt Test calls init before and cleanup after every one, so no
// test sees another's data.
class TestRecordEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void appendWritesAndRunsTheHooks();
    void cancelDropsTheNewRecord();
    void editWritesTheCurrentRow();
    void typingStartsAnEdit();
    void failedWriteKeepsTheRecord();
    void deleteAsksAndTakesTheSelection();
    void copyRecordLeavesTheFirstField();
    void copyRecordLeavesAnAutomaticKeyToTheDatabase();
    void automaticNumberOnAppend();
    void multiChoiceAppendsAndWritesAtOnce();
    void batchModify();
    void batchModifyDialog();
    void advancedBatchModify();
    void deleteAllAndUserStatement();
    void pictures();
    void blobAndDocumentFields();
    void autoSearchAddsDistinctValues();
    void choicesAreReadAfresh();
    void enlargedMemoWritesAtOnce();

private:
    void openTable(const QString& table);
    // Reads a value back through the database rather than the model, so checks show what was
    // actually stored.
    QVariant stored(const QString& sql) { return db_->scalar(sql); }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    // Installed as the global messenger; it keeps every message shown and hands out queued answers
    // to questions.
    RecordingMessenger messenger_;
    std::unique_ptr<TableWindowModel> model_;
    std::unique_ptr<StandardPage> page_;
    // Declared after the model and page, and reset before them, because the editor is given raw
    // pointers to both.
    std::unique_ptr<RecordEditor> editor_;
    TableFields fields_;
};

void TestRecordEditor::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The program folder must be set before the demo system is made, so that the data folder and
    // ini paths used later resolve inside the temporary directory.
    Folders::setProgramFolder(dir_->path());
    makeDemoSystem(dir_->path(), QStringLiteral("admin"), QStringLiteral("pw"));
    ConnectionSettings s;
    s.sqliteFile = Folders::dataFolder() + ConnectionSettings::sqliteFileName();
    db_ = Database::open(s);
    Messenger::install(&messenger_);
    // Clears anything left from building the demo system, so tests that expect no message start
    // from an empty list.
    messenger_.shown.clear();
    messenger_.answers.clear();
    openTable(Staff);
}

void TestRecordEditor::cleanup()
{
    // Reset order matters: editor, then page, then model, then database, so nothing outlives what
    // it points at; the directory goes last because it holds the database file.
    editor_.reset();
    page_.reset();
    model_.reset();
    db_.reset();
    Messenger::install(nullptr);
    dir_.reset();
}

void TestRecordEditor::openTable(const QString& table)
{
    // The old editor and page are dropped before the model is replaced, since the editor still
    // holds a pointer to the current model.
    editor_.reset();
    page_.reset();
    model_ = std::make_unique<TableWindowModel>(*db_);
    model_->setSource(table);
    fields_ = loadTableFields(*db_, Folders::programIni(), table).fields;
    page_ = std::make_unique<StandardPage>();
    page_->resize(600, 400);
    page_->build(fields_, DataSettings::read(Folders::dataIni()));
    editor_ = std::make_unique<RecordEditor>(*db_);
    // A fixed clock makes automatic numbers built from today's date reproducible.
    editor_->setClock([] { return QDate(2026, 12, 12); });
    // Passes the table's automatic-number rule from the data ini, so tables without one append
    // with no hint.
    editor_->open(table, fields_, model_.get(), page_.get(), Rules(Folders::dataIniPath()).appliedAutoNumber(table));
}

void TestRecordEditor::appendWritesAndRunsTheHooks()
{
    SpyHooks hooks;
    editor_->setHooks(&hooks);
    QSignalSpy states(editor_.get(), &RecordEditor::stateChanged);
    QSignalSpy counts(editor_.get(), &RecordEditor::countChanged);
    QVERIFY(editor_->append());
    QCOMPARE(editor_->state(), State::Append);
    QVERIFY(editor_->canPost());
    // A freshly appended record does not count as modified until a value is typed.
    QVERIFY(!page_->isModified());
    page_->setValue(0, QStringLiteral("E004"));
    page_->setValue(1, QStringLiteral("O'Neil"));
    // A date typed without leading zeros is expected back zero-padded in the check below.
    page_->setValue(4, QStringLiteral("2007-9-1"));
    QVERIFY(editor_->post());
    QCOMPARE(editor_->state(), State::Browse);
    // Two state changes: Browse to Append, then back to Browse after the write.
    QCOMPARE(states.count(), 2);
    QCOMPARE(stored(QStringLiteral("SELECT 姓名 FROM 员工 WHERE 工号='E004'")).toString(), QStringLiteral("O'Neil"));
    QCOMPARE(stored(QStringLiteral("SELECT 出生日期 FROM 员工 WHERE 工号='E004'")).toString(), QStringLiteral("2007-09-01"));
    QCOMPARE(model_->rowCount(), 4);
    // The new record is added as the fourth row and becomes current.
    QCOMPARE(editor_->currentRow(), 3);
    QCOMPARE(counts.last().at(1).toString(), QStringLiteral("当前数据库记录总数为4个！   "));
    QCOMPARE(hooks.calls, (QStringList{QStringLiteral("before:员工"), QStringLiteral("after:员工:new")}));
    QVERIFY(messenger_.shown.isEmpty()); // no automatic number: no hint
}

void TestRecordEditor::cancelDropsTheNewRecord()
{
    // Cancelling must restore the record that was current before the insert, here row 1 (E002).
    editor_->setCurrentRow(1);
    QVERIFY(editor_->insert());
    page_->setValue(0, QStringLiteral("E005"));
    QVERIFY(editor_->cancel());
    QCOMPARE(editor_->state(), State::Browse);
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(page_->value(0).toString(), QStringLiteral("E002")); // the current record shows again
}

void TestRecordEditor::editWritesTheCurrentRow()
{
    SpyHooks hooks;
    editor_->setHooks(&hooks);
    QVERIFY(editor_->setCurrentRow(1));
    QVERIFY(editor_->edit());
    page_->setValue(7, QStringLiteral("7300.5"));
    QVERIFY(editor_->post());
    QCOMPARE(stored(QStringLiteral("SELECT 工资 FROM 员工 WHERE 工号='E002'")).toDouble(), 7300.5);
    // The neighbouring record keeps its salary, so only the current row was updated.
    QCOMPARE(stored(QStringLiteral("SELECT 工资 FROM 员工 WHERE 工号='E001'")).toDouble(), 6800.0);
    QCOMPARE(hooks.calls.last(), QStringLiteral("after:员工:edit"));

    // Moving the cursor writes a pending edit first.
    QVERIFY(editor_->edit());
    // The edit is left pending on purpose; moving to another row must write it before the cursor
    // moves.
    page_->setValue(1, QStringLiteral("李娜娜"));
    QVERIFY(editor_->setCurrentRow(2));
    QCOMPARE(stored(QStringLiteral("SELECT 姓名 FROM 员工 WHERE 工号='E002'")).toString(), QStringLiteral("李娜娜"));
    QCOMPARE(page_->value(0).toString(), QStringLiteral("E003"));
}

void TestRecordEditor::typingStartsAnEdit()
{
    editor_->setCurrentRow(0);
    // Box 1 is a line edit; typing into it must put the editor into Edit without an explicit edit
    // call.
    auto* name = qobject_cast<QLineEdit*>(page_->box(1));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Zhang"));
    QCOMPARE(editor_->state(), State::Edit);
    QVERIFY(editor_->post());
    QCOMPARE(stored(QStringLiteral("SELECT 姓名 FROM 员工 WHERE 工号='E001'")).toString(), QStringLiteral("Zhang"));
}

void TestRecordEditor::failedWriteKeepsTheRecord()
{
    editor_->setCurrentRow(0);
    QVERIFY(editor_->edit());
    page_->setValue(1, QStringLiteral("改名"));
    // Field 7 is the salary field, so this text cannot be stored and the write fails.
    page_->setValue(7, QStringLiteral("很多"));
    QVERIFY(!editor_->post());
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("错误   "));
    QVERIFY(messenger_.lastText().contains(QStringLiteral("工资")));
    QCOMPARE(editor_->state(), State::Edit);
    QCOMPARE(page_->value(1).toString(), QStringLiteral("改名"));
    // While a write is failing the cursor cannot leave the record, and the database still holds
    // the old name.
    QVERIFY(!editor_->setCurrentRow(1)); // the record stays until it can be written
    QCOMPARE(stored(QStringLiteral("SELECT 姓名 FROM 员工 WHERE 工号='E001'")).toString(), QStringLiteral("张伟"));
    page_->setValue(7, QStringLiteral("9000"));
    QVERIFY(editor_->post());
    QCOMPARE(stored(QStringLiteral("SELECT 姓名 FROM 员工 WHERE 工号='E001'")).toString(), QStringLiteral("改名"));

    // A key the database refuses: the message carries its own text, the new record stays.
    db_->exec(QStringLiteral("CREATE UNIQUE INDEX 工号唯一 ON 员工(工号)"));
    // With the unique index in place, appending E001 again is refused by the database itself, so
    // the shown text is the database's own message.
    QVERIFY(editor_->append());
    page_->setValue(0, QStringLiteral("E001"));
    QVERIFY(!editor_->post());
    QCOMPARE(editor_->state(), State::Append);
    QCOMPARE(page_->value(0).toString(), QStringLiteral("E001"));
    QVERIFY(messenger_.lastText().contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive));
}

void TestRecordEditor::deleteAsksAndTakesTheSelection()
{
    QSignalSpy counts(editor_.get(), &RecordEditor::countChanged);
    editor_->setCurrentRow(1);
    // One scripted answer: the confirmation question is cancelled, so nothing is deleted.
    messenger_.answers = {Messenger::Answer::Cancel};
    QVERIFY(!editor_->remove());
    QCOMPARE(messenger_.shown.last().text, QStringLiteral("确实要删除吗?  "));
    QCOMPARE(messenger_.shown.last().caption, QStringLiteral("警告  "));
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(counts.count(), 1); // the status is refreshed even when cancelled

    QVERIFY(editor_->toggleMultiSelect());
    // In multi-select mode the selection, not the current row, decides what is removed: rows 0 and
    // 2 go, leaving E002.
    editor_->setSelectedRows({0, 2});
    QVERIFY(editor_->remove());
    QCOMPARE(model_->rowCount(), 1);
    QCOMPARE(stored(QStringLiteral("SELECT 工号 FROM 员工")).toString(), QStringLiteral("E002"));
    QCOMPARE(counts.last().at(1).toString(), QStringLiteral("当前数据库记录总数为1个！   "));

    // Back to a single record; deleting the last row leaves no current row, reported as -1.
    QVERIFY(editor_->remove()); // the current record alone
    QCOMPARE(model_->rowCount(), 0);
    QCOMPARE(editor_->currentRow(), -1);
}

void TestRecordEditor::copyRecordLeavesTheFirstField()
{
    editor_->setCurrentRow(0);
    QVERIFY(editor_->copyRecord());
    QCOMPARE(editor_->state(), State::Append);
    // Only the first field is cleared, so the user must give the copy its own key; all other
    // fields are carried over.
    QVERIFY(page_->value(0).isNull());
    QCOMPARE(page_->value(1).toString(), QStringLiteral("张伟"));
    QCOMPARE(model_->rowCount(), 3); // not written yet
    page_->setValue(0, QStringLiteral("E009"));
    QVERIFY(editor_->post());
    // Fields not on the first page still come from the copied record, here the department and
    // working time.
    QCOMPARE(stored(QStringLiteral("SELECT 部门 FROM 员工 WHERE 工号='E009'")).toString(), QStringLiteral("仓储部"));
    QCOMPARE(stored(QStringLiteral("SELECT 上班时间 FROM 员工 WHERE 工号='E009'")).toString(), QStringLiteral("08:30:00"));
}

void TestRecordEditor::copyRecordLeavesAnAutomaticKeyToTheDatabase()
{
    // A table whose key the database fills in itself.
    db_->exec(QStringLiteral("CREATE TABLE 流水(序号 INTEGER PRIMARY KEY AUTOINCREMENT, 摘要 Varchar(20))"));
    db_->exec(QStringLiteral("INSERT INTO 流水(摘要) VALUES('甲')"));
    openTable(QStringLiteral("流水"));
    editor_->setCurrentRow(0);
    QVERIFY(editor_->copyRecord());
    QVERIFY(editor_->post());
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM 流水 WHERE 摘要='甲'")).toInt(), 2);
    // The copy got the next key from the database, not the copied value 1, so the maximum is 2.
    QCOMPARE(stored(QStringLiteral("SELECT MAX(序号) FROM 流水")).toInt(), 2);
}

void TestRecordEditor::automaticNumberOnAppend()
{
    // The rule builds a prefix, the fixed clock's day and a running counter; the expected value
    // continues the counter from 001 to 002 although the last number carries an older day.
    openTable(QStringLiteral("入库单")); // "RK" + 年月日连续编号; last RK20261205001
    QVERIFY(editor_->append());
    QCOMPARE(page_->value(0).toString(), QStringLiteral("RK20261212002"));
    QVERIFY(messenger_.shown.isEmpty());
    QVERIFY(editor_->cancel());

    db_->exec(QStringLiteral("DELETE FROM 入库单"));
    model_->refresh();
    QVERIFY(editor_->append());
    // With no previous number to continue, the value is the day followed by a six-digit counter
    // starting at 1, without the prefix, and a warning asks for a proper starting value.
    QCOMPARE(page_->value(0).toString(), QStringLiteral("20261212000001"));
    QCOMPARE(messenger_.lastText(), QStringLiteral("必须设置好第一个自动编号的初始值!  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));

    // A last number that cannot be counted on: reported, the new record stays with the field empty.
    QVERIFY(editor_->cancel());
    // A last number whose tail is not digits cannot be continued.
    db_->exec(QStringLiteral("INSERT INTO 入库单(单号) VALUES('RK2026XX')"));
    model_->refresh();
    QVERIFY(editor_->append());
    QCOMPARE(editor_->state(), State::Append);
    QVERIFY(page_->value(0).isNull());
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("错误   "));
}

void TestRecordEditor::multiChoiceAppendsAndWritesAtOnce()
{
    db_->exec(QStringLiteral("UPDATE 客户 SET 类型=NULL WHERE 编号='KH001'"));
    openTable(QStringLiteral("客户"));
    editor_->setCurrentRow(0);
    // Box 2 of the customer page offers a list of three choices.
    page_->showChoiceList(2);
    QCOMPARE(page_->choiceList()->count(), 3);
    page_->pickChoice(QStringLiteral("批发"));
    // Picking a choice writes at once, so the editor never leaves Browse.
    QCOMPARE(editor_->state(), State::Browse);
    QCOMPARE(stored(QStringLiteral("SELECT 类型 FROM 客户 WHERE 编号='KH001'")).toString(), QStringLiteral("批发"));
    page_->showChoiceList(2);
    page_->pickChoice(QStringLiteral("代理"));
    // A second pick is appended to the stored value, joined with "、", and the box shows the joined
    // text.
    QCOMPARE(stored(QStringLiteral("SELECT 类型 FROM 客户 WHERE 编号='KH001'")).toString(), QStringLiteral("批发、代理"));
    QCOMPARE(qobject_cast<QLineEdit*>(page_->box(2))->text(), QStringLiteral("批发、代理"));
    QVERIFY(!page_->choiceList()->isVisible());
}

void TestRecordEditor::batchModify()
{
    editor_->setCurrentRow(0);
    // Arguments are field, new value, old value; the apostrophe in the new value must survive
    // quoting.
    QVERIFY(editor_->batchModify(QStringLiteral("姓名"), QStringLiteral("O'Neil"), QStringLiteral("张伟")));
    QCOMPARE(stored(QStringLiteral("SELECT 姓名 FROM 员工 WHERE 工号='E001'")).toString(), QStringLiteral("O'Neil"));
    // After a batch change the model is read again, so the page shows the new value.
    QCOMPARE(page_->value(1).toString(), QStringLiteral("O'Neil")); // the table is read again
    QVERIFY(editor_->batchModify(QStringLiteral("姓名"), QStringLiteral("x"), QStringLiteral("O'Neil")));
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM 员工 WHERE 姓名='x'")).toInt(), 1);
    QVERIFY(editor_->batchModify(QStringLiteral("工资"), QStringLiteral("8000"), QStringLiteral("7200")));
    QCOMPARE(stored(QStringLiteral("SELECT 工资 FROM 员工 WHERE 工号='E002'")).toDouble(), 8000.0);
    QVERIFY(editor_->batchModify(QStringLiteral("出生日期"), QStringLiteral("2007-9-1"), QStringLiteral("1988-6-25")));
    QCOMPARE(stored(QStringLiteral("SELECT 出生日期 FROM 员工 WHERE 工号='E003'")).toString(), QStringLiteral("2007-09-01"));
    // An empty old value changes every record, so all three end up with the new department.
    QVERIFY(editor_->batchModify(QStringLiteral("部门"), QStringLiteral("行政部"), QString()));
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM 员工 WHERE 部门='行政部'")).toInt(), 3);

    // Text that is not a number is refused for the salary field; the single record at 8000 stays
    // as it was.
    QVERIFY(!editor_->batchModify(QStringLiteral("工资"), QStringLiteral("1 OR 1=1"), QString()));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("错误   "));
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM 员工 WHERE 工资=8000")).toInt(), 1);
}

void TestRecordEditor::batchModifyDialog()
{
    BatchModifyDialog d(*db_, Staff, fields_);
    QCOMPARE(d.windowTitle(), QStringLiteral("批量修改"));
    d.newValueEdit()->setText(QStringLiteral("left over"));
    // Choosing a field empties the new value and reloads the old-value list; this field has two
    // distinct values.
    d.fieldBox()->setCurrentIndex(2); // 性别
    QCOMPARE(d.oldValueBox()->count(), 2);
    QVERIFY(d.newValueEdit()->text().isEmpty());
    QVERIFY(d.oldValueBox()->currentText().isEmpty());
    // With no new value OK keeps the dialog open and no statement is built.
    d.okButton()->click(); // no new value: stays open
    QVERIFY(!d.hasStatement());
    d.newValueEdit()->setText(QStringLiteral("女"));
    d.oldValueBox()->setEditText(QStringLiteral("男"));
    d.okButton()->click();
    QVERIFY(d.hasStatement());
    QCOMPARE(d.field(), QStringLiteral("性别"));
    QCOMPARE(d.oldValue(), QStringLiteral("男"));
    QCOMPARE(d.newValue(), QStringLiteral("女"));
}

void TestRecordEditor::advancedBatchModify()
{
    AdvancedBatchModifyDialog d(fields_);
    // The condition button stays disabled while no query dialog is attached.
    QVERIFY(!d.conditionButton()->isEnabled()); // no query dialog to ask yet
    d.fieldList()->item(3)->setCheckState(Qt::Checked); // 部门
    d.fieldList()->item(7)->setCheckState(Qt::Checked); // 工资
    // Each checked field becomes one grid row, in list order, so row 1 is the salary field.
    QCOMPARE(d.grid()->rowCount(), 2);
    QCOMPARE(d.grid()->item(1, 0)->text(), QStringLiteral("工资"));
    // Row 0 has no value yet, so OK leaves the result rejected.
    d.okButton()->click(); // no value in row 0
    QCOMPARE(d.result(), int(QDialog::Rejected));
    d.grid()->item(0, 1)->setText(QStringLiteral("财'务"));
    d.grid()->item(1, 1)->setText(QStringLiteral("5000"));
    d.okButton()->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(editor_->advancedBatchModify(d.assignments(), QStringLiteral("工号<>'E001'")));
    // The apostrophe typed in the grid is matched here with a doubled quote; the condition spares
    // E001, so two records change.
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM 员工 WHERE 部门='财''务' AND 工资=5000")).toInt(), 2);
    QCOMPARE(stored(QStringLiteral("SELECT 部门 FROM 员工 WHERE 工号='E001'")).toString(), QStringLiteral("仓储部"));
}

void TestRecordEditor::deleteAllAndUserStatement()
{
    QVERIFY(editor_->runSql(QStringLiteral("UPDATE 员工 SET 性别='女'")));
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM 员工 WHERE 性别='女'")).toInt(), 3);
    // A statement on an unknown table fails, and the shown error names the table.
    QVERIFY(!editor_->runSql(QStringLiteral("UPDATE 没有这张表 SET a=1")));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("错误   "));
    QVERIFY(messenger_.lastText().contains(QStringLiteral("没有这张表")));

    SqlEditDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("输入SQL语句"));
    dialog.editor()->setPlainText(QStringLiteral("DELETE FROM 员工"));
    // Cancelling drops the typed text, so nothing would be run.
    dialog.cancelButton()->click();
    QVERIFY(dialog.text().isEmpty());

    messenger_.shown.clear();
    QVERIFY(editor_->deleteAll());
    QVERIFY(messenger_.shown.isEmpty()); // no confirmation
    QCOMPARE(model_->rowCount(), 0);
    // On an empty table deleteAll does nothing and returns false.
    QVERIFY(!editor_->deleteAll()); // an empty table: nothing
}

void TestRecordEditor::pictures()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString png = dir_->filePath(QStringLiteral("p.png"));
    const QString gif = dir_->filePath(QStringLiteral("p.gif"));
    QVERIFY(image.save(png, "PNG"));
    // Both files hold the same PNG bytes, so only the file name's suffix differs between them.
    QVERIFY(image.save(gif, "PNG"));
    editor_->setCurrentRow(0);
    // The .gif name is refused and the record stays in Browse; the .png one puts it into Edit
    // until posted.
    QVERIFY(!editor_->insertPicture(gif));
    QCOMPARE(editor_->state(), State::Browse);
    QVERIFY(editor_->insertPicture(png));
    QCOMPARE(editor_->state(), State::Edit);
    QVERIFY(editor_->post());
    QVERIFY(!QImage::fromData(stored(QStringLiteral("SELECT 照片 FROM 员工 WHERE 工号='E001'")).toByteArray()).isNull());
    QVERIFY(editor_->deletePicture());
    QVERIFY(editor_->post());
    // Deleting the picture and posting leaves empty bytes in the stored field.
    QVERIFY(stored(QStringLiteral("SELECT 照片 FROM 员工 WHERE 工号='E001'")).toByteArray().isEmpty());
}

void TestRecordEditor::blobAndDocumentFields()
{
    const QString file = dir_->filePath(QStringLiteral("合同.doc"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("contract bytes");
    }
    editor_->setCurrentRow(1);
    // Loading a file into field 10 stores it at once, without a post, and reports that saving is
    // done.
    QVERIFY(editor_->loadFile(10, file));
    QCOMPARE(messenger_.lastText(), QStringLiteral("保存完毕！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    QCOMPARE(stored(QStringLiteral("SELECT 附件 FROM 员工 WHERE 工号='E002'")).toByteArray(), QByteArray("contract bytes"));
    const QString back = dir_->filePath(QStringLiteral("back.doc"));
    // Saving writes the stored bytes out unchanged.
    QVERIFY(editor_->saveFile(10, back));
    QFile saved(back);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("contract bytes"));

    db_->exec(QStringLiteral("CREATE TABLE 文档(文件名 Varchar(100), 扩展名 Varchar(10), 文件大小 Varchar(20), "
                             "创建日期 Varchar(20), 修改日期 Varchar(20), 文档内容 Blob)"));
    openTable(QStringLiteral("文档"));
    // The field named 文件名 gets a file button on the page.
    QVERIFY(page_->fileButton(0)); // "文件名" carries the file button
    QVERIFY(editor_->append());
    QVERIFY(editor_->loadDocument(file));
    QCOMPARE(page_->value(0).toString(), QStringLiteral("合同.doc"));
    QVERIFY(editor_->post());
    QCOMPARE(stored(QStringLiteral("SELECT 扩展名 FROM 文档")).toString(), QStringLiteral(".doc"));
    // The size is the byte count with a "B" suffix; the test file has 14 bytes.
    QCOMPARE(stored(QStringLiteral("SELECT 文件大小 FROM 文档")).toString(), QStringLiteral("14B"));
    QCOMPARE(stored(QStringLiteral("SELECT 文档内容 FROM 文档")).toByteArray(), QByteArray("contract bytes"));
    // Only the length of the modification date is checked, since it depends on the file's time.
    QCOMPARE(stored(QStringLiteral("SELECT 修改日期 FROM 文档")).toString().size(), 19);
}

void TestRecordEditor::autoSearchAddsDistinctValues()
{
    // Clearing the stored choices first means the search alone fills them.
    DropDownChoices::write(*db_, Staff, QStringLiteral("部门"), {});
    DropDownOptionsDialog d(*db_, {QStringLiteral("商品"), Staff});
    QCOMPARE(d.windowTitle(), QStringLiteral("设置下拉框选项"));
    d.tableBox()->setCurrentIndex(1);
    // Only fields with drop-down choices are listed for the table picked at index 1.
    QCOMPARE(d.fieldList()->count(), 2); // 性别, 部门
    d.fieldList()->setCurrentRow(1);
    QVERIFY(d.memo()->toPlainText().isEmpty());
    d.searchButton()->click();
    QCOMPARE(messenger_.lastText(), QStringLiteral("搜寻完毕！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("搜寻   "));
    QStringList lines = DropDownChoices::read(*db_, Staff, QStringLiteral("部门"));
    // The search gives no fixed order, so both lists are sorted before comparing.
    lines.sort();
    QStringList expected{QStringLiteral("仓储部"), QStringLiteral("财务部"), QStringLiteral("销售部")};
    expected.sort();
    QCOMPARE(lines, expected);
    // One memo line per distinct department found.
    QCOMPARE(d.memo()->toPlainText().split(QLatin1Char('\n')).size(), 3);

    // "修改" then "写入" stores the memo's lines.
    d.editButton()->click();
    d.memo()->setPlainText(QStringLiteral("甲\n乙"));
    // Written lines keep the memo's order.
    d.writeButton()->click();
    QCOMPARE(DropDownChoices::read(*db_, Staff, QStringLiteral("部门")), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
}

void TestRecordEditor::choicesAreReadAfresh()
{
    auto* sex = qobject_cast<QComboBox*>(page_->box(2));
    QVERIFY(sex);
    // The combo box starts with the two choices stored for the field.
    QCOMPARE(sex->count(), 2);
    DropDownChoices::write(*db_, Staff, QStringLiteral("性别"), {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")});
    // Entering the box reloads the stored choices, so the third one shows up.
    page_->enterBox(2);
    QCOMPARE(sex->count(), 3);
    QCOMPARE(sex->currentText(), QStringLiteral("男")); // the record's value stays
    // Reloading the list must not mark the record as modified.
    QVERIFY(!page_->isModified());
}

void TestRecordEditor::enlargedMemoWritesAtOnce()
{
    editor_->setCurrentRow(2);
    // Field 9 opens an enlarged memo window; text typed there is written at once while the editor
    // stays in Browse.
    auto* w = qobject_cast<MemoWindow*>(page_->openEnlarged(9));
    QVERIFY(w);
    QVERIFY(w->windowTitle().isEmpty());
    QVERIFY(w->openAction()->isVisible());
    w->editor()->setPlainText(QStringLiteral("会计师"));
    QCOMPARE(editor_->state(), State::Browse);
    QCOMPARE(stored(QStringLiteral("SELECT 简历 FROM 员工 WHERE 工号='E003'")).toString(), QStringLiteral("会计师"));
    w->close();

    // Both the page and the editor leave entry mode, after which the memo window hides its open
    // action and is read-only.
    page_->setEntryMode(false);
    editor_->setEntryMode(false);
    auto* read = qobject_cast<MemoWindow*>(page_->openEnlarged(9));
    QVERIFY(!read->openAction()->isVisible());
    QVERIFY(read->editor()->isReadOnly());
    read->close();
}

// Creates the application object the widgets need and runs every test slot.
QTEST_MAIN(TestRecordEditor)
#include "tst_recordeditor.moc"
