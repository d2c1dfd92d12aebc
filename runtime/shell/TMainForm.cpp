#include "runtime/shell/TMainForm.h"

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
namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

const QString Warning2 = QStringLiteral("警告  ");
const QString Warning3 = QStringLiteral("警告   ");
const QString ErrorCaption = QStringLiteral("错误   ");

constexpr int MaxColumnWidth = 100;
constexpr int RightAreaWidth = 642;
constexpr int NavigatorColumnWidth = 160;

// "编号 ASC,日期 DESC" with each field name spelled for the database.
QString orderClause(const Dialect& d, const QString& sortText)
{
    QStringList parts;
    for (const QString& item : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = item.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString field = d.ident(words.takeFirst());
        for (const QString& w : words)
            field += QLatin1Char(' ') + w.toUpper();
        parts.append(field);
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

TMainForm::TMainForm(Database& db, QWidget* parent)
    : QMainWindow(parent)
    , db_(db)
    , menus_(std::make_unique<MainMenus>(this))
    , devra_(QStringLiteral("devra"), QStringLiteral("ShowDeveForm"))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(defaultCaption());
    placeOnScreen();
    buildWorkArea();
    buildStatusBar();
    connectCommands();
    menus_->apply(states_);
    applySettings();
}

TMainForm::~TMainForm() = default;

// 799 x 572, centred with room for a task bar of 26 pixels below.
void TMainForm::placeOnScreen()
{
    constexpr int W = 799, H = 572;
    resize(W, H);
    if (const QScreen* screen = this->screen()) {
        const QRect r = screen->geometry();
        move(r.left() + (r.width() - W) / 2, r.top() + (r.height() - H - 26) / 2);
    }
}

// The work area: a left column (navigator above the grid) and, behind a splitter, the
// page area; below both a panel that takes the grid in the top/bottom arrangement.
void TMainForm::buildWorkArea()
{
    outer_ = new QSplitter(Qt::Vertical, this);
    outer_->setObjectName(QStringLiteral("WorkArea"));
    outer_->setChildrenCollapsible(false);
    top_ = new QSplitter(Qt::Horizontal, outer_);
    top_->setObjectName(QStringLiteral("Splitter1"));
    top_->setChildrenCollapsible(false);

    leftColumn_ = new QWidget(top_);
    leftColumn_->setObjectName(QStringLiteral("LeftColumn"));
    leftLayout_ = new QVBoxLayout(leftColumn_);
    leftLayout_->setContentsMargins(0, 0, 0, 0);
    leftLayout_->setSpacing(2);
    navigator_ = new NavigatorPanel(leftColumn_);
    leftLayout_->addWidget(navigator_);

    grid_ = new QTableView(leftColumn_);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setAlternatingRowColors(false);
    leftLayout_->addWidget(grid_, 1);

    rightArea_ = new QWidget(top_);
    rightArea_->setObjectName(QStringLiteral("RightArea"));
    rightLayout_ = new QVBoxLayout(rightArea_);
    rightLayout_->setContentsMargins(0, 0, 0, 0);
    rightLayout_->setSpacing(2);
    pageControl_ = new QTabWidget(rightArea_);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    scrollBox_ = new QScrollArea;
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    scrollBox_->setWidgetResizable(false);
    pagePanel_ = new QWidget;
    pagePanel_->setObjectName(QStringLiteral("PagePanel"));
    pagePanel_->resize(362, 200);
    scrollBox_->setWidget(pagePanel_);
    pageControl_->addTab(scrollBox_, s("页面"));
    rightLayout_->addWidget(pageControl_, 1);

    bottomPanel_ = new QWidget(outer_);
    bottomPanel_->setObjectName(QStringLiteral("BottomPanel"));
    bottomLayout_ = new QVBoxLayout(bottomPanel_);
    bottomLayout_->setContentsMargins(0, 0, 0, 0);
    bottomPanel_->hide();

    top_->setStretchFactor(0, 1);
    top_->setStretchFactor(1, 0);
    outer_->setStretchFactor(0, 1);
    outer_->setStretchFactor(1, 0);
    setCentralWidget(outer_);

    connect(navigator_, &NavigatorPanel::closeRequested, this, [this] { setNavigatorVisible(false); });
    connect(navigator_, &NavigatorPanel::filterChosen, this,
            [this](const QString& field, const QString& value) { filterByNavigator(field, value); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (mode_ == WorkMode::Query)
            guarded([this, column] { sortByColumn(column); });
    });
    connect(top_, &QSplitter::splitterMoved, this, [this] {
        if (rightArea_->isVisible())
            settings_.scrollBoxWidth = rightArea_->width();
        Q_EMIT splitterDragged();
    });
    // The top/bottom splitter changes the page's height: the page is laid out again.
    connect(outer_, &QSplitter::splitterMoved, this, [this] {
        Q_EMIT splitterDragged();
        Q_EMIT viewsArranged();
    });
}

void TMainForm::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    const int widths[3] = {300, 350, 50};
    for (int i = 0; i < 3; ++i) {
        status_[i] = new QLabel(bar);
        status_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        status_[i]->setFixedWidth(widths[i]);
        status_[i]->setFrameShape(QFrame::StyledPanel);
        status_[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(status_[i]);
    }
}

QString TMainForm::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? status_[panel]->text() : QString();
}

