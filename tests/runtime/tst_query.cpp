/*
 * Drives the main form's query commands inside a test session. Most tests open a table in the
 * query system through openQuery, build a query dialog on queries_->context() and set its boxes as
 * a user would. They then check the condition or order the dialog produces, the rows in the form's
 * model after queries_->run, the recorded messages and what was written to the program's ini file.
 * Commands that show a modal dialog are driven by a zero-delay QTimer whose shot runs once the
 * dialog's own event loop starts. init and cleanup start and end the session around each test.
 */
#include "core/config/ConfigFile.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/query/AdvancedQuery.h"
#include "runtime/query/MainFormQueries.h"
#include "runtime/query/MultiTableDialog.h"
#include "runtime/query/OrderDialogs.h"
#include "runtime/query/SortRows.h"
#include "runtime/query/ValueBox.h"
#include "runtime/editing/StandardPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include "support/MainFormSession.h"

using namespace kesto;

// form_, db_, messenger_, startSession, endSession and dialogsOpenedBy come from the protected
// MainFormSession base.
class TestQuery : public QObject, protected test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void singleItemQueryQuotesAndRemembers();
    void refusedValuesRunNothing();
    void generalQueryWithOnlyRowThree();
    void advancedQueryConditionsAndSortRows();
    void sortDialogRows();
    void sortDialogCancelClearsTheOrder();
    void emptyResultIsReported();
    void locateMovesTheCurrentRow();
    void firstLetterSearchContinuesAndEnds();
    void queryWayCancelKeepsTheWay();
    void valueListFillsWhenDroppedDown();
    void multiTableQueryJoinsAndFilters();
    void menuCommandsOpenTheirDialogs_data();
    void menuCommandsOpenTheirDialogs();

private:
    // Opens `table` in the query system with the query commands attached.
    void openQuery(const char* table)
    {
        queries_ = new MainFormQueries(*form_);
        form_->openTableItem(QString::fromUtf8(table));
        form_->enterQuerySystem();
        // Messages from opening the table are dropped, so each test sees only those of its own
        // steps.
        messenger_.shown.clear();
    }
    int currentId() const { return form_->currentRow(); }

    MainFormQueries* queries_ = nullptr;
};

void TestQuery::init()
{
    startSession();
}

void TestQuery::cleanup()
{
    endSession();
}

void TestQuery::singleItemQueryQuotesAndRemembers()
{
    openQuery("客户");
    TQueryForm3 dialog(queries_->context());
    dialog.fieldBox()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it to make the dialog react as it would to a pick.
    emit dialog.fieldBox()->activated(1);
    // This text field offers nine operators; the numeric 工资 field in the next test offers eight.
    QCOMPARE(dialog.operatorBox()->count(), 9);
    dialog.valueBox()->setEditText(QStringLiteral("O'Neil Trading"));
    dialog.okButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The single quote in the value is doubled inside the quoted SQL literal.
    QCOMPARE(dialog.request().condition, QStringLiteral("名称 = 'O''Neil Trading'"));
    queries_->run(dialog.request(), form_->orderText());
    QCOMPARE(form_->dataModel()->rowCount(), 1);
    QCOMPARE(form_->statusText(1), QStringLiteral("当前数据库记录总数为1个！   "));
    const ConfigFile ini(Folders::programIniPath());
    // The chosen field index 1 is stored in the table's Query3 section; the default -9 would show
    // if nothing had been written.
    QCOMPARE(ini.readInteger(QStringLiteral("客户Query3"), QStringLiteral("1"), -9), 1);

    // The next time the field and operator come back; a missing value is refused.
    TQueryForm3 again(queries_->context());
    QCOMPARE(again.fieldBox()->currentIndex(), 1);
    QCOMPARE(again.operatorBox()->currentIndex(), 0);
    // With no value entered, OK is refused with a message and the dialog stays unaccepted.
    again.okButton()->click();
    QCOMPARE(messenger_.lastText(), QStringLiteral("查询值不能为空！  "));
    QVERIFY(again.result() != QDialog::Accepted);
}

