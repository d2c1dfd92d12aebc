/*
 * Exercises RelationView on the demo system, whose level2 and level3 LevelGrid objects are
 * reloaded from the current row above them. Tests pick a level with focus(), which emits the
 * grid's focused signal, and then trigger the shared toolbar and 编辑 actions, whose target follows
 * that signal. After each write, delete or bulk command they read 库存数量, 数量, 金额 and 合计金额 back
 * through db_ to check that the rules ran. Modal dialogs are answered from a QTimer::singleShot(0)
 * lambda that looks up the active modal widget, or they are bypassed with setConditionEditor.
 */
#include "core/grid/TableWindowModel.h"
#include "core/relations/DetailCascade.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/query/AdvancedQuery.h"
#include "runtime/query/SortRows.h"
#include "runtime/query/ValueBox.h"
#include "runtime/relations/LevelGrid.h"
#include "runtime/relations/PendingRowModel.h"
#include "runtime/relations/RelationView.h"
#include "runtime/relations/SelectDataDialog.h"
#include "runtime/shell/MainMenus.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "support/MainFormSession.h"

using namespace kesto;

// The master-detail view and the query association on the demo system: the related
// grids follow the main record, the commands act on the level that had the focus, the
// writes update the stock and the order total, and citation fills a line.
class TestMasterDetail : public QObject, protected test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    // A session is started before and ended after every test function.
    void init() { startSession(); }
    void cleanup() { endSession(); }
    void levelTwoFollowsTheMasterWithItsColumnsHidden();
    void linesWrittenUpdateStockAndTotalAndComeBackOnDelete();
    void levelThreeFollowsLevelTwo();
    void severalLinesSelectedAreDeletedTogether();
    void queryAssociationShowsTheMatchingRows();
    void conditionButtonAsksTheAdvancedQuery();
    void citationFillsTheNewLineAndStaysOpen();
    void pageInSightAboveTheGridsItsButtonsFollowIt();
    void selectDataLocatesAndTakesPictures();
    void aLineTypedUnderANewOrderIsWrittenWithIt();
    void aNewOrderStartsWithoutTheLinesOfTheOneBefore();
    void aBatchTypedUnderANewLineIsWrittenWithIt();
    void deletingAnOrderTakesItsLinesAlong();
    void aChangedQuantityRecomputesTheLineAndTheTotal();
    void citationWritesThroughTheSourcesRules();
    void bulkCommandsKeepTheRules();
    void freeStatementOnATableWithRulesAsksFirst();
    void screenshots();

private:
    QAction* act(const char* path) { return form_->menus().action(QString::fromUtf8(path)); }
    // Dereferences editing_->relations() without a check, so it is only valid after a
    // master-detail or query-association table has been opened.
    RelationView& view() { return *editing_->relations(); }
    // Returns the first query value as a double; an empty SUM yields NULL, which converts to 0.0.
    double scalar(const char* sql) { return db_->scalar(QString::fromUtf8(sql)).toDouble(); }
    // Opening by menu caption and then entering the entry system is how every master-detail test
    // reaches editable grids.
    void openEntry(const char* caption)
    {
        form_->openTableItem(QString::fromUtf8(caption));
        form_->enterEntrySystem();
    }
    // Builds the request a condition editor hands back when the user typed this text, with only
    // the condition filled in.
    static std::optional<QueryRequest> typedCondition(const char* condition)
    {
        QueryRequest r;
        r.condition = QString::fromUtf8(condition);
        return r;
    }
    // The grid got the focus: the commands go to its level.
    void focus(LevelGrid* g) { Q_EMIT g->focused(g->level()); }
};

void TestMasterDetail::levelTwoFollowsTheMasterWithItsColumnsHidden()
{
    openEntry("入库单主从表");
    LevelGrid* lines = view().level2();
    QVERIFY(lines->isOpen());
    QCOMPARE(lines->table(), QStringLiteral("入库明细"));
    // RK20261201001 is the first order and has two lines.
    QCOMPARE(lines->model()->rowCount(), 2); // RK20261201001
    QVERIFY(lines->view()->isColumnHidden(0)); // the link and copied field 单号
    QVERIFY(!lines->view()->isColumnHidden(1));
    // 入库单主从表 shows no third grid inside the panel.
    QVERIFY(!view().level3()->isVisibleTo(view().panel()));
    form_->moveNext();
    QCOMPARE(lines->model()->rowCount(), 1); // RK20261205001

    form_->enterQuerySystem();
    // The grid is fetched again after the mode switch instead of reusing the pointer taken before
    // it.
    lines = view().level2();
    QCOMPARE(lines->model()->rowCount(), 2);
    QVERIFY(lines->view()->isColumnHidden(0)); // the link
    // In the query system the lines grid is set up as not for entry, though it still follows the
    // master row.
    QVERIFY(!lines->setup().entry);
    form_->moveNext();
    QCOMPARE(lines->model()->rowCount(), 1);
}