void TMainForm::connectCommands()
{
    MainMenus& m = *menus_;
    auto on = [this, &m](const QString& path, auto slot) {
        QAction* a = m.action(path);
        Q_ASSERT(a);
        connect(a, &QAction::triggered, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
    };
    for (const QString& prefix : {s("浏览/"), s("tool/")}) {
        on(prefix + s("开头"), &TMainForm::moveFirst);
        on(prefix + s("上一个"), &TMainForm::movePrior);
        on(prefix + s("下一个"), &TMainForm::moveNext);
        on(prefix + s("结尾"), &TMainForm::moveLast);
    }
    on(s("tool/查询"), &TMainForm::queryButton);
    on(s("子系统/录入系统"), &TMainForm::enterEntrySystem);
    on(s("子系统/查询系统"), &TMainForm::enterQuerySystem);
    on(s("工具/系统开发平台"), &TMainForm::startDevPlatform);
    for (const QString& p : {s("文件/退出"), s("tool/退出")})
        connect(m.action(p), &QAction::triggered, this, &QWidget::close);

    connect(m.action(s("视图/页面视图")), &QAction::toggled, this, [this](bool c) { setPageVisible(c); });
    connect(m.action(s("视图/表格视图")), &QAction::toggled, this, [this](bool c) { setGridVisible(c); });
    connect(m.action(s("视图/导航栏")), &QAction::toggled, this, [this](bool c) { setNavigatorVisible(c); });
    connect(m.action(s("视图/左右结构")), &QAction::triggered, this, [this] { setArrangement(0); });
    connect(m.action(s("视图/上下结构")), &QAction::triggered, this, [this] { setArrangement(1); });

    // Commands of later subsystems that need a mode: refused here with their message,
    // otherwise handed on through commandRequested().
    const QString importNeeded = s("录入状态才能导入！  ");
    for (const char* p : {"文件/导入/导入数据库文件", "文件/导入/导入Excel文件", "文件/导入/导入文本文件"})
        requireMode(s(p), WorkMode::Entry, importNeeded);
    for (const char* p : {"文件/导出/导出到Word中", "文件/导出/导出到Excel中"})
        requireMode(s(p), WorkMode::Query, s("查询状态才能导出！  "));
    for (const char* p : {"文件/打印", "统计报表/普通报表", "统计报表/主从报表"})
        requireMode(s(p), WorkMode::Query, s("查询状态才能打印！  "));
    requireMode(s("统计报表/一般统计"), WorkMode::Query, s("查询状态才能统计！  "));
    for (const char* p : {"查询/一般查询", "查询/高级查询"})
        requireMode(s(p), WorkMode::Query, s("查询状态才能查询！  "));
    requireMode(s("查询/定位查找"), WorkMode::Entry, s("录入状态才能查找！  "));
    connect(m.action(s("查询/全部记录")), &QAction::triggered, this, [this] {
        if (mode_ != WorkMode::Query) {
            Messenger::current().warning(s("查询状态才能查询！  "), Warning2);
            return;
        }
        guarded([this] { showAllRecords(); });
    });
    connect(m.action(s("查询/排序")), &QAction::triggered, this, [this] {
        if (mode_ == WorkMode::Query)
            Q_EMIT commandRequested(s("查询/排序"));
    });
}

void TMainForm::requireMode(const QString& path, WorkMode needed, const QString& refusal)
{
    QAction* a = menus_->action(path);
    Q_ASSERT(a);
    connect(a, &QAction::triggered, this, [this, path, needed, refusal] {
        if (mode_ != needed) {
            Messenger::current().warning(refusal, Warning2);
            return;
        }
        Q_EMIT commandRequested(path);
    });
}

void TMainForm::guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Error& e) {
        Messenger::current().error(e.message(), ErrorCaption);
    } catch (const std::exception& e) {
        Messenger::current().error(QString::fromLocal8Bit(e.what()), ErrorCaption);
    }
}