void TestQuery::refusedValuesRunNothing()
{
    openQuery("员工");
    const int wage = form_->fields().indexOf(QStringLiteral("工资"));
    TQueryForm3 dialog(queries_->context());
    dialog.fieldBox()->setCurrentIndex(wage);
    emit dialog.fieldBox()->activated(wage);
    QCOMPARE(dialog.operatorBox()->count(), 8);
    // A value that is not a number for the numeric field is refused with a warning that quotes it.
    dialog.valueBox()->setEditText(QStringLiteral("1 or 1=1"));
    dialog.okButton()->click();
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    QVERIFY(messenger_.lastText().contains(QStringLiteral("1 or 1=1")));
    // Nothing ran: the model still holds all three 员工 rows.
    QCOMPARE(form_->dataModel()->rowCount(), 3);
}

void TestQuery::generalQueryWithOnlyRowThree()
{
    openQuery("员工");
    TQueryForm2 dialog(queries_->context());
    QCOMPARE(dialog.fieldBox(2)->currentIndex(), 2); // the defaults 0..3
    dialog.valueBox(2)->setEditText(QStringLiteral("女"));
    dialog.okButton()->click();
    // Only row three has a value, so the condition holds that comparison alone.
    QCOMPARE(dialog.request().condition, QStringLiteral("性别 = '女'"));
    queries_->run(dialog.request(), {});
    QCOMPARE(form_->dataModel()->rowCount(), 2);
    const ConfigFile ini(Folders::programIniPath());
    QCOMPARE(ini.readString(QStringLiteral("员工Query2"), QStringLiteral("4")), QStringLiteral("3"));
}

void TestQuery::advancedQueryConditionsAndSortRows()
{
    openQuery("员工");
    TQueryForm dialog(queries_->context());
    // Fills one condition line and adds it; connector -1 leaves the connector box alone, as for
    // the first condition, when that box is still disabled.
    auto add = [&](int connector, int field, int op, const QString& value) {
        if (connector >= 0)
            dialog.connectorBox()->setCurrentIndex(connector);
        dialog.fieldBox()->setCurrentIndex(field);
        emit dialog.fieldBox()->activated(field);
        dialog.operatorBox()->setCurrentIndex(op);
        dialog.valueBox()->setEditText(value);
        dialog.addButton()->click();
    };
    QVERIFY(!dialog.okButton()->isEnabled());
    QVERIFY(!dialog.connectorBox()->isEnabled());
    add(-1, 2, 0, QStringLiteral("女"));
    QVERIFY(dialog.connectorBox()->isEnabled());
    // The second field needs a connector first.
    dialog.fieldBox()->setCurrentIndex(1);
    // Choosing a field for a second condition before a connector is refused with a message and
    // clears the field box to -1.
    emit dialog.fieldBox()->activated(1);
    QCOMPARE(messenger_.lastText(), QStringLiteral("逻辑关系不能为空！  "));
    QCOMPARE(dialog.fieldBox()->currentIndex(), -1);
    add(1, 1, 6, QStringLiteral("张"));
    add(0, 7, 2, QStringLiteral("7000"));
    // Operator 6 on a text field becomes the dialect's case-insensitive LIKE with % on both sides
    // of the value; operator 2 on the numeric 工资 gives > with the number unquoted; connector 1
    // gives "or" and 0 gives "and".
    QCOMPARE(dialog.condition(), QStringLiteral("性别 = '女' or 姓名 %1 '%张%' and 工资 > 7000").arg(db_->dialect().caseInsensitiveLike()));
    QVERIFY(dialog.sortRows()->fieldBox(2)->isEnabled());
    QVERIFY(!dialog.sortRows()->fieldBox(3)->isEnabled());

    // Deleting the first condition drops the connector of the new first one.
    dialog.conditionList()->setCurrentRow(0);
    // Removing a line rebuilds the condition, and the list shows the operator by name rather than
    // as SQL.
    dialog.removeButton()->click();
    QCOMPARE(dialog.condition(), QStringLiteral("姓名 %1 '%张%' and 工资 > 7000").arg(db_->dialect().caseInsensitiveLike()));
    QCOMPARE(dialog.conditionList()->item(0)->text(), QStringLiteral("姓名 模糊匹配 张"));

    dialog.sortRows()->fieldBox(1)->setCurrentIndex(3);
    emit dialog.sortRows()->fieldBox(1)->activated(3);
    // The second sort row cannot be set while the first is empty.
    QCOMPARE(messenger_.lastText(), QStringLiteral("第一排序未设置不能设置第二排序！  "));
    dialog.sortRows()->fieldBox(0)->setCurrentIndex(7);
    dialog.sortRows()->directionBox(0)->setCurrentIndex(1);
    // Direction index 1 gives DESC; field 7 is 工资, as the condition above shows.
    QCOMPARE(dialog.order(), QStringLiteral("工资 DESC"));
    dialog.okButton()->click();
    // The request is built by hand from the dialog's condition; run takes the order separately.
    QueryRequest request;
    request.condition = dialog.condition();
    queries_->run(request, dialog.order());
    QCOMPARE(form_->dataModel()->rowCount(), 0);
    // No row satisfies both remaining conditions, so run reports the empty result.
    QCOMPARE(messenger_.lastText(), QStringLiteral("数据库中没有您要查找的记录  "));
}