void TestMasterDetail::linesWrittenUpdateStockAndTotalAndComeBackOnDelete()
{
    openEntry("入库单主从表");
    LevelGrid* lines = view().level2();
    focus(lines);
    // 增加 on the focused level makes a pending row whose link 单号 is already taken from the current
    // order.
    act("tool/增加")->trigger();
    QVERIFY(lines->rows()->hasPending());
    QCOMPARE(lines->rows()->pendingValues().value(QStringLiteral("单号")).toString(), QStringLiteral("RK20261201001"));
    QVERIFY(lines->applyValues({{"商品编号", "SP003"}, {"商品名称", "洗衣粉"}, {"数量", 10}, {"单价", 12.8}, {"金额", 128}}));
    act("tool/写入")->trigger();
    QVERIFY(!lines->rows()->hasPending());
    QCOMPARE(lines->model()->rowCount(), 3);
    QCOMPARE(scalar("SELECT 库存数量 FROM 商品 WHERE 编号='SP003'"), 90.0);
    // The order held 546 and 420 before; the new line adds 10 × 12.8 = 128, giving 1094, which is
    // also what page field 4 shows. SP003's stock of 90 means it stood at 80 before the +10.
    QCOMPARE(scalar("SELECT 合计金额 FROM 入库单 WHERE 单号='RK20261201001'"), 546.0 + 420.0 + 128.0);
    // The page shows the new total.
    QCOMPARE(editing_->page()->value(4).toDouble(), 1094.0);

    // A line for goods without stock row makes the row.
    act("tool/增加")->trigger();
    lines->applyValues({{"商品编号", "SP099"}, {"商品名称", "新品"}, {"数量", 4}});
    act("tool/写入")->trigger();
    QCOMPARE(scalar("SELECT 库存数量 FROM 商品 WHERE 编号='SP099'"), 4.0);

    // Deleting the line takes its quantity back and re-sums the order.
    lines->view()->setCurrentIndex(lines->rows()->index(2, 1));
    focus(lines);
    act("tool/删除")->trigger();
    QCOMPARE(lines->model()->rowCount(), 3);
    QCOMPARE(scalar("SELECT 库存数量 FROM 商品 WHERE 编号='SP003'"), 80.0);
    QCOMPARE(scalar("SELECT 合计金额 FROM 入库单 WHERE 单号='RK20261201001'"), 966.0);
}

