// The main window: start-up, the catalogue menus and opening a table.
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

namespace kesto {

using namespace mainform;

// --- start-up and catalogue ---------------------------------------------------------

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!started_)
        QTimer::singleShot(0, this, [this] { startUp(); });
}

void TMainForm::startUp()
{
    if (started_)
        return;
    started_ = true;
    const CurrentUser& user = CurrentUser::instance();
    const bool embedded = db_.dialect().embedded();
    states_.applyLogon(user.rights, embedded);
    menus_->apply(states_);
    mode_ = startMode(user.rights, settings_.star);

    QStringList systems;
    try {
        systems = permittedSystems(Folders::dataIni(), db_, user);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), ErrorCaption);
    }
    if (systems.isEmpty()) {
        systemTitle_ = s("星岚信息管理系统");
        fillSystemsMenu({});
        return;
    }
    fillSystemsMenu(systems);
    Q_EMIT systemsListed(systems);
    // A user limited to some systems never sees another one's tables, even when the
    // last session ended in it.
    if (!systems.contains(currentSystem_))
        currentSystem_ = systems.first();
    guarded([this] { openCatalogue(currentSystem_); });
}

void TMainForm::fillSystemsMenu(const QStringList& systems)
{
    QMenu* menu = menus_->menu(s("信息系统"));
    menu->clear();
    for (const QString& system : systems) {
        QAction* a = menu->addAction(system);
        connect(a, &QAction::triggered, this, [this, system] { guarded([this, system] { chooseSystem(system); }); });
    }
}

void TMainForm::fillTablesMenu(const QList<TableMenuItem>& items)
{
    QMenu* menu = menus_->menu(s("数据库表"));
    menu->clear();
    tableItems_ = items;
    for (const TableMenuItem& item : items) {
        QAction* a = menu->addAction(item.caption);
        // The item itself says which table and kind: a table may be named "x查询表".
        connect(a, &QAction::triggered, this, [this, item] { guarded([this, item] { openTableItem(item); }); });
    }
}

void TMainForm::fillSpecialReports()
{
    QMenu* menu = menus_->menu(s("特殊报表"));
    menu->clear();
    // The reports are printing: without the print right the menu stays empty.
    if (currentTable_.isEmpty() || !CurrentUser::instance().rights.print)
        return;
    const QStringList reports = Folders::dataIni().readSection(currentTable_ + QStringLiteral("Report"));
    for (const QString& report : reports) {
        QAction* a = menu->addAction(report);
        connect(a, &QAction::triggered, this, [this, report] {
            Q_EMIT specialReportRequested(Folders::dataFolder() + report + QStringLiteral(".prn"));
        });
    }
}

void TMainForm::chooseSystem(const QString& system)
{
    currentSystem_ = system;
    multiTable_ = false;
    filterText_.clear();
    navigatorCondition_.clear();
    tableKind_ = TableKind::Plain;
    openCatalogue(system);
}

void TMainForm::openCatalogue(const QString& system)
{
    const ConfigFile dataIni = Folders::dataIni();
    const std::optional<TableMenuItem> first = firstTableToOpen(dataIni, system);
    if (!first)
        return;
    fillTablesMenu(catalogueMenu(dataIni, system));
    openTable(first->table, first->kind);
    fillSpecialReports();
}

void TMainForm::openTableItem(const QString& caption)
{
    for (const TableMenuItem& item : std::as_const(tableItems_)) {
        if (item.caption == caption) {
            openTableItem(item);
            return;
        }
    }
    openTableItem(TableMenuItem{caption, caption, TableKind::Plain});
}

void TMainForm::openTableItem(const TableMenuItem& item)
{
    multiTable_ = false;
    filterText_.clear();
    navigatorCondition_.clear();
    openTable(item.table, item.kind);
    fillSpecialReports();
}

void TMainForm::closeDatasets()
{
    setModel(nullptr);
    while (pageControl_->count() > 1)
        delete pageControl_->widget(1);
}

void TMainForm::setModel(TableWindowModel* model)
{
    TableWindowModel* old = model_;
    QItemSelectionModel* oldSelection = grid_->selectionModel();
    model_ = model;
    grid_->setModel(model_);
    delete oldSelection; // the view does not free the one it replaces
    if (model_) {
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { updateCurrentRecordText(); });
        connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateCurrentRecordText(); });
        // Reads fail while the grid paints: the message waits until painting is over.
        connect(
            model_, &TableWindowModel::readFailed, this,
            [](const QString& message) { Messenger::current().error(message, ErrorCaption); },
            Qt::QueuedConnection);
        // A count that follows the first rows corrects the status text.
        connect(model_, &TableWindowModel::rowCountKnown, this, [this](int rows) { replaceShownCount(rows); });
    }
    // The old model goes last: those who hear of the change may still write a pending
    // record through it or let go of it.
    updateCurrentRecordText();
    Q_EMIT dataModelChanged(model_);
    delete old;
}