void TestQuery::sortDialogRows()
{
    TOrderForm two({QStringLiteral("甲"), QStringLiteral("乙")}, {QStringLiteral("甲"), QStringLiteral("乙")});
    // With two fields the first sort row is open and the second waits; with a single field no row
    // is open.
    QVERIFY(two.rows()->fieldBox(0)->isEnabled());
    QVERIFY(!two.rows()->fieldBox(1)->isEnabled());
    TOrderForm one({QStringLiteral("甲")}, {QStringLiteral("甲")});
    QVERIFY(!one.rows()->fieldBox(0)->isEnabled());
    RecordingMessenger m;
    // A local recorder is installed, so the OK message lands in m.
    ScopedMessenger scoped(&m);
    // OK with no sort field set reports it and leaves the order empty.
    two.okButton()->click();
    QCOMPARE(m.lastText(), QStringLiteral("未设置排序字段！  "));
    QVERIFY(two.order().isEmpty());
}

// "排序" sorts the rows; "取消" clears the order without reading the rows again, so the
// next query sorts by the default order.
void TestQuery::sortDialogCancelClearsTheOrder()
{
    openQuery("员工");
    const QString defaultOrder = form_->orderText();
    const int name = form_->fields().indexOf(QStringLiteral("姓名"));
    // The zero-delay shot runs once sortDialog's modal loop starts, picks 姓名 descending and
    // presses OK.
    QTimer::singleShot(0, [name] {
        auto* d = qobject_cast<TOrderForm*>(QApplication::activeModalWidget());
        d->rows()->fieldBox(0)->setCurrentIndex(name);
        emit d->rows()->fieldBox(0)->activated(name);
        d->rows()->directionBox(0)->setCurrentIndex(1);
        d->okButton()->click();
    });
    queries_->sortDialog();
    QCOMPARE(form_->orderText(), QStringLiteral("姓名 DESC"));
    QCOMPARE(form_->dataModel()->order(), QStringLiteral("姓名 DESC"));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    queries_->sortDialog();
    QCOMPARE(form_->orderText(), defaultOrder);
    QCOMPARE(form_->dataModel()->order(), QStringLiteral("姓名 DESC")); // not read again
    QueryRequest request;
    request.condition = QStringLiteral("1=1");
    // "1=1" keeps every row; running with the now default order text reads the model again in that
    // order.
    queries_->run(request, form_->orderText());
    QCOMPARE(form_->dataModel()->order(), defaultOrder);
}

void TestQuery::emptyResultIsReported()
{
    openQuery("商品");
    TQueryForm4 dialog(queries_->context());
    const int price = form_->fields().indexOf(QStringLiteral("单价"));
    dialog.fieldBox()->setCurrentIndex(price);
    emit dialog.fieldBox()->activated(price);
    dialog.fromBox()->setEditText(QStringLiteral("1000"));
    dialog.toBox()->setEditText(QStringLiteral("2000"));
    dialog.okButton()->click();
    // A range query compares with >= and <=, leaves numbers unquoted and puts no spaces around the
    // operators.
    QCOMPARE(dialog.request().condition, QStringLiteral("单价>=1000 and 单价<=2000"));
    queries_->run(dialog.request(), form_->orderText());
    QCOMPARE(messenger_.lastText(), QStringLiteral("数据库中没有您要查找的记录  "));
}