void TestMasterDetail::levelThreeFollowsLevelTwo()
{
    openEntry("出库单主从表");
    form_->moveLast(); // the order due, CK20261210001: the older ones come first by number
    LevelGrid* lines = view().level2();
    LevelGrid* batches = view().level3();
    QCOMPARE(lines->model()->rowCount(), 2);
    QVERIFY(batches->isVisibleTo(view().panel()));
    QCOMPARE(batches->title()->text(), QStringLiteral("出库批次"));
    QCOMPARE(batches->model()->rowCount(), 1);
    // Moving the lines grid to its second row reloads the batches for that line.
    lines->view()->setCurrentIndex(lines->rows()->index(1, 2));
    QCOMPARE(batches->model()->rowCount(), 2);

    // A batch written sums into its line's quantity, which takes the stock.
    const double before = scalar("SELECT 库存数量 FROM 商品 WHERE 编号='SP003'");
    focus(batches);
    act("tool/增加")->trigger();
    // The pending batch takes its link 明细号 from the current line, CK20261210001-2.
    QCOMPARE(batches->rows()->pendingValues().value(QStringLiteral("明细号")).toString(), QStringLiteral("CK20261210001-2"));
    batches->applyValues({{"批次", "B2026-12"}, {"数量", 4}});
    act("tool/写入")->trigger();
    // The line's quantity is recomputed as the sum of its batches, here 9 after adding 4, and only
    // the 4 added leaves the stock.
    QCOMPARE(scalar("SELECT 数量 FROM 出库明细 WHERE 明细号='CK20261210001-2'"), 9.0);
    QCOMPARE(scalar("SELECT 库存数量 FROM 商品 WHERE 编号='SP003'"), before - 4);

    // A click on a result field runs the two formulas of the line, in order, on that line only.
    const int amount = lines->fields().indexOf(QStringLiteral("金额"));
    QVERIFY(amount >= 0);
    // Emitting clicked on the 金额 column of row 1 gives 金额 = 9 × 18.2 and 税额 = 9 × 18.2 × 0.13. The
    // tax and the order total are compared with a tolerance because they are products of doubles.
    // Line -1 keeps its 91.
    Q_EMIT lines->view()->clicked(lines->rows()->index(1, amount));
    QCOMPARE(scalar("SELECT 金额 FROM 出库明细 WHERE 明细号='CK20261210001-2'"), 9 * 18.2);
    QVERIFY(qAbs(scalar("SELECT 税额 FROM 出库明细 WHERE 明细号='CK20261210001-2'") - 9 * 18.2 * 0.13) < 1e-9);
    QCOMPARE(scalar("SELECT 金额 FROM 出库明细 WHERE 明细号='CK20261210001-1'"), 91.0);
    QVERIFY(qAbs(scalar("SELECT 合计金额 FROM 出库单 WHERE 单号='CK20261210001'") - (91.0 + 9 * 18.2)) < 1e-9);
}

void TestMasterDetail::severalLinesSelectedAreDeletedTogether()
{
    openEntry("入库单主从表");
    LevelGrid* lines = view().level2();
    QCOMPARE(lines->model()->rowCount(), 2);
    const double before = scalar("SELECT SUM(库存数量) FROM 商品");
    focus(lines);
    // The multi-select command acts on the focused level's grid, so the main editor's multiSelect
    // stays off.
    act("编辑/选择多行")->trigger();
    QVERIFY(act("编辑/选择多行")->isChecked());
    QVERIFY(!editing_->editor()->multiSelect()); // the level's grid, not the main one
    lines->view()->selectAll();
    QCOMPARE(lines->selectedRows().size(), 2);
    act("tool/删除")->trigger();
    QCOMPARE(lines->model()->rowCount(), 0);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库明细 WHERE 单号='RK20261201001'")).toInt(), 0);
    // Both lines' quantities left the stock.
    QCOMPARE(scalar("SELECT SUM(库存数量) FROM 商品"), before - 12 - 15);
    // Triggering the checkable action again turns it off and puts the grid back to single
    // selection.
    act("编辑/选择多行")->trigger();
    QVERIFY(!act("编辑/选择多行")->isChecked());
    QCOMPARE(lines->view()->selectionMode(), QAbstractItemView::SingleSelection);
}

void TestMasterDetail::queryAssociationShowsTheMatchingRows()
{
    openEntry("商品查询方案查询表");
    LevelGrid* goods = view().level2();
    QVERIFY(goods->isOpen());
    QCOMPARE(goods->model()->rowCount(), 2); // 库存数量 < 100: SP003, SP005
    form_->moveNext();
    QCOMPARE(goods->model()->rowCount(), 2); // 食品
    form_->moveNext();
    QCOMPARE(goods->model()->rowCount(), 0); // no condition
    // The condition field's button: a second statement is refused and nothing stored.
    view().setConditionEditor([](QWidget*, const QString&, const QString&) {
        return typedCondition("1=1; DROP TABLE 商品");
    });
    QVERIFY(view().pageButton(QStringLiteral("条件")));
    QVERIFY(!view().editCondition());
    QVERIFY(db_->tableExists(QStringLiteral("商品")));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("错误   "));
    // A single condition is accepted, stored in the 条件 field of the 未设条件 scheme, and narrows the
    // grid to one row.
    view().setConditionEditor([](QWidget*, const QString&, const QString&) {
        return typedCondition("单位 = '台'");
    });
    QVERIFY(view().editCondition());
    QCOMPARE(goods->model()->rowCount(), 1);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 条件 FROM 商品查询方案 WHERE 方案='未设条件'")).toString(), QStringLiteral("单位 = '台'"));
}

