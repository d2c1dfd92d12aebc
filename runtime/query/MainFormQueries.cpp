/*
 * Connects the main form's query menus and commands to the query dialogs and applies their results
 * to the form. A QueryContext is built for either the current table or the multi-table join, whose
 * column sources come from join_, set by multiTableQuery. A result either filters the rows with an
 * order, steps through a first-letter search, or locates one row by up to four values. Settings
 * dialogs for the query way and the default order are opened here too.
 */
#include "runtime/query/MainFormQueries.h"

#include "controls/Messenger.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/query/PinyinInitials.h"
#include "core/query/QuerySettings.h"
#include "core/query/RowSearch.h"
#include "runtime/query/AdvancedQuery.h"
#include "runtime/query/FindDialog.h"
#include "runtime/query/MultiTableDialog.h"
#include "runtime/query/OrderDialogs.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QTableView>

namespace kesto {

MainFormQueries::MainFormQueries(TMainForm& form) : QObject(&form), form_(form)
{
    MainMenus& m = form.menus();
    connect(m.command(Cmd::SingleItemQuery), &QAction::triggered, this, [this] { singleItemQuery(); });
    connect(m.command(Cmd::RangeQuery), &QAction::triggered, this, [this] { rangeQuery(); });
    connect(m.action(QStringLiteral("查询/多表查询")), &QAction::triggered, this, [this] { multiTableQuery(); });
    connect(m.action(QStringLiteral("系统设置/查询方式设置")), &QAction::triggered, this, [this] { setQueryWay(); });
    connect(m.action(QStringLiteral("系统设置/设置排序字段")), &QAction::triggered, this, [this] { setDefaultOrder(); });
    // Commands from the form take the same paths as the menus; commands not listed in command are
    // ignored.
    connect(&form, &TMainForm::commandRequested, this, &MainFormQueries::command);
}

void MainFormQueries::command(Cmd command)
{
    switch (command) {
    case Cmd::SingleItemQuery: singleItemQuery(); break;
    case Cmd::RangeQuery: rangeQuery(); break;
    case Cmd::GeneralQuery: generalQuery(); break;
    case Cmd::AdvancedQuery: advancedQuery(); break;
    case Cmd::SortRecords: sortDialog(); break;
    case Cmd::Locate: findDialog(); break;
    default: break;
    }
}

bool MainFormQueries::hasSource() const
{
    return !form_.currentTable().isEmpty() || form_.multiTable();
}

QueryContext MainFormQueries::context() const
{
    const Dialect& d = form_.database().dialect();
    if (!form_.multiTable())
        return {form_.database(), QueryFields::ofTable(d, form_.currentTable(), form_.fields()), form_.currentTable(),
                Folders::programIniPath()};
    // The join's columns but memo and picture ones; conditions name them by alias so
    // that a column of both tables (the join key) can be queried.
    QueryFields q;
    const TableFields& f = form_.fields();
    // Bounded by both counts, because the form's fields and join_'s fields are paired by position.
    for (int i = 0; i < f.count() && i < join_.fields().size(); ++i) {
        const FieldKind kind = QueryCondition::fieldKindOf(f.typeNames.value(i));
        if (kind == FieldKind::Memo || kind == FieldKind::Graphic)
            continue;
        const JoinSelection::Field source = join_.fields().at(i);
        q.names << f.names.at(i);
        q.displayNames << f.names.at(i);
        q.typeNames << f.typeNames.value(i);
        // A column is named through its table's alias; for example, a column of table 2 becomes
        // "a2." followed by the quoted column name.
        q.columns << QStringLiteral("a%1.").arg(source.table) + d.ident(source.column);
        // Sorting uses the result's own column name, quoted for the dialect.
        q.sortColumns << d.ident(f.names.at(i));
    }
    const QStringList& lines = form_.joinLines();
    // The source is the join's second line minus its first five characters, then a space and the
    // third line when there is one.
    q.from = lines.value(1).mid(5) + (lines.size() > 2 ? QLatin1Char(' ') + lines.at(2) : QString());
    // The first table of the join serves as the context's table.
    return {form_.database(), q, join_.tables().value(0), Folders::programIniPath()};
}

void MainFormQueries::multiTableQuery()
{
    TSetUniteForm dialog(form_.database(), form_.currentSystem(), Folders::dataIniPath(), &form_);
    // A cancelled dialog or one with no lines leaves the shown data and join_ as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.lines().isEmpty())
        return;
    try {
        form_.showJoin(dialog.lines(), dialog.fields());
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return;
    }
    // join_ changes only after showJoin succeeds, so it always describes the join on screen.
    join_ = dialog.selection();
}

void MainFormQueries::run(const QueryRequest& request, const QString& order)
{
    // An empty condition means nothing was asked, so nothing runs.
    if (request.condition.isEmpty())
        return;
    // A first-letter request skips the filter and walks the rows instead.
    if (request.firstLetter) {
        firstLetterSearch(request.field, request.value);
        return;
    }
    if (!form_.runQuery(request.condition, order))
        return;
    if (form_.dataModel() && form_.dataModel()->rowCount() == 0)
        queryWarning(QStringLiteral("数据库中没有您要查找的记录  "));
}

void MainFormQueries::landOn(int row)
{
    TableWindowModel* model = form_.dataModel();
    // A row at or past the count the model reports makes it finish counting before the index is
    // taken.
    if (row >= model->rowCount())
        model->finishCount();
    // The cursor keeps its current column, or column 0 when there is none.
    const QModelIndex index = model->index(row, std::max(0, form_.DBGrid1()->currentIndex().column()));
    form_.DBGrid1()->setCurrentIndex(index);
    form_.DBGrid1()->scrollTo(index);
}

void MainFormQueries::firstLetterSearch(int field, const QString& typed)
{
    // All records are shown first, so the search covers the whole table and not a filtered part.
    form_.showAllRecords();
    TableWindowModel* model = form_.dataModel();
    const QueryContext c = context();
    if (!model || field < 0 || field >= c.fields.count())
        return;
    // The result's own name: the search reads the rows as the grid shows them.
    const QString column = c.fields.sortColumns.at(field);
    RowSearch search(form_.database(), *model, {column}, PinyinInitials::condition(c.db.dialect(), column, typed));
    // Each match is shown and the user is asked whether to go on. "否" stops on that row, and the
    // end of the matches is reported even after earlier finds.
    while (const auto row = search.next()) {
        landOn(*row);
        if (Messenger::current().question(QStringLiteral("已经找到，是否继续查找？  "), QStringLiteral("警告  "),
                                          Messenger::Buttons::YesNo)
            != Messenger::Answer::Yes)
            return;
    }
    queryWarning(QStringLiteral("查找结束，没有找到！  "));
}

void MainFormQueries::locate(const QList<QPair<int, QString>>& pairs)
{
    TableWindowModel* model = form_.dataModel();
    if (!model)
        return;
    // Rows without a value are skipped, and a value without a field ends the call with no message.
    // The whole list still goes to locateRow.
    int used = 0;
    for (const auto& p : pairs) {
        if (p.second.isEmpty())
            continue;
        if (p.first < 0)
            return; // a value without its field: nothing to search
        ++used;
    }
    if (used == 0)
        return;
    const auto row = locateRow(form_.database(), *model, context().fields, pairs);
    if (row) {
        landOn(*row);
        return;
    }
    static const char* const notFound[] = {"没有此数据！  ", "没有此二个数据的组合！  ", "没有此三个数据的组合！  ",
                                           "没有此四个数据的组合！  "};
    // The message names how many values were combined; for example, two values pick the second
    // text.
    queryWarning(QString::fromUtf8(notFound[std::min(used, 4) - 1]));
}

void MainFormQueries::singleItemQuery()
{
    if (!hasSource())
        return;
    TQueryForm3 dialog(context(), &form_);
    if (dialog.exec() == QDialog::Accepted)
        run(dialog.request(), form_.orderText());
}

void MainFormQueries::rangeQuery()
{
    if (!hasSource())
        return;
    TQueryForm4 dialog(context(), &form_);
    if (dialog.exec() == QDialog::Accepted)
        run(dialog.request(), form_.orderText());
}

void MainFormQueries::generalQuery()
{
    if (!hasSource())
        return;
    TQueryForm2 dialog(context(), &form_);
    if (dialog.exec() == QDialog::Accepted)
        run(dialog.request(), {}); // the general query clears the order
}

void MainFormQueries::advancedQuery()
{
    if (!hasSource())
        return;
    // The advanced query brings its own order.
    if (const auto request = TQueryField::run(context(), &form_))
        run(*request, request->order);
}

void MainFormQueries::sortDialog()
{
    if (!hasSource())
        return;
    const QueryContext c = context();
    TOrderForm dialog(c.fields.displayNames, c.fields.sortColumns, &form_);
    dialog.exec();
    // The result is the order, also when cancelled (which clears it); the rows are read
    // again only for one.
    if (dialog.order().isEmpty())
        form_.clearQueryOrder();
    else
        form_.runQuery(form_.filterText(), dialog.order());
}

void MainFormQueries::findDialog()
{
    if (!hasSource())
        return;
    TFindForm dialog(context(), &form_);
    if (dialog.exec() == QDialog::Accepted)
        locate(dialog.pairs());
}

void MainFormQueries::setQueryWay()
{
    TSetWayForm dialog(form_.queryWay(), &form_);
    if (dialog.exec() != QDialog::Accepted)
        return; // "取消" keeps the current way
    try {
        // A failed save is reported, but the new way is still applied to the form below.
        QuerySettings::setQueryWay(Folders::programIni(), dialog.way());
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
    form_.setQueryWay(dialog.way());
}

QString MainFormQueries::batchModifyCondition(QWidget* parent)
{
    if (!hasSource())
        return {};
    const auto request = TQueryField::run(context(), parent);
    // Only the condition is used; the dialog's order is dropped. The result is empty without a
    // source or after "取消".
    return request ? request->condition : QString();
}

void MainFormQueries::setDefaultOrder()
{
    TSetOrderForm dialog(form_.database(), Folders::dataIniPath(), &form_);
    // The dialog's result is not read here.
    dialog.exec();
}

} // namespace kesto