void TestQuery::locateMovesTheCurrentRow()
{
    queries_ = new MainFormQueries(*form_);
    form_->openTableItem(QStringLiteral("员工"));
    form_->enterEntrySystem();
    messenger_.shown.clear();
    // Each pair is a field index and a value to match; the current row moves to the match, row 2
    // for 王.
    queries_->locate({{1, QStringLiteral("王")}});
    QCOMPARE(form_->currentRow(), 2);
    queries_->locate({{1, QStringLiteral("李娜")}, {-1, QString()}, {3, QStringLiteral("销售部")}});
    QCOMPARE(form_->currentRow(), 1);
    queries_->locate({{1, QStringLiteral("赵")}});
    // A failed search leaves the current row as it was, and the message differs for one criterion
    // and for three.
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有此数据！  "));
    queries_->locate({{1, QStringLiteral("李")}, {3, QStringLiteral("财务部")}, {2, QStringLiteral("女")}});
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有此三个数据的组合！  "));
    QCOMPARE(form_->currentRow(), 1);
}

void TestQuery::firstLetterSearchContinuesAndEnds()
{
    openQuery("员工");
    // The single Yes answers the "continue?" question after the first hit; the next search finds
    // nothing more and reports the end.
    messenger_.answers = {RecordingMessenger::Answer::Yes};
    queries_->firstLetterSearch(1, QStringLiteral("l?"));
    QCOMPARE(form_->currentRow(), 1); // 李娜
    QCOMPARE(messenger_.shown.at(messenger_.shown.size() - 2).text, QStringLiteral("已经找到，是否继续查找？  "));
    QCOMPARE(messenger_.lastText(), QStringLiteral("查找结束，没有找到！  "));

    messenger_.shown.clear();
    // No at the question stops the search on the row just found.
    messenger_.answers = {RecordingMessenger::Answer::No};
    queries_->firstLetterSearch(1, QStringLiteral("WF"));
    QCOMPARE(form_->currentRow(), 2); // 王芳, and the search stops there
    QCOMPARE(messenger_.lastText(), QStringLiteral("已经找到，是否继续查找？  "));
}

void TestQuery::queryWayCancelKeepsTheWay()
{
    openQuery("员工");
    form_->setQueryWay(3);
    // The modal dialog is closed without OK, so the way stays 3.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    queries_->setQueryWay();
    QCOMPARE(form_->queryWay(), 3);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TSetWayForm*>(QApplication::activeModalWidget());
        // Option index 1 gives way 2, which is also stored as QueWay in the ini's Form section.
        dialog->options().at(1)->setChecked(true); // 范围查询
        dialog->okButton()->click();
    });
    queries_->setQueryWay();
    QCOMPARE(form_->queryWay(), 2);
    QCOMPARE(ConfigFile(Folders::programIniPath()).readInteger(QStringLiteral("Form"), QStringLiteral("QueWay"), -1), 2);
}

void TestQuery::valueListFillsWhenDroppedDown()
{
    openQuery("员工");
    TQueryForm3 dialog(queries_->context());
    const int dept = form_->fields().indexOf(QStringLiteral("部门"));
    dialog.fieldBox()->setCurrentIndex(dept);
    emit dialog.fieldBox()->activated(dept);
    // Choosing the field leaves the value list empty; fill() then loads three values for 部门 yet
    // selects none.
    QCOMPARE(dialog.valueBox()->count(), 0);
    dialog.valueBox()->fill();
    QCOMPARE(dialog.valueBox()->count(), 3);
    QVERIFY(dialog.valueBox()->currentText().isEmpty());
}

