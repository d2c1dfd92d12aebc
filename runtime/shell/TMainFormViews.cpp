// The main window: navigation, status bar, navigator and view arrangement.
#include "runtime/shell/TMainForm.h"
#include "runtime/shell/TMainFormParts.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/grid/DisplayText.h"
#include "core/grid/TableWindowModel.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/RelationSections.h"
#include "core/workspace/Navigator.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/NavigatorPanel.h"
#include "runtime/shell/TWayForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kesto {

using namespace mainform;

// --- navigation and status ------------------------------------------------------------

int TMainForm::currentRow() const
{
    // Without a model this gives -1, and an invalid current index also gives row -1.
    return model_ ? grid_->currentIndex().row() : -1;
}

QSqlRecord TMainForm::currentRecord() const
{
    const int row = currentRow();
    // An empty QSqlRecord stands for "no current row".
    return row >= 0 ? model_->record(row) : QSqlRecord();
}

void TMainForm::moveTo(int row)
{
    if (!model_ || model_->rowCount() == 0)
        return;
    // The row is clamped into range: with 5 rows, moveTo(7) goes to row 4 and moveTo(-1) to row 0.
    // The current column is kept, and an invalid column of -1 becomes 0.
    row = std::clamp(row, 0, model_->rowCount() - 1);
    const int column = std::max(0, grid_->currentIndex().column());
    grid_->setCurrentIndex(model_->index(row, column));
}

void TMainForm::moveFirst() { moveTo(0); }
// At the first row the request for -1 is clamped back to 0, so the move stays put. With no current
// row, moveNext asks for 0.
void TMainForm::movePrior() { moveTo(currentRow() - 1); }
void TMainForm::moveNext() { moveTo(currentRow() + 1); }
void TMainForm::moveLast()
{
    if (model_)
        model_->finishCount(); // the last row, not the last one shown so far
    // Without a model, moveTo(0) returns at once.
    moveTo(model_ ? model_->rowCount() - 1 : 0);
}

void TMainForm::updateCurrentRecordText()
{
    const int row = currentRow();
    // The signal is sent in both branches, with -1 when no row is current.
    if (row < 0) {
        status_[0]->setText(s("当前记录: "));
        Q_EMIT currentRecordChanged(row);
        return;
    }
    const QVariantList values = model_->values(row);
    QStringList shown;
    // At most the first three values are shown, each formatted for its column kind and joined by
    // two spaces.
    for (int i = 0; i < values.size() && i < 3; ++i)
        shown.append(displayText(values[i], model_->columnKind(i)));
    status_[0]->setText(s("当前记录: ") + shown.join(QStringLiteral("  ")));
    Q_EMIT currentRecordChanged(row);
}

void TMainForm::showRowAgain(int row, bool reread)
{
    if (model_)
        replaceShownCount(model_->rowCount());
    // The method moves only to a valid row other than the current one. Otherwise it rereads the
    // text, and only when asked to.
    if (row >= 0 && row != currentRow() && model_ && row < model_->rowCount())
        moveTo(row);
    else if (reread)
        updateCurrentRecordText();
}

void TMainForm::replaceShownCount(int rows)
{
    const QString text = status_[1]->text();
    if (text.isEmpty())
        return;
    // digits is the index of the first digit, or the text length when there is none.
    const qsizetype digits = std::find_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }) - text.begin();
    const qsizetype end = text.indexOf(s("个"), digits);
    // Only the number between the first digit and the next "个" changes. For example, "当前记录总数为12个！"
    // with 13 rows becomes "当前记录总数为13个！". When there is no digit or no "个" after it, indexOf
    // yields -1 and the text stays.
    if (end > digits)
        status_[1]->setText(text.left(digits) + QString::number(rows) + text.mid(end));
}

void TMainForm::refreshRecordCount()
{
    status_[1]->setText(model_ ? s("当前记录总数为") + QString::number(model_->rowCount()) + s("个！   ")
                               : QString());
}

// A clicked navigator node: any filter goes; a choice filters by its field. A filter the
// database refuses leaves the rows unfiltered.
void TMainForm::filterByNavigator(const QString& field, const QString& value)
{
    if (!model_)
        return;
    // An empty field drops the navigator condition, so only the filter remains.
    navigatorCondition_ = field.isEmpty() ? QString() : navigatorFilter(db_.dialect(), field, value);
    // The query system keeps the order of its last query, while the entry system uses the default
    // order.
    const QString order = mode_ == WorkMode::Query ? orderText_ : defaultOrder();
    try {
        model_->setSource(currentTable_, combinedCondition(), order);
    } catch (const Error& e) {
        // The refused navigator condition is dropped and the source is tried again with the filter
        // alone. A second failure is ignored, and the model keeps whatever it then holds.
        navigatorCondition_.clear();
        Messenger::current().error(e.message(), ErrorCaption);
        try {
            model_->setSource(currentTable_, combinedCondition(), order);
        } catch (const Error&) {
        }
    }
    dressModel();
    refreshRecordCount();
}