void TestMasterDetail::conditionButtonAsksTheAdvancedQuery()
{
    openEntry("商品查询方案查询表");
    form_->moveNext();
    form_->moveNext(); // 未设条件
    LevelGrid* goods = view().level2();
    QCOMPARE(goods->model()->rowCount(), 0);
    bool asked = false;
    // The button's click blocks in the TQueryForm's exec, and this lambda runs inside it. If no
    // modal dialog is found, asked stays false and the check after the click fails.
    QTimer::singleShot(0, [&asked] {
        auto* dialog = qobject_cast<TQueryForm*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        asked = true;
        dialog->fieldBox()->setCurrentIndex(2); // 类别
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to let
        // the dialog react as if the user had picked 类别.
        Q_EMIT dialog->fieldBox()->activated(2);
        dialog->operatorBox()->setCurrentIndex(0);
        dialog->valueBox()->setEditText(QStringLiteral("食品"));
        dialog->addButton()->click();
        // The first sort row orders by 编号 descending, so among the two 食品 goods SP002 comes first.
        dialog->sortRows()->fieldBox(0)->setCurrentIndex(0); // 编号, descending
        dialog->sortRows()->directionBox(0)->setCurrentIndex(1);
        dialog->okButton()->click();
    });
    QVERIFY(view().pageButton(QStringLiteral("条件")));
    view().pageButton(QStringLiteral("条件"))->click();
    QVERIFY(asked);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 条件 FROM 商品查询方案 WHERE 方案='未设条件'")).toString(),
             QStringLiteral("类别 = '食品'"));
    // The rows of the condition, in the order the dialog gave.
    QCOMPARE(goods->model()->rowCount(), 2);
    QCOMPARE(goods->rows()->rowValues(0).value(QStringLiteral("编号")).toString(), QStringLiteral("SP002"));

    // "取消" changes nothing.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    QVERIFY(!view().editCondition());
    QCOMPARE(goods->model()->rowCount(), 2);
}