void TestQuery::multiTableQueryJoinsAndFilters()
{
    openQuery("入库单");
    // The shot drives the modal dialog: one column from 入库单, then two from 入库明细.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TSetUniteForm*>(QApplication::activeModalWidget());
        d->chooseTable(QStringLiteral("入库单"));
        d->columnList()->setCurrentRow(0); // 单号
        d->addSelected();
        d->chooseTable(QStringLiteral("商品"));   // replaced: no field was added from it
        d->chooseTable(QStringLiteral("入库明细"));
        d->columnList()->setCurrentRow(0); // 单号
        d->addSelected();
        d->columnList()->setCurrentRow(3); // 数量
        d->addSelected();
        d->okButton()->click();
    });
    queries_->multiTableQuery();
    QVERIFY(form_->multiTable());
    // The aliases a1 and a2 follow the order in which the tables were used, and WHERE joins them
    // on 单号.
    QCOMPARE(form_->joinLines(),
             (QStringList{"SELECT a1.单号,a2.单号,a2.数量", "FROM 入库单 a1,入库明细 a2", "WHERE (a1.单号=a2.单号)"}));
    QCOMPARE(form_->dataModel()->rowCount(), 3);

    // A condition on the join key, with an "or" that must stay inside the join.
    const QueryContext c = queries_->context();
    // Context fields carry the alias, so a condition on field 0 names a1.单号.
    QCOMPARE(c.fields.columns.at(0), QStringLiteral("a1.单号"));
    QueryRequest request;
    request.condition = QueryCondition::comparison(db_->dialect(), c.fields.field(0), QueryCondition::Op::Equal,
                                                   QStringLiteral("RK20261205001"))
                        + QStringLiteral(" or ")
                        + QueryCondition::comparison(db_->dialect(), c.fields.field(2), QueryCondition::Op::Greater,
                                                     QStringLiteral("13"));
    queries_->run(request, {});
    QCOMPARE(form_->dataModel()->rowCount(), 2);
    // showAllRecords drops the condition and restores all three joined rows along with the status
    // count.
    form_->showAllRecords();
    QCOMPARE(form_->dataModel()->rowCount(), 3);
    QCOMPARE(form_->statusText(1), QStringLiteral("当前数据库记录总数为3个！   "));
    // The page shows the join's columns, read only, with the current row.
    auto* page = form_->findChild<StandardPage*>(QStringLiteral("ScrollBox1"));
    // The standard page, found by object name, mirrors the join's fields read-only and follows the
    // current row.
    QVERIFY(page);
    QCOMPARE(page->fields().names, form_->fields().names);
    QCOMPARE(page->fieldCount(), 3);
    QVERIFY(!page->entryMode());
    form_->moveNext();
    QCOMPARE(form_->currentRow(), 1);
    QCOMPARE(page->value(2).toString(), form_->dataModel()->values(1).at(2).toString());
    form_->enterEntrySystem();
    // Entry is refused while a multi-table query is active; opening a single table ends that
    // state.
    QCOMPARE(messenger_.lastText(), QStringLiteral("现在是多表查询状态，需要重新选择数据库表才能进入录入系统！  "));
    form_->openTableItem(QStringLiteral("客户"));
    QVERIFY(!form_->multiTable());
}

void TestQuery::menuCommandsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("dialog");
    // Each row is named by its menu path; the bool says whether the entry system must be entered
    // first, and the string is the dialog's class name.
    const auto row = [](const char* path, bool entry, const char* dialog) {
        QTest::newRow(path) << QString::fromUtf8(path) << entry << QString::fromUtf8(dialog);
    };
    row("查询/单项查询", false, "TQueryForm3");
    row("查询/范围查询", false, "TQueryForm4");
    row("查询/一般查询", false, "TQueryForm2");
    row("查询/高级查询", false, "TQueryForm");
    row("查询/排序", false, "TOrderForm");
    row("查询/定位查找", true, "TFindForm");
}

// The menu hands most commands on by their path; each must reach its dialog.
void TestQuery::menuCommandsOpenTheirDialogs()
{
    QFETCH(QString, path);
    QFETCH(bool, entry);
    QFETCH(QString, dialog);
    openQuery("客户");
    if (entry)
        form_->enterEntrySystem();
    // The session returns the class names of the dialogs the command opened: exactly the expected
    // one, with no message shown.
    QCOMPARE(dialogsOpenedBy(path), QStringList{dialog});
    QVERIFY(messenger_.shown.isEmpty());
}

QTEST_MAIN(TestQuery)
#include "tst_query.moc"
