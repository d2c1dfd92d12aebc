/*
 * Hooks the main window's statistics menu items and commands to their dialogs. The constructor
 * connects two menu actions and the window's command signal, command() routes the statistics
 * commands, and each handler opens a modal dialog over the form's database. listSource and
 * masterDetailSource copy the open table's fields, FROM text, condition and order out of the
 * window's model. The second also adds the detail tab's table and the link columns read from the
 * relations file. As a QObject child of the form, the object lives as long as the window does.
 */
#include "runtime/statistics/MainFormStatistics.h"

#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/metadata/Relations.h"
#include "core/query/QueryFields.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"
#include "runtime/statistics/TChartForm.h"
#include "runtime/statistics/TComForm.h"
#include "runtime/statistics/TPrintForm.h"
#include "runtime/statistics/TSumRepForm.h"

#include <QAction>
#include <QTabWidget>

namespace kesto {

MainFormStatistics::MainFormStatistics(TMainForm& form) : QObject(&form), form_(form)
{
    MainMenus& m = form.menus();
    connect(m.action(QStringLiteral("统计报表/汇总报表")), &QAction::triggered, this, [this] { summaryReport(); });
    connect(m.action(QStringLiteral("统计报表/图表分析")), &QAction::triggered, this, [this] { chart(); });
    connect(&form, &TMainForm::commandRequested, this, &MainFormStatistics::command);
}

void MainFormStatistics::command(Cmd command)
{
    switch (command) {
    case Cmd::GeneralStatistics: generalStatistics(); break;
    case Cmd::PlainReport:
    // Print and the plain report open the same list dialog.
    case Cmd::Print: plainReport(); break;
    case Cmd::MasterDetailReport: masterDetailReport(); break;
    // Commands not listed here are ignored by this object.
    default: break;
    }
}

void MainFormStatistics::generalStatistics()
{
    TableWindowModel* model = form_.dataModel();
    // Nothing is counted unless a table is open with a model behind it.
    if (!model || form_.currentTable().isEmpty())
        return;
    const QueryFields fields = QueryFields::ofTable(form_.database().dialect(), form_.currentTable(), form_.fields());
    TComForm dialog(form_.database(), fields, model->fromText(), model->condition(), &form_);
    dialog.exec();
}

TPrintForm::Source MainFormStatistics::listSource(TMainForm& form)
{
    TableWindowModel* model = form.dataModel();
    const QueryFields fields = QueryFields::ofTable(form.database().dialect(), form.currentTable(), form.fields());
    TPrintForm::Source source;
    source.displayNames = fields.displayNames;
    for (int i = 0; i < fields.count(); ++i)
        source.columns.append({fields.columns.at(i), fields.kind(i)});
    source.from = model->fromText();
    source.condition = model->condition();
    source.order = model->effectiveOrder();
    source.table = form.currentTable();
    source.iniPath = Folders::programIniPath();
    return source;
}

std::optional<TPrintForm::Source> MainFormStatistics::masterDetailSource(TMainForm& form)
{
    if (!form.dataModel() || form.currentTable().isEmpty() || form.tableKind() != TableKind::MasterDetail)
        return std::nullopt;
    TPrintForm::Source source = listSource(form);
    // The detail table is the caption of the selected tab, so that caption must be a table name of
    // the database.
    source.detailTable = form.pageControl()->tabText(form.pageControl()->currentIndex());
    Database& db = form.database();
    for (const ColumnInfo& c : db.columns(source.detailTable))
        source.detailNames << c.name;
    const std::optional<LinkFields> link
        = Relations(Folders::dataIniPath()).linkFields(form.currentSystem(), form.currentTable(), source.detailTable);
    // Without detail columns or a relation linking the two tables the report has nothing to join
    // on, so no dialog opens.
    if (source.detailNames.isEmpty() || !link)
        return std::nullopt;
    // Both link fields are quoted for the dialect because they go into SQL as identifiers.
    source.masterLink = db.dialect().ident(link->masterField);
    source.detailLink = db.dialect().ident(link->detailField);
    return source;
}

void MainFormStatistics::plainReport()
{
    if (!form_.dataModel() || form_.currentTable().isEmpty())
        return;
    TPrintForm dialog(form_.database(), listSource(form_), &form_);
    dialog.exec();
}

void MainFormStatistics::masterDetailReport()
{
    const std::optional<TPrintForm::Source> source = masterDetailSource(form_);
    if (!source)
        return;
    TPrintForm dialog(form_.database(), *source, &form_);
    dialog.exec();
}

void MainFormStatistics::summaryReport()
{
    // The summary report and the chart take the whole current system, not the open table, so they
    // open without a table check.
    TSumRepForm dialog(form_.database(), form_.currentSystem(), &form_);
    dialog.exec();
}

void MainFormStatistics::chart()
{
    TChartForm dialog(form_.database(), form_.currentSystem(), &form_);
    dialog.exec();
}

} // namespace kesto
