// The main window: the entry and query systems and the query commands.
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
#include "core/query/MultiTableQuery.h"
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

namespace kesto {

using namespace mainform;

// --- modes ----------------------------------------------------------------------------

CommandStates::TableContext TMainForm::tableContext() const
{
    // Gathers what CommandStates needs to enable or disable commands: whether the database dialect
    // is embedded, whether the table has a picture field (a negative index means none), the user's
    // administrator type and the print right.
    const UserRights& r = CurrentUser::instance().rights;
    CommandStates::TableContext t;
    t.embeddedDatabase = db_.dialect().embedded();
    t.hasPictureField = fields_.pictureField >= 0;
    t.administrator = r.type;
    t.mayPrint = r.print;
    return t;
}

// The user's sort text wins. Without it, the auto-number field is used in ascending order, for
// example ident("ID") + " ASC". With neither, the result is empty and the database's own order
// applies.
QString TMainForm::defaultOrder() const
{
    if (!sortText_.isEmpty())
        return orderClause(db_.dialect(), sortText_);
    if (autoNumber_)
        return db_.dialect().ident(autoNumber_->field) + QStringLiteral(" ASC");
    return {};
}

// Each part is put in parentheses so that an OR inside either part stays bound to it. For example,
// "A>1" and "B='x'" give "(A>1) AND (B='x')". When one part is empty, the other is returned as it
// is, and two empty parts give an empty condition.
QString TMainForm::combinedCondition() const
{
    if (filterText_.isEmpty())
        return navigatorCondition_;
    if (navigatorCondition_.isEmpty())
        return filterText_;
    return QLatin1Char('(') + filterText_ + QStringLiteral(") AND (") + navigatorCondition_ + QLatin1Char(')');
}

// Returns false when there is no model or the model refuses the source. The error's own message is
// dropped and only failText is shown. dressModel runs only after a successful switch.
bool TMainForm::showSource(const QString& condition, const QString& order, const QString& failText,
                           const QString& failCaption)
{
    if (!model_)
        return false;
    try {
        model_->setSource(currentTable_, condition, order);
    } catch (const Error&) {
        Messenger::current().error(failText, failCaption);
        return false;
    }
    dressModel();
    return true;
}

// After every new statement: titles from the aliases, display formats from the field
// kinds, capped widths, the first row current.
void TMainForm::dressModel()
{
    model_->setDisplayNames(fields_.aliases);
    QList<FieldKind> kinds;
    // A column's stored type name decides its kind when it maps to a known kind. Otherwise the
    // kind the model reports is used.
    for (int i = 0; i < model_->columnCount(); ++i)
        kinds.append(fieldKindFromName(fields_.typeNames.value(i)).value_or(model_->columnKind(i)));
    model_->setColumnKinds(kinds);
    capColumnWidths();
    // The row check keeps an empty result from setting a current row. moveTo also returns early on
    // zero rows.
    if (model_->rowCount() > 0)
        moveTo(0);
}

// Columns as wide as their title and the rows on screen, at most 100 pixels. Only the
// rows in view are measured: the model reads nothing more than what is shown.
void TMainForm::capColumnWidths()
{
    if (!model_)
        return;
    QHeaderView* header = grid_->horizontalHeader();
    const QFontMetrics fm(grid_->font());
    // visualIndexAt gives -1 when no row lies at that point, so the first row falls back to 0.
    int first = std::max(0, grid_->verticalHeader()->visualIndexAt(0));
    int last = grid_->verticalHeader()->visualIndexAt(grid_->viewport()->height());
    // When the viewport reaches past the last row, the last visible row is estimated from the
    // default row height. For example, a 300 px viewport with 30 px rows gives first + 10. The
    // max(1, …) keeps a zero height from dividing by zero.
    if (last < 0)
        last = first + grid_->viewport()->height() / std::max(1, grid_->verticalHeader()->defaultSectionSize());
    // With zero rows last becomes -1, so the inner loop measures nothing and only the title widths
    // count.
    last = std::min(last, model_->rowCount() - 1);
    for (int c = 0; c < header->count(); ++c) {
        int w = header->sectionSizeHint(c);
        for (int r = first; r <= last; ++r)
            w = std::max(w, fm.horizontalAdvance(model_->data(model_->index(r, c)).toString()) + 10);
        header->resizeSection(c, std::min(w, MaxColumnWidth));
    }
}

// After the logon a subsystem is entered only with its right, whoever asks.
bool TMainForm::mayEnter(WorkMode mode) const
{
    // Before start-up finishes, every mode may be entered without checking rights.
    if (!started_)
        return true;
    const UserRights& r = CurrentUser::instance().rights;
    return mode == WorkMode::Entry ? r.input : r.query;
}

void TMainForm::enterEntrySystem()
{
    if (!mayEnter(WorkMode::Entry))
        return;
    // Query-only virtual tables and multi-table joins cannot be edited, so both are refused with a
    // warning and the mode stays unchanged.
    if (virtualKind_ == VirtualKind::QueryOnly) {
        Messenger::current().warning(s("当前数据库表是虚表，不能进入录入系统，请重新选择数据库表！  "), Warning2);
        return;
    }
    if (multiTable_) {
        Messenger::current().warning(s("现在是多表查询状态，需要重新选择数据库表才能进入录入系统！  "), Warning2);
        return;
    }
    mode_ = WorkMode::Entry;
    filterText_.clear();
    navigatorCondition_.clear();
    // Only real tables are reopened, unfiltered and in the default order. Other virtual kinds keep
    // the rows already shown.
    if (virtualKind_ == VirtualKind::Real && model_) {
        if (showSource({}, defaultOrder(), s("文件打开出错！  "), Warning2))
            refreshRecordCount();
    }
    states_.enterEntrySystem(tableContext());
    menus_->apply(states_);
    // Only plain tables rename the first tab after the table.
    if (tableKind_ == TableKind::Plain)
        pageControl_->setTabText(0, currentTable_);
    setWindowTitle(currentSystem_ + QLatin1Char('\\') + currentTable_ + s("\\录入系统"));
    Q_EMIT modeChanged(mode_);
}

void TMainForm::enterQuerySystem()
{
    if (!mayEnter(WorkMode::Query))
        return;
    // Unlike the entry system, no table kind is refused here. The default order is kept in
    // orderText_ so that later navigator filtering in this mode reuses it.
    mode_ = WorkMode::Query;
    filterText_.clear();
    navigatorCondition_.clear();
    orderText_ = defaultOrder();
    if (virtualKind_ == VirtualKind::Real && model_) {
        if (showSource({}, orderText_, s("文件打开出错！  "), ErrorCaption))
            refreshRecordCount();
    }
    states_.enterQuerySystem(tableContext());
    menus_->apply(states_);
    if (!menus_->action(s("视图/导航栏"))->isChecked())
        menus_->action(s("视图/导航栏"))->setChecked(true); // arranges the views
    setWindowTitle(currentSystem_ + QLatin1Char('\\') + currentTable_ + s("\\查询系统"));
    Q_EMIT modeChanged(mode_);
}

void TMainForm::queryButton()
{
    if (mode_ == WorkMode::None || currentTable_.isEmpty())
        return;
    // In the entry system the same button asks for a locate command instead of a query.
    if (mode_ == WorkMode::Entry) {
        Q_EMIT commandRequested(Cmd::Locate);
        return;
    }
    if (virtualKind_ != VirtualKind::Real) {
        Messenger::current().warning(s("此表不能进行查询！  "), Warning2);
        return;
    }
    // A stored queWay_ of 0 means the user is asked each time. Any other stored way skips the
    // dialog.
    int way = queWay_;
    if (way == 0) {
        TWayForm dialog(this);
        dialog.exec();
        way = dialog.way();
    }
    static constexpr Cmd queries[] = {Cmd::SingleItemQuery, Cmd::RangeQuery, Cmd::GeneralQuery, Cmd::AdvancedQuery};
    // Ways 1 to 4 map onto the array by index, for example way 3 gives queries[2], GeneralQuery.
    // Way 5 shows all records. A 0 from a cancelled dialog, or any other value, does nothing.
    if (way >= 1 && way <= 4)
        Q_EMIT commandRequested(queries[way - 1]);
    else if (way == 5)
        showAllRecords();
}

bool TMainForm::runQuery(const QString& condition, const QString& order)
{
    if (!model_)
        return false;
    // An empty order falls back to the default only for single tables. A join keeps the empty
    // order, since it has no default.
    const QString newOrder = order.isEmpty() && !multiTable_ ? defaultOrder() : order;
    try {
        // A join rebuilds its statement from the stored join lines with the condition added. A
        // single table just changes its source.
        if (multiTable_)
            model_->setStatement(joinWithCondition(joinLines_, condition), {}, newOrder);
        else
            model_->setSource(currentTable_, condition, newOrder);
    } catch (const Error& e) {
        // The rows of the last good query stay.
        Messenger::current().error(e.message(), ErrorCaption);
        return false;
    }
    // State is stored only after success. The condition becomes the filter and the navigator
    // condition is dropped, so combinedCondition now equals this query.
    filterText_ = condition;
    orderText_ = newOrder;
    navigatorCondition_.clear();
    dressModel();
    showQueryCount();
    return true;
}

void TMainForm::showQueryCount()
{
    // replaceShownCount later swaps only the number inside this text, between its first digit and
    // "个".
    status_[1]->setText(model_ ? s("当前数据库记录总数为") + QString::number(model_->rowCount()) + s("个！   ")
                               : QString());
}

void TMainForm::clearQueryOrder()
{
    // A join has no default order, so it is reset to empty.
    orderText_ = multiTable_ ? QString() : defaultOrder();
}

void TMainForm::showAllRecords()
{
    if (!model_)
        return;
    // Both conditions are cleared. For a single table the order also goes back to the default,
    // while a join keeps orderText_.
    filterText_.clear();
    navigatorCondition_.clear();
    if (multiTable_) {
        // All records of a multi-table query are those of the plain join.
        model_->setStatement(joinWithCondition(joinLines_, {}), {}, orderText_);
        dressModel();
        showQueryCount();
        return;
    }
    orderText_ = defaultOrder();
    if (showSource({}, orderText_, s("文件打开出错！  "), ErrorCaption))
        showQueryCount();
}

void TMainForm::showJoin(const QStringList& lines, const TableFields& fields)
{
    // The model is created only the first time, with the window as its parent.
    if (!model_)
        setModel(new TableWindowModel(db_, this));
    // The statement is set before any of the window's fields change, so a statement that throws
    // leaves them as they were.
    model_->setStatement(joinWithCondition(lines, {}));
    joinLines_ = lines;
    fields_ = fields;
    // With this flag set, runQuery and showAllRecords use joinLines_, and both the entry system
    // and column sorting are refused.
    multiTable_ = true;
    currentTable_.clear(); // no table of the catalogue is open for editing
    filterText_.clear();
    orderText_.clear();
    navigatorCondition_.clear();
    // A join is always shown in the query system.
    mode_ = WorkMode::Query;
    states_.enterQuerySystem(tableContext());
    menus_->apply(states_);
    setWindowTitle(currentSystem_ + s("\\多表查询\\查询系统"));
    dressModel();
    refreshRecordCount();
    Q_EMIT tableOpened();
    Q_EMIT modeChanged(mode_);
}

void TMainForm::sortByColumn(int column)
{
    // Joins, columns outside fields_ and fields marked unsortable are ignored.
    if (!model_ || multiTable_ || column < 0 || column >= fields_.count() || !fields_.isSortable(column))
        return;
    // The order is remembered only once the database has accepted it.
    const QString order = db_.dialect().ident(fields_.names[column]);
    // The current filter and navigator condition are kept. The bare identifier leaves the
    // direction to the database.
    model_->setSource(currentTable_, combinedCondition(), order);
    orderText_ = order;
    dressModel();
}

} // namespace kesto