// --- views ----------------------------------------------------------------------------

void TMainForm::setPageVisible(bool on)
{
    QAction* a = menus_->action(s("视图/页面视图"));
    // The blocker stops the action's toggled handler, so the views are arranged once, by the next
    // line.
    const QSignalBlocker b(a);
    a->setChecked(on);
    arrangeViews();
}

void TMainForm::setGridVisible(bool on)
{
    QAction* a = menus_->action(s("视图/表格视图"));
    const QSignalBlocker b(a);
    a->setChecked(on);
    arrangeViews();
}

void TMainForm::setNavigatorVisible(bool on)
{
    QAction* a = menus_->action(s("视图/导航栏"));
    const QSignalBlocker b(a);
    a->setChecked(on);
    arrangeViews();
}

void TMainForm::setArrangement(int layout)
{
    // 1 picks the top-and-bottom arrangement and any other value the side-by-side one.
    menus_->action(layout == 1 ? s("视图/上下结构") : s("视图/左右结构"))->setChecked(true);
    arrangeViews();
}

void TMainForm::placeGrid(QVBoxLayout* into)
{
    // A grid already in the target layout is not added a second time.
    if (into->indexOf(grid_) >= 0)
        return;
    into->addWidget(grid_, 1);
}

void TMainForm::arrangeViews()
{
    MainMenus& m = *menus_;
    ViewChoice choice;
    // The four menu checks are the only input. kesto::arrangeViews turns them into the
    // arrangement, and the rest of this method only applies it.
    choice.page = m.action(s("视图/页面视图"))->isChecked();
    choice.grid = m.action(s("视图/表格视图"))->isChecked();
    choice.navigator = m.action(s("视图/导航栏"))->isChecked();
    choice.layout = m.action(s("视图/上下结构"))->isChecked() ? 1 : 0;
    const ViewArrangement a = kesto::arrangeViews(choice);
    // The grid action is checked again without firing its handler, which would call this method
    // once more.
    if (a.gridCheckedAgain) {
        QAction* grid = m.action(s("视图/表格视图"));
        const QSignalBlocker b(grid);
        grid->setChecked(true);
    }

    if (a.gridBelowPage)
        placeGrid(bottomLayout_);
    else if (a.gridInLeftColumn)
        placeGrid(leftLayout_);
    else
        placeGrid(rightLayout_);
    grid_->setVisible(a.gridVisible);
    bottomPanel_->setVisible(a.gridBelowPage);

    // The navigator is shown only while the left column that holds it is shown.
    navigator_->setVisible(a.navigatorVisible && a.leftColumnVisible);
    // The navigator gets a fixed height only while the grid shares the left column and is visible.
    // Otherwise the limits are lifted and it stretches to fill the column.
    if (a.navigatorHeight > 0 && a.gridInLeftColumn && a.gridVisible) {
        navigator_->setFixedHeight(a.navigatorHeight);
        leftLayout_->setStretchFactor(navigator_, 0);
    } else {
        navigator_->setMinimumHeight(0);
        navigator_->setMaximumHeight(QWIDGETSIZE_MAX);
        leftLayout_->setStretchFactor(navigator_, 1);
    }
    leftColumn_->setVisible(a.leftColumnVisible);
    rightArea_->setVisible(a.rightAreaVisible);
    pageControl_->setVisible(a.pageVisible);

    const int total = std::max(top_->width(), width());
    const int handle = top_->handleWidth();
    if (a.leftColumnVisible && a.rightAreaVisible) {
        // With a total of 1000 px and a 5 px handle: a set rightAreaWidth gives right 642 and left
        // 353. Otherwise right is 1000 − 160 − 5 = 835 and left is 160.
        const int right = a.rightAreaWidth > 0 ? RightAreaWidth : total - NavigatorColumnWidth - handle;
        top_->setSizes({std::max(0, total - right - handle), right});
    }
    if (a.gridBelowPage) {
        // A height of at least 400 is assumed. For example, outer 600, gridBelowHeight 200 and a 5
        // px handle give sizes 395 and 200.
        const int height = std::max(outer_->height(), 400);
        outer_->setSizes({height - a.gridBelowHeight - outer_->handleWidth(), a.gridBelowHeight});
    }
    Q_EMIT viewsArranged();
}

} // namespace kesto