void TestMasterDetail::citationFillsTheNewLineAndStaysOpen()
{
    openEntry("出库单主从表");
    const int linesBefore = db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 出库明细")).toInt();
    LevelGrid* lines = view().level2();
    focus(lines);
    act("tool/增加")->trigger();
    // Opens the citation dialog for the pending line's 商品编号; its title is the source table, 商品.
    SelectDataDialog* dialog = view().openCitation(2, QStringLiteral("商品编号"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("商品"));
    QVERIFY(dialog->grid()->model()->rowCount() >= 5);
    dialog->grid()->view()->setCurrentIndex(dialog->grid()->rows()->index(4, 1)); // SP005 电水壶
    // choose() copies 商品编号, 商品名称 and 单价 (89 for SP005) into the pending line and leaves the dialog
    // open.
    dialog->choose();
    QVERIFY(dialog->isVisible());
    const QVariantMap line = lines->rows()->pendingValues();
    QCOMPARE(line.value(QStringLiteral("商品编号")).toString(), QStringLiteral("SP005"));
    QCOMPARE(line.value(QStringLiteral("商品名称")).toString(), QStringLiteral("电水壶"));
    QCOMPARE(line.value(QStringLiteral("单价")).toDouble(), 89.0);
    // Nothing was written.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 出库明细")).toInt(), linesBefore);
    dialog->close();
}

void TestMasterDetail::selectDataLocatesAndTakesPictures()
{
    openEntry("出库单主从表");
    SelectDataDialog* goods = view().openCitation(2, QStringLiteral("商品编号"));
    QVERIFY(goods);
    const auto action = [](SelectDataDialog* d, const char* text) {
        return d->toolBar()->findChild<QAction*>(QString::fromUtf8(text));
    };
    QVERIFY(action(goods, "查找")->isEnabled());
    // 查找 is available on any source, while 图片 is only enabled when the source has a picture field.
    QVERIFY(!action(goods, "图片")->isEnabled()); // 商品 has no picture field
    // One value: the first row whose column starts with it; two: all must match.
    QVERIFY(goods->locate({{1, QStringLiteral("电水")}}));
    QCOMPARE(goods->grid()->currentValues().value(QStringLiteral("编号")).toString(), QStringLiteral("SP005"));
    QVERIFY(goods->locate({{2, QStringLiteral("食品")}, {1, QStringLiteral("矿泉水")}}));
    QCOMPARE(goods->grid()->currentValues().value(QStringLiteral("编号")).toString(), QStringLiteral("SP002"));
    // No row combines 文具 with 矿泉水, so locate fails, shows the message, and the current row stays
    // on SP002.
    QVERIFY(!goods->locate({{2, QStringLiteral("文具")}, {1, QStringLiteral("矿泉水")}}));
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有此二个数据的组合！  "));
    QCOMPARE(goods->grid()->currentValues().value(QStringLiteral("编号")).toString(), QStringLiteral("SP002"));
    goods->close();

    // A source with a picture field: the picture goes into the current row; other files not.
    SelectDataDialog staff(*db_, QStringLiteral("人事管理"), QStringLiteral("员工"), true);
    QVERIFY(action(&staff, "图片")->isEnabled());
    QVERIFY(staff.locate({{0, QStringLiteral("E002")}}));
    QTemporaryDir dir;
    // A 6 × 4 picture is small enough to check exactly: the stored bytes must decode to the same
    // size.
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(dir.filePath(QStringLiteral("p.png"))));
    QVERIFY(staff.insertPicture(dir.filePath(QStringLiteral("p.png"))));
    QImage stored;
    QVERIFY(stored.loadFromData(db_->scalar(QStringLiteral("SELECT 照片 FROM 员工 WHERE 工号='E002'")).toByteArray()));
    QCOMPARE(stored.size(), QSize(6, 4));
    QFile text(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // A file that does not decode as an image is refused. The stored 照片 still decodes afterwards,
    // so the failed insert left it intact.
    QVERIFY(!staff.insertPicture(text.fileName()));
    QVERIFY(stored.loadFromData(db_->scalar(QStringLiteral("SELECT 照片 FROM 员工 WHERE 工号='E002'")).toByteArray()));
}

void TestMasterDetail::pageInSightAboveTheGridsItsButtonsFollowIt()
{
    // A shown window of fixed size is needed for the splitter to lay out real heights.
    form_->resize(1100, 720);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    for (const char* caption : {"出库单主从表", "商品查询方案查询表"}) {
        openEntry(caption);
        // Once laid out: every box of the master record shows, the grids below take the rest.
        QSplitter* split = nullptr;
        StandardPage* page = nullptr;
        // Polls until the splitter named MasterDetailSplitter holds the visible page as its first
        // pane. That pane must be at least the page's preferred height for its width, and the
        // grids' pane must be larger than it.
        QTRY_VERIFY2((split = form_->findChild<QSplitter*>(QStringLiteral("MasterDetailSplitter")))
                         && (page = editing_->page()) && split->widget(0) == page && page->isVisible()
                         && split->sizes().value(0) >= page->preferredHeight(page->width())
                         && split->sizes().value(1) > split->sizes().value(0),
                     caption);
    }
    // The condition's button stays at its box's right end when the box is laid out again.
    QToolButton* button = view().pageButton(QStringLiteral("条件"));
    QVERIFY(button);
    QWidget* box = button->parentWidget();
    // Widening the box by 40 must carry the button with it, keeping its right() at width() − 3.
    box->resize(box->width() + 40, box->height());
    QCOMPARE(button->geometry().right(), box->width() - 3);
    // Leaving and re-entering the entry system rebuilds the button, so it is fetched again and
    // checked at the same place.
    form_->enterQuerySystem();
    form_->enterEntrySystem();
    button = view().pageButton(QStringLiteral("条件"));
    QVERIFY(button);
    QCOMPARE(button->geometry().right(), button->parentWidget()->width() - 3);
}

// Fault report: the line typed before its order was written was thrown away and an
// empty line holding only the link was stored.
void TestMasterDetail::aLineTypedUnderANewOrderIsWrittenWithIt()
{
    openEntry("入库单主从表");
    const double stock = scalar("SELECT 库存数量 FROM 商品 WHERE 编号='SP003'");
    // 增加 on the order proposes a new number starting with RK, and the new order starts with no
    // lines.
    act("tool/增加")->trigger();
    const QString number = editing_->page()->value(0).toString();
    QVERIFY(number.startsWith(QStringLiteral("RK")));
    editing_->page()->setValue(2, QStringLiteral("新供应商"));
    LevelGrid* lines = view().level2();
    QCOMPARE(lines->model()->rowCount(), 0);
    focus(lines);
    act("tool/增加")->trigger();
    // 单价 is given as the text "2.5", which is stored as a number: 金额 = 3 × 2.5 = 7.5.
    QVERIFY(lines->applyValues({{"商品编号", "SP003"}, {"商品名称", "洗衣粉"}, {"数量", 3}, {"单价", "2.5"}}));
    // "写入" follows the level that holds the edit.
    QVERIFY(act("tool/写入")->isEnabled());
    QVERIFY(act("编辑/写入")->isEnabled());
    // One 写入 stores the new order first and then its pending line under the order's number.
    act("tool/写入")->trigger();
    QVERIFY(!lines->rows()->hasPending());
    QVERIFY(!act("tool/写入")->isEnabled());
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库明细 WHERE 单号='%1'").arg(number)).toInt(), 1);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 数量 FROM 入库明细 WHERE 单号='%1'").arg(number)).toDouble(), 3.0);
    // No line may be stored with only its link and an empty 商品编号.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库明细 WHERE 商品编号 IS NULL")).toInt(), 0);
    QCOMPARE(scalar("SELECT 库存数量 FROM 商品 WHERE 编号='SP003'"), stock + 3);
    // The formula and the order's total followed the write, no click needed.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 金额 FROM 入库明细 WHERE 单号='%1'").arg(number)).toDouble(), 7.5);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 合计金额 FROM 入库单 WHERE 单号='%1'").arg(number)).toDouble(), 7.5);
    QCOMPARE(lines->model()->rowCount(), 1);
}