// Creation: the data-folder settings replace the first defaults.
void TMainForm::applySettings()
{
    try {
        settings_ = DataSettings::read(Folders::dataIni());
    } catch (const Error&) {
        settings_ = DataSettings();
    }
    currentSystem_ = settings_.dbSysName;
    systemTitle_ = settings_.sysName;
    if (!settings_.sysName.isEmpty())
        setWindowTitle(settings_.sysName);
    mode_ = settings_.star == 1 ? WorkMode::Entry : settings_.star == 2 ? WorkMode::Query : WorkMode::None;
    queWay_ = settings_.queWay;
    pagePanel_->resize(settings_.panelWidth, pagePanel_->height());

    MainMenus& m = *menus_;
    const QSignalBlocker b1(m.action(s("视图/页面视图")));
    const QSignalBlocker b2(m.action(s("视图/表格视图")));
    const QSignalBlocker b3(m.action(s("视图/导航栏")));
    m.action(s("视图/页面视图"))->setChecked(settings_.pageVisible);
    m.action(s("视图/表格视图"))->setChecked(settings_.gridVisible);
    m.action(s("视图/导航栏"))->setChecked(true);
    m.action(s("视图/左右结构"))->setChecked(settings_.layout != 1);
    m.action(s("视图/上下结构"))->setChecked(settings_.layout == 1);
    m.action(s("界面调整/文本框/立体文本框"))->setChecked(settings_.edit3D);
    applyColors();
    arrangeViews();
}

void TMainForm::applyColors()
{
    const QColor c = settings_.formColor.code == 0 ? WinColor{WinColor::ButtonFace}.toQColor()
                                                   : settings_.formColor.toQColor();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Button, c);
    setPalette(pal);
    for (QWidget* w : {static_cast<QWidget*>(scrollBox_->viewport()), pagePanel_, bottomPanel_}) {
        if (!w)
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, c);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
}

void TMainForm::setFormColor(WinColor color)
{
    settings_.formColor = color;
    applyColors();
}

void TMainForm::setPageWidget(QScrollArea* page)
{
    if (!page || page == scrollBox_)
        return;
    const QString caption = pageControl_->tabText(0);
    QScrollArea* old = scrollBox_;
    scrollBox_ = page;
    pagePanel_ = page->widget();
    pageControl_->removeTab(0);
    pageControl_->insertTab(0, page, caption);
    pageControl_->setCurrentIndex(0);
    delete old;
    applyColors();
}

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
    const bool embedded = db_.kind() == DbKind::SQLite;
    states_.applyLogon(user.rights, embedded);
    menus_->apply(states_);
    if (user.rights.input != user.rights.query)
        mode_ = user.rights.input ? WorkMode::Entry : WorkMode::Query;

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
    for (const TableMenuItem& item : items) {
        const QString caption = item.caption;
        QAction* a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, [this, caption] { guarded([this, caption] { openTableItem(caption); }); });
    }
}