void TMainForm::openTable(const QString& table, TableKind kind)
{
    const ConfigFile dataIni = Folders::dataIni();
    const VirtualKind vk = virtualKindOf(dataIni, currentSystem_, table);
    if (vk == VirtualKind::QueryOnly && mode_ != WorkMode::Query) {
        // The open table stays as it was.
        Messenger::current().warning(s("此表只能在查询系统中使用！  "), Warning3);
        return;
    }
    closeDatasets();
    virtualKind_ = vk;
    tableKind_ = kind;
    currentTable_ = table;
    filterText_.clear();
    orderText_.clear();
    navigatorCondition_.clear();
    fields_ = TableFields();
    sortText_.clear();
    autoNumber_.reset();
    repeatNames_.clear();
    citations_.clear();
    hasFormula_ = false;
    navigator_->clear();
    status_[1]->clear();

    if (vk != VirtualKind::Real)
        catalogueTable_ = table;
    if (vk == VirtualKind::Real) {
        auto* model = new TableWindowModel(db_, this);
        model->setCountLater(true); // the first rows show before a large table is counted
        try {
            model->setSource(table);
        } catch (const Error&) {
            delete model;
            currentTable_.clear();
            throw; // the general handler shows the database's text
        }
        // Only a table that opened is remembered for the next start.
        catalogueTable_ = table;
        setModel(model);
        const LoadedFields loaded = loadTableFields(db_, Folders::programIni(), table);
        fields_ = loaded.fields;
        if (!loaded.hint.isEmpty())
            Messenger::current().warning(loaded.hint, Warning2);
        if (!loaded.writeError.isEmpty())
            Messenger::current().error(loaded.writeError, ErrorCaption);
        readTableRules();
        navigator_->setBranches(navigatorBranches(fields_));
    }
    // The page is built by its owner when it hears of the table; the buttons of the
    // modes wait until a mode is entered again.
    for (Cmd c : {Cmd::ToolQuery, Cmd::ToolAppend, Cmd::ToolInsert, Cmd::ToolEdit, Cmd::ToolPost,
                  Cmd::ToolDelete, Cmd::ToolPicture})
        menus_->command(c)->setVisible(false);
    buildRelatedTabs();
    Q_EMIT tableOpened();
    arrangeViews();
    if (mode_ == WorkMode::Entry)
        enterEntrySystem();
    else if (mode_ == WorkMode::Query)
        enterQuerySystem();
}

void TMainForm::readTableRules()
{
    const ConfigFile dataIni = Folders::dataIni();
    if (fields_.count() > 0 && fields_.typeNames.value(0) == QLatin1String("ftAutoInc"))
        sortText_ = fields_.names.first();
    else
        sortText_ = dataIni.readString(QStringLiteral("OrderField"), currentTable_);
    const Rules rules(Folders::dataIniPath());
    autoNumber_ = rules.appliedAutoNumber(currentTable_);
    repeatNames_ = rules.repeatPromptFields(currentTable_);
    citations_ = dataIni.readSection(RelationSections::orientationField(currentSystem_, currentTable_));
    hasFormula_ = !dataIni.readSection(RuleSections::formula(currentSystem_, currentTable_)).isEmpty();
}

// One tab per related table: the first tab takes the first one's name, each further
// one gets a tab of its own, filled when the relations open them.
void TMainForm::buildRelatedTabs()
{
    if (tableKind_ == TableKind::Plain) {
        pageControl_->setTabText(0, currentTable_);
        return;
    }
    const QString section = tableKind_ == TableKind::MasterDetail
                                ? sectionAssoTable(currentSystem_, currentTable_)
                                : sectionQueryAsso(currentTable_);
    const QStringList related = Folders::dataIni().readSection(section);
    if (related.isEmpty()) {
        pageControl_->setTabText(0, currentTable_);
        return;
    }
    pageControl_->setTabText(0, related.first());
    for (int i = 1; i < related.size(); ++i) {
        auto* tab = new QWidget;
        tab->setObjectName(QStringLiteral("RelatedTab%1").arg(i));
        pageControl_->addTab(tab, related[i]);
    }
}

void TMainForm::rebuildSystemsMenu()
{
    closeDatasets();
    currentTable_.clear();
    fields_ = TableFields();
    navigator_->clear();
    status_[0]->clear();
    status_[1]->clear();
    QStringList systems = permittedSystems(Folders::dataIni(), db_, CurrentUser::instance());
    fillSystemsMenu(systems);
    if (systems.contains(currentSystem_))
        fillTablesMenu(catalogueMenu(Folders::dataIni(), currentSystem_));
    else
        fillTablesMenu({});
    fillSpecialReports();
}

} // namespace kesto