// Fault report: after "增加" or "复制记录" on the order the grids kept the old order's
// lines, and a new line took the old order's link.
void TestMasterDetail::aNewOrderStartsWithoutTheLinesOfTheOneBefore()
{
    openEntry("入库单主从表");
    LevelGrid* lines = view().level2();
    QCOMPARE(lines->model()->rowCount(), 2);
    const QString old = editing_->page()->value(0).toString();
    const int oldLines = db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库明细 WHERE 单号='%1'").arg(old)).toInt();
    // Each master command must start a record with no lines, and a new line must not take the old
    // order's 单号.
    for (const char* command : {"tool/增加", "编辑/复制记录", "tool/插入"}) {
        qDebug() << "after" << command;
        act(command)->trigger();
        QCOMPARE(lines->model()->rowCount(), 0);
        focus(lines);
        act("tool/增加")->trigger();
        QVERIFY(lines->rows()->pendingValues().value(QStringLiteral("单号")).toString() != old);
        QVERIFY(lines->applyValues({{"商品编号", "SP001"}, {"数量", 1}}));
        // Cancelling the master record and deleting the pending line discards both; moveFirst
        // returns to the old order before the next command.
        editing_->editor()->cancel();
        focus(lines);
        act("tool/删除")->trigger(); // drops the row not yet written
        QVERIFY(!lines->rows()->hasPending());
        form_->moveFirst();
    }
    // The old order's lines survive all three rounds unchanged.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库明细 WHERE 单号='%1'").arg(old)).toInt(), oldLines);
}

// The same one level down: a batch typed under a line not yet written. The line's
// quantity is the sum of its batches, never an empty value.
void TestMasterDetail::aBatchTypedUnderANewLineIsWrittenWithIt()
{
    openEntry("出库单主从表");
    form_->moveLast();
    const QString order = editing_->page()->value(0).toString();
    const double stock = scalar("SELECT 库存数量 FROM 商品 WHERE 编号='SP001'");
    LevelGrid* lines = view().level2();
    LevelGrid* batches = view().level3();
    focus(lines);
    act("tool/增加")->trigger();
    // The new line gets no 数量 of its own; it must come from its batches.
    QVERIFY(lines->applyValues({{"明细号", order + QStringLiteral("-9")}, {"商品编号", "SP001"}, {"单价", 3}}));
    focus(batches);
    act("tool/增加")->trigger();
    QVERIFY(batches->applyValues({{"批次", "B9"}, {"数量", 4}}));
    // 写入 stores the pending line and then its batch. The line's 数量 becomes 4 from the batch, its
    // 金额 becomes 4 × 3 = 12, and 4 leaves SP001's stock.
    act("tool/写入")->trigger();
    QVERIFY(!lines->rows()->hasPending());
    QVERIFY(!batches->rows()->hasPending());
    const QString line = QStringLiteral("明细号='%1-9'").arg(order);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 数量 FROM 出库明细 WHERE ") + line).toDouble(), 4.0);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 金额 FROM 出库明细 WHERE ") + line).toDouble(), 12.0);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 出库批次 WHERE ") + line).toInt(), 1);
    QCOMPARE(scalar("SELECT 库存数量 FROM 商品 WHERE 编号='SP001'"), stock - 4);
}