void TMainForm::fillSpecialReports()
{
    QMenu* menu = menus_->menu(s("特殊报表"));
    menu->clear();
    if (currentTable_.isEmpty())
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
    multiTable_ = false;
    filterText_.clear();
    navigatorCondition_.clear();
    const TableMenuItem item = parseTableMenuCaption(caption);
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
    }
    delete old;
    updateCurrentRecordText();
    Q_EMIT dataModelChanged(model_);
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
    catalogueTable_ = table;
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

    if (vk == VirtualKind::Real) {
        auto* model = new TableWindowModel(db_, this);
        try {
            model->setSource(table);
        } catch (const Error&) {
            delete model;
            currentTable_.clear();
            throw; // the general handler shows the database's text
        }
        setModel(model);
        const LoadedFields loaded = loadTableFields(db_, Folders::programIni(), table);
        fields_ = loaded.fields;
        if (!loaded.hint.isEmpty())
            Messenger::current().warning(loaded.hint, Warning2);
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

// --- modes ----------------------------------------------------------------------------

CommandStates::TableContext TMainForm::tableContext() const
{
    const UserRights& r = CurrentUser::instance().rights;
    CommandStates::TableContext t;
    t.embeddedDatabase = db_.kind() == DbKind::SQLite;
    t.hasPictureField = fields_.pictureField >= 0;
    t.administrator = r.type;
    t.mayPrint = r.print;
    return t;
}

QString TMainForm::defaultOrder() const
{
    if (!sortText_.isEmpty())
        return orderClause(db_.dialect(), sortText_);
    if (autoNumber_)
        return db_.dialect().ident(autoNumber_->field) + QStringLiteral(" ASC");
    return {};
}

QString TMainForm::combinedCondition() const
{
    if (filterText_.isEmpty())
        return navigatorCondition_;
    if (navigatorCondition_.isEmpty())
        return filterText_;
    return QLatin1Char('(') + filterText_ + QStringLiteral(") AND (") + navigatorCondition_ + QLatin1Char(')');
}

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
    for (int i = 0; i < model_->columnCount(); ++i)
        kinds.append(fieldKindFromName(fields_.typeNames.value(i)).value_or(model_->columnKind(i)));
    model_->setColumnKinds(kinds);
    capColumnWidths();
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
    int first = std::max(0, grid_->verticalHeader()->visualIndexAt(0));
    int last = grid_->verticalHeader()->visualIndexAt(grid_->viewport()->height());
    if (last < 0)
        last = first + grid_->viewport()->height() / std::max(1, grid_->verticalHeader()->defaultSectionSize());
    last = std::min(last, model_->rowCount() - 1);
    for (int c = 0; c < header->count(); ++c) {
        int w = header->sectionSizeHint(c);
        for (int r = first; r <= last; ++r)
            w = std::max(w, fm.horizontalAdvance(model_->data(model_->index(r, c)).toString()) + 10);
        header->resizeSection(c, std::min(w, MaxColumnWidth));
    }
}

void TMainForm::enterEntrySystem()
{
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
    if (virtualKind_ == VirtualKind::Real && model_) {
        if (showSource({}, defaultOrder(), s("文件打开出错！  "), Warning2))
            refreshRecordCount();
    }
    states_.enterEntrySystem(tableContext());
    menus_->apply(states_);
    if (tableKind_ == TableKind::Plain)
        pageControl_->setTabText(0, currentTable_);
    setWindowTitle(currentSystem_ + QLatin1Char('\\') + currentTable_ + s("\\录入系统"));
    Q_EMIT modeChanged(mode_);
}

void TMainForm::enterQuerySystem()
{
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
    if (mode_ == WorkMode::Entry) {
        Q_EMIT commandRequested(s("查询/定位查找"));
        return;
    }
    if (virtualKind_ != VirtualKind::Real) {
        Messenger::current().warning(s("此表不能进行查询！  "), Warning2);
        return;
    }
    int way = queWay_;
    if (way == 0) {
        TWayForm dialog(this);
        dialog.exec();
        way = dialog.way();
    }
    static const char* const queries[] = {"查询/单项查询", "查询/范围查询", "查询/一般查询", "查询/高级查询"};
    if (way >= 1 && way <= 4)
        Q_EMIT commandRequested(s(queries[way - 1]));
    else if (way == 5)
        showAllRecords();
}

bool TMainForm::runQuery(const QString& condition, const QString& order)
{
    if (!model_)
        return false;
    const QString newOrder = order.isEmpty() ? defaultOrder() : order;
    try {
        model_->setSource(currentTable_, condition, newOrder);
    } catch (const Error& e) {
        // The rows of the last good query stay.
        Messenger::current().error(e.message(), ErrorCaption);
        return false;
    }
    filterText_ = condition;
    orderText_ = newOrder;
    navigatorCondition_.clear();
    dressModel();
    status_[1]->setText(s("当前数据库记录总数为") + QString::number(model_->rowCount()) + s("个！   "));
    return true;
}

void TMainForm::showAllRecords()
{
    if (!model_)
        return;
    filterText_.clear();
    navigatorCondition_.clear();
    orderText_ = defaultOrder();
    if (showSource({}, orderText_, s("文件打开出错！  "), ErrorCaption))
        refreshRecordCount();
}

void TMainForm::sortByColumn(int column)
{
    if (!model_ || column < 0 || column >= fields_.count() || !fields_.isSortable(column))
        return;
    orderText_ = db_.dialect().ident(fields_.names[column]);
    model_->setSource(currentTable_, combinedCondition(), orderText_);
    dressModel();
}

// --- navigation and status ------------------------------------------------------------