void TestMasterDetail::deletingAnOrderTakesItsLinesAlong()
{
    openEntry("出库单主从表");
    form_->moveLast();
    const QString order = editing_->page()->value(0).toString();
    const double stock = scalar("SELECT SUM(库存数量) FROM 商品");
    const double taken = db_->scalar(QStringLiteral("SELECT SUM(数量) FROM 出库明细 WHERE 单号='%1'").arg(order)).toDouble();
    const int lineCount = db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 出库明细 WHERE 单号='%1'").arg(order)).toInt();
    // Batches link to lines only through 明细号, so they are counted with a join on the order's
    // lines.
    const int batchCount = db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 出库批次 b JOIN 出库明细 l ON b.明细号 = l.明细号 "
                                                      "WHERE l.单号='%1'").arg(order)).toInt();
    QVERIFY(lineCount > 0 && batchCount > 0);
    // Focusing and clicking the main grid sends 删除 to the master level rather than to a detail
    // grid.
    form_->DBGrid1()->setFocus();
    Q_EMIT form_->DBGrid1()->clicked(form_->DBGrid1()->currentIndex());
    act("tool/删除")->trigger();
    // The confirmation counts the lines and batches that go along with the order.
    QCOMPARE(messenger_.lastText(), DetailCascade::question(lineCount + batchCount));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 出库单 WHERE 单号='%1'").arg(order)).toInt(), 0);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 出库明细 WHERE 单号='%1'").arg(order)).toInt(), 0);
    // LIKE works here because each batch's 明细号 begins with its order number, as in
    // CK20261210001-2.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 出库批次 WHERE 明细号 LIKE '%1%'").arg(order)).toInt(), 0);
    // What the lines took out of stock came back.
    QCOMPARE(scalar("SELECT SUM(库存数量) FROM 商品"), stock + taken);
}

void TestMasterDetail::bulkCommandsKeepTheRules()
{
    const double stock = scalar("SELECT SUM(库存数量) FROM 商品");
    const double lines = scalar("SELECT COUNT(*) FROM 入库明细");
    const double received = scalar("SELECT SUM(数量) FROM 入库明细");
    QVERIFY(lines > 1);
    openEntry("入库明细");
    RecordEditor& editor = *editing_->editor();
    // "批量修改": the stock follows the new quantities, the amounts are computed again.
    QVERIFY(editor.batchModify(QStringLiteral("数量"), QStringLiteral("7"), QString()));
    QCOMPARE(scalar("SELECT SUM(库存数量) FROM 商品"), stock - received + 7 * lines);
    QCOMPARE(scalar("SELECT COUNT(*) FROM 入库明细 WHERE 金额 IS NULL OR ABS(金额 - 7 * 单价) > 0.001"), 0.0);
    // "高级批量修改" with a condition: only the rows it picks.
    QVERIFY(editor.advancedBatchModify({{QStringLiteral("数量"), FieldKind::String, QStringLiteral("2")}},
                                       QStringLiteral("商品编号 = 'SP001'")));
    const double sp001 = scalar("SELECT COUNT(*) FROM 入库明细 WHERE 商品编号 = 'SP001'");
    QVERIFY(sp001 > 0);
    QCOMPARE(scalar("SELECT SUM(库存数量) FROM 商品"), stock - received + 7 * lines - 5 * sp001);
    QCOMPARE(scalar("SELECT SUM(金额) FROM 入库明细 WHERE 商品编号 = 'SP001'"),
             scalar("SELECT SUM(2 * 单价) FROM 入库明细 WHERE 商品编号 = 'SP001'"));

    // "全部删除" of the orders: their lines go along and what they received leaves the stock.
    const double now = scalar("SELECT SUM(库存数量) FROM 商品");
    const double left = scalar("SELECT SUM(数量) FROM 入库明细");
    openEntry("入库单主从表");
    // Deleting every order removes all lines with them, and the quantities still on those lines
    // leave the stock.
    QVERIFY(editing_->editor()->deleteAll());
    QCOMPARE(scalar("SELECT COUNT(*) FROM 入库单"), 0.0);
    QCOMPARE(scalar("SELECT COUNT(*) FROM 入库明细"), 0.0);
    QCOMPARE(scalar("SELECT SUM(库存数量) FROM 商品"), now - left);
}