int TMainForm::currentRow() const
{
    return model_ ? grid_->currentIndex().row() : -1;
}

QSqlRecord TMainForm::currentRecord() const
{
    const int row = currentRow();
    return row >= 0 ? model_->record(row) : QSqlRecord();
}

void TMainForm::moveTo(int row)
{
    if (!model_ || model_->rowCount() == 0)
        return;
    row = std::clamp(row, 0, model_->rowCount() - 1);
    const int column = std::max(0, grid_->currentIndex().column());
    grid_->setCurrentIndex(model_->index(row, column));
}

void TMainForm::moveFirst() { moveTo(0); }
void TMainForm::movePrior() { moveTo(currentRow() - 1); }
void TMainForm::moveNext() { moveTo(currentRow() + 1); }
void TMainForm::moveLast() { moveTo(model_ ? model_->rowCount() - 1 : 0); }

void TMainForm::updateCurrentRecordText()
{
    const int row = currentRow();
    if (row < 0) {
        status_[0]->setText(s("当前记录: "));
        Q_EMIT currentRecordChanged(row);
        return;
    }
    const QVariantList values = model_->values(row);
    QStringList shown;
    for (int i = 0; i < values.size() && i < 3; ++i)
        shown.append(displayText(values[i], model_->columnKind(i)));
    status_[0]->setText(s("当前记录: ") + shown.join(QStringLiteral("  ")));
    Q_EMIT currentRecordChanged(row);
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
    navigatorCondition_ = field.isEmpty() ? QString() : navigatorFilter(db_.dialect(), field, value);
    const QString order = mode_ == WorkMode::Query ? orderText_ : defaultOrder();
    try {
        model_->setSource(currentTable_, combinedCondition(), order);
    } catch (const Error& e) {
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
    menus_->action(layout == 1 ? s("视图/上下结构") : s("视图/左右结构"))->setChecked(true);
    arrangeViews();
}

void TMainForm::placeGrid(QVBoxLayout* into)
{
    if (into->indexOf(grid_) >= 0)
        return;
    into->addWidget(grid_, 1);
}

void TMainForm::arrangeViews()
{
    MainMenus& m = *menus_;
    ViewChoice choice;
    choice.page = m.action(s("视图/页面视图"))->isChecked();
    choice.grid = m.action(s("视图/表格视图"))->isChecked();
    choice.navigator = m.action(s("视图/导航栏"))->isChecked();
    choice.layout = m.action(s("视图/上下结构"))->isChecked() ? 1 : 0;
    const ViewArrangement a = kesto::arrangeViews(choice);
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

    navigator_->setVisible(a.navigatorVisible && a.leftColumnVisible);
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
        const int right = a.rightAreaWidth > 0 ? RightAreaWidth : total - NavigatorColumnWidth - handle;
        top_->setSizes({std::max(0, total - right - handle), right});
    }
    if (a.gridBelowPage) {
        const int height = std::max(outer_->height(), 400);
        outer_->setSizes({height - a.gridBelowHeight - outer_->handleWidth(), a.gridBelowHeight});
    }
    Q_EMIT viewsArranged();
}

// --- tools ----------------------------------------------------------------------------

void TMainForm::startDevPlatform()
{
    if (!CurrentUser::instance().rights.type || db_.kind() != DbKind::SQLite)
        return;
    closeDatasets();
    if (!devra_.call(quintptr(winId())))
        return;
    rebuildSystemsMenu();
}

// --- closing --------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* e)
{
    if (!catalogueTable_.isEmpty()) {
        settings_.dbSysName = currentSystem_;
        settings_.tableName = currentTable_.isEmpty() ? catalogueTable_ : currentTable_;
        if (rightArea_->isVisible())
            settings_.scrollBoxWidth = rightArea_->width();
        settings_.scrollBoxColor = settings_.formColor;
        settings_.gridVisible = menus_->action(s("视图/表格视图"))->isChecked();
        settings_.pageVisible = menus_->action(s("视图/页面视图"))->isChecked();
        settings_.layout = menus_->action(s("视图/上下结构"))->isChecked() ? 1 : 0;
        settings_.edit3D = menus_->action(s("界面调整/文本框/立体文本框"))->isChecked();
        try {
            ConfigFile dataIni = Folders::dataIni();
            settings_.writeAtClose(dataIni);
        } catch (const Error&) {
            // A folder that cannot be written loses the layout, as it always has.
        }
    }
    closeDatasets();
    e->accept();
}

} // namespace kesto