void TestMasterDetail::freeStatementOnATableWithRulesAsksFirst()
{
    openEntry("入库明细");
    // The Cancel answer refuses the statement after the warning that the table's rules would not
    // run, so the quantities stay.
    messenger_.answers = {Messenger::Answer::Cancel};
    QVERIFY(!editing_->editor()->runSql(QStringLiteral("UPDATE 入库明细 SET 数量 = 0")));
    QVERIFY(messenger_.lastText().contains(QStringLiteral("不执行这些规则")));
    QVERIFY(scalar("SELECT SUM(数量) FROM 入库明细") > 0);
    messenger_.answers = {Messenger::Answer::Ok};
    QVERIFY(editing_->editor()->runSql(QStringLiteral("UPDATE 入库明细 SET 数量 = 0")));
    QCOMPARE(scalar("SELECT SUM(数量) FROM 入库明细"), 0.0);
    // A table without rules runs the statement without asking.
    openEntry("员工");
    messenger_.shown.clear();
    QVERIFY(editing_->editor()->runSql(QStringLiteral("UPDATE 员工 SET 姓名 = 姓名")));
    QVERIFY(messenger_.shown.isEmpty());
}

void TestMasterDetail::aChangedQuantityRecomputesTheLineAndTheTotal()
{
    openEntry("入库单主从表");
    const QString order = editing_->page()->value(0).toString();
    LevelGrid* lines = view().level2();
    lines->view()->setCurrentIndex(lines->rows()->index(0, 1));
    const double price = lines->currentValues().value(QStringLiteral("单价")).toDouble();
    const QString goods = lines->currentValues().value(QStringLiteral("商品编号")).toString();
    // Applying a value to the current saved line writes it at once. The line's 金额 becomes 20 × 单价,
    // and the order total equals SUM(数量 × 单价).
    QVERIFY(lines->applyValues({{"数量", 20}}));
    // The line by its order and goods: a server's stored order may show it elsewhere.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 金额 FROM 入库明细 WHERE 单号='%1' AND 商品编号='%2'").arg(order, goods)).toDouble(),
             20 * price);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 合计金额 FROM 入库单 WHERE 单号='%1'").arg(order)).toDouble(),
             db_->scalar(QStringLiteral("SELECT SUM(数量*单价) FROM 入库明细 WHERE 单号='%1'").arg(order)).toDouble());
}

// "选择数据" edits the source table under that table's own rules.
void TestMasterDetail::citationWritesThroughTheSourcesRules()
{
    openEntry("出库单主从表");
    SelectDataDialog* goods = view().openCitation(2, QStringLiteral("商品编号"));
    QVERIFY(goods);
    // A new goods row with the existing 编号 SP001 is posted through the dialog's grid. The post
    // succeeds while the goods table's duplicate prompt names 编号.
    goods->grid()->append();
    QVERIFY(goods->grid()->applyValues({{"编号", "SP001"}, {"名称", "重复的编号"}}));
    QVERIFY(goods->grid()->post());
    // The goods' duplicate prompt on 编号 spoke.
    QVERIFY(messenger_.lastText().contains(QStringLiteral("编号")));
    goods->close();
}

void TestMasterDetail::screenshots()
{
    // The test is skipped rather than failed when no folder is given.
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOTS");
    if (out.isEmpty())
        QSKIP("set KESTO_SCREENSHOTS to a folder to write the pictures");
    form_->resize(1100, 720);
    form_->show();
    openEntry("出库单主从表");
    // Each short wait lets layout and painting settle before the grab.
    QTest::qWait(100);
    QVERIFY(form_->grab().save(out + QStringLiteral("/masterdetail-entry.png")));
    form_->enterQuerySystem();
    QTest::qWait(100);
    QVERIFY(form_->grab().save(out + QStringLiteral("/masterdetail-query.png")));
    openEntry("商品查询方案查询表");
    QTest::qWait(100);
    QVERIFY(form_->grab().save(out + QStringLiteral("/queryassociation.png")));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMasterDetail)
#include "tst_masterdetail.moc"
