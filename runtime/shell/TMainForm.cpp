// The main window: its parts, settings, tools and closing.
#include "runtime/shell/TMainForm.h"
#include "runtime/shell/TMainFormParts.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/db/LongWrite.h"
#include "core/grid/DisplayText.h"
#include "core/grid/TableWindowModel.h"
#include "core/query/QuerySettings.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/RelationSections.h"
#include "core/workspace/Navigator.h"
#include "runtime/shell/MainFormTools.h"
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

// The order matters: applySettings() resizes pagePanel_, recolours the widgets of buildWorkArea()
// and checks menu actions that connectCommands() wired, so it runs after all three. MainFormTools
// is made last and gets the finished window.
TMainForm::TMainForm(Database& db, QWidget* parent)
    : QMainWindow(parent)
    , db_(db)
    , menus_(std::make_unique<MainMenus>(this))
    , devra_(QStringLiteral("devra"), QStringLiteral("ShowDeveForm"))
    , kestop_(QStringLiteral("kestop"), QStringLiteral("ShowBuildReportForm"))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(defaultCaption());
    // The program folder's title stands until the data folder's replaces it.
    try {
        const QString programTitle = ProgramSettings::read(Folders::programIni()).sysName;
        if (!programTitle.isEmpty())
            setWindowTitle(programTitle);
    } catch (const Error&) {
        // An unreadable file leaves the fixed caption; the logon reports the file.
    }
    placeOnScreen();
    // Builds the widgets that the later steps and the signal connections refer to.
    buildWorkArea();
    buildStatusBar();
    connectCommands();
    // Shows the menus as the default command states allow; startUp() applies the logon's rights
    // later.
    menus_->apply(states_);
    applySettings();
    tools_ = new MainFormTools(*this);
    // A write that waits for another user's long write says who holds the system. The
    // wait blocks this thread: the bar is painted at once, no other event is taken.
    setWaitObserver(db_, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
        statusBar()->repaint();
    });
}

TMainForm::~TMainForm()
{
    // The database outlives the window, so the observer that captures `this` is removed before the
    // window goes.
    setWaitObserver(db_, {});
}

// 799 x 572, centred with room for a task bar of 26 pixels below.
void TMainForm::placeOnScreen()
{
    constexpr int W = 799, H = 572;
    resize(W, H);
    if (const QScreen* screen = this->screen()) {
        const QRect r = screen->geometry();
        // With a 1920 x 1080 screen this gives x = (1920 - 799) / 2 = 560 and y = (1080 - 572 -
        // 26) / 2 = 241. Without a screen the window keeps its default position.
        move(r.left() + (r.width() - W) / 2, r.top() + (r.height() - H - 26) / 2);
    }
}

// The work area: a left column (navigator above the grid) and, behind a splitter, the
// page area; below both a panel that takes the grid in the top/bottom arrangement.
void TMainForm::buildWorkArea()
{
    outer_ = new QSplitter(Qt::Vertical, this);
    outer_->setObjectName(QStringLiteral("WorkArea"));
    // No pane can be dragged down to nothing, so a view cannot vanish by dragging alone.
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
    // The grid is read-only and selects one whole row at a time; the current row is what the
    // status texts and the page follow.
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setAlternatingRowColors(false);
    // A stretch of 1 gives the grid all the column's height that the navigator leaves.
    leftLayout_->addWidget(grid_, 1);

    rightArea_ = new QWidget(top_);
    rightArea_->setObjectName(QStringLiteral("RightArea"));
    rightLayout_ = new QVBoxLayout(rightArea_);
    rightLayout_->setContentsMargins(0, 0, 0, 0);
    rightLayout_->setSpacing(2);
    pageControl_ = new QTabWidget(rightArea_);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    // It has no parent yet; addTab() below hands it to the tab widget.
    scrollBox_ = new QScrollArea;
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    // The page panel keeps its own size, and scroll bars appear when it is larger than the
    // viewport. applySettings() sets its width from the settings.
    scrollBox_->setWidgetResizable(false);
    pagePanel_ = new QWidget;
    pagePanel_->setObjectName(QStringLiteral("PagePanel"));
    pagePanel_->resize(362, 200);
    scrollBox_->setWidget(pagePanel_);
    // The caption is replaced by the table or related-table name when a table opens.
    pageControl_->addTab(scrollBox_, s("页面"));
    rightLayout_->addWidget(pageControl_, 1);

    bottomPanel_ = new QWidget(outer_);
    bottomPanel_->setObjectName(QStringLiteral("BottomPanel"));
    bottomLayout_ = new QVBoxLayout(bottomPanel_);
    bottomLayout_->setContentsMargins(0, 0, 0, 0);
    bottomPanel_->hide();

    // When the window grows, the left column and the top row take the extra space, while the page
    // area and the bottom panel keep theirs.
    top_->setStretchFactor(0, 1);
    top_->setStretchFactor(1, 0);
    outer_->setStretchFactor(0, 1);
    outer_->setStretchFactor(1, 0);
    setCentralWidget(outer_);

    connect(navigator_, &NavigatorPanel::closeRequested, this, [this] { setNavigatorVisible(false); });
    connect(navigator_, &NavigatorPanel::filterChosen, this,
            [this](const QString& field, const QString& value) { filterByNavigator(field, value); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Outside the query system a title click does nothing.
        if (mode_ == WorkMode::Query)
            guarded([this, column] { sortByColumn(column); });
    });
    connect(top_, &QSplitter::splitterMoved, this, [this] {
        // A hidden area's width is stale, so the width is kept only while the area is shown;
        // closeEvent() follows the same rule.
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
    // Fixed widths for the three status panels; the notice label added after them takes the rest
    // of the bar.
    const int widths[3] = {300, 350, 50};
    for (int i = 0; i < 3; ++i) {
        status_[i] = new QLabel(bar);
        status_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        status_[i]->setFixedWidth(widths[i]);
        status_[i]->setFrameShape(QFrame::StyledPanel);
        status_[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(status_[i]);
    }
    notice_ = new QLabel(bar);
    notice_->setObjectName(QStringLiteral("NoticePanel"));
    bar->addWidget(notice_, 1);
}

QString TMainForm::statusText(int panel) const
{
    // Any panel outside 0 to 2 gives an empty text instead of reading past the array.
    return panel >= 0 && panel < 3 ? status_[panel]->text() : QString();
}

void TMainForm::showNotice(const QString& text)
{
    notice_->setText(text);
}

QString TMainForm::notice() const
{
    return notice_->text();
}

void TMainForm::connectCommands()
{
    MainMenus& m = *menus_;
    // Wires one menu path to a member function run through guarded(), so an error it raises is
    // shown. A path missing from the menus is caught by the assertion only in debug builds.
    auto on = [this, &m](const QString& path, auto slot) {
        QAction* a = m.action(path);
        Q_ASSERT(a);
        connect(a, &QAction::triggered, this, [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
    };
    // The browse menu and the tool bar share the same four moves.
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
    on(s("工具/报表设计器"), &TMainForm::startReportDesigner);
    on(s("系统设置/系统启动设置"), &TMainForm::startupSettingsCommand);
    on(s("系统设置/连接网络数据库"), &TMainForm::connectNetworkDatabase);
    on(s("系统设置/更新系统配置"), &TMainForm::updateSystemConfig);
    // Exit goes straight to close(), so closeEvent() saves the layout.
    for (const QString& p : {s("文件/退出"), s("tool/退出")})
        connect(m.action(p), &QAction::triggered, this, &QWidget::close);

    // These react to toggled, which setChecked() emits too; this is why applySettings() blocks
    // their signals.
    connect(m.action(s("视图/页面视图")), &QAction::toggled, this, [this](bool c) { setPageVisible(c); });
    connect(m.action(s("视图/表格视图")), &QAction::toggled, this, [this](bool c) { setGridVisible(c); });
    connect(m.action(s("视图/导航栏")), &QAction::toggled, this, [this](bool c) { setNavigatorVisible(c); });
    // These use triggered, which only a user's choice emits.
    connect(m.action(s("视图/左右结构")), &QAction::triggered, this, [this] { setArrangement(0); });
    connect(m.action(s("视图/上下结构")), &QAction::triggered, this, [this] { setArrangement(1); });

    // Commands of later subsystems that need a mode: refused here with their message,
    // otherwise handed on through commandRequested().
    const QString importNeeded = s("录入状态才能导入！  ");
    for (Cmd c : {Cmd::ImportDatabaseFile, Cmd::ImportExcelFile, Cmd::ImportTextFile})
        requireMode(c, WorkMode::Entry, importNeeded);
    for (Cmd c : {Cmd::ExportToWord, Cmd::ExportToExcel})
        requireMode(c, WorkMode::Query, s("查询状态才能导出！  "));
    for (Cmd c : {Cmd::Print, Cmd::PlainReport, Cmd::MasterDetailReport})
        requireMode(c, WorkMode::Query, s("查询状态才能打印！  "));
    requireMode(Cmd::GeneralStatistics, WorkMode::Query, s("查询状态才能统计！  "));
    for (Cmd c : {Cmd::GeneralQuery, Cmd::AdvancedQuery})
        requireMode(c, WorkMode::Query, s("查询状态才能查询！  "));
    requireMode(Cmd::Locate, WorkMode::Entry, s("录入状态才能查找！  "));
    // Handled in the window itself: it uses the same refusal as the query commands but runs
    // showAllRecords() instead of emitting commandRequested.
    connect(m.action(s("查询/全部记录")), &QAction::triggered, this, [this] {
        if (mode_ != WorkMode::Query) {
            Messenger::current().warning(s("查询状态才能查询！  "), Warning2);
            return;
        }
        guarded([this] { showAllRecords(); });
    });
    // Outside the query system "排序" is ignored without a message.
    connect(m.command(Cmd::SortRecords), &QAction::triggered, this, [this] {
        if (mode_ == WorkMode::Query)
            Q_EMIT commandRequested(Cmd::SortRecords);
    });
}

void TMainForm::requireMode(Cmd command, WorkMode needed, const QString& refusal)
{
    // The mode is checked when the command is chosen, not when it is connected, so the same
    // connection refuses or passes as the mode changes.
    connect(menus_->command(command), &QAction::triggered, this, [this, command, needed, refusal] {
        if (mode_ != needed) {
            Messenger::current().warning(refusal, Warning2);
            return;
        }
        Q_EMIT commandRequested(command);
    });
}

void TMainForm::guarded(const std::function<void()>& command)
{
    runShowingErrors(command);
}

// Creation: the data-folder settings replace the first defaults.
void TMainForm::applySettings()
{
    try {
        settings_ = DataSettings::read(Folders::dataIni());
    } catch (const Error&) {
        // A settings file that cannot be read leaves the defaults and does not stop the window
        // from being built.
        settings_ = DataSettings();
    }
    currentSystem_ = settings_.dbSysName;
    systemTitle_ = settings_.sysName;
    if (!settings_.sysName.isEmpty())
        setWindowTitle(settings_.sysName);
    // For example, star 1 gives Entry and 2 gives Query; any other value gives None. startUp()
    // computes the mode again from the rights.
    mode_ = settings_.star == 1 ? WorkMode::Entry : settings_.star == 2 ? WorkMode::Query : WorkMode::None;
    queWay_ = QuerySettings::queryWay(Folders::programIni(), Folders::dataIni());
    // Only the width is restored; the page panel keeps its height.
    pagePanel_->resize(settings_.panelWidth, pagePanel_->height());

    MainMenus& m = *menus_;
    // While these blockers live, the setChecked() calls below do not run setPageVisible() and the
    // like; arrangeViews() lays out everything once at the end.
    const QSignalBlocker b1(m.action(s("视图/页面视图")));
    const QSignalBlocker b2(m.action(s("视图/表格视图")));
    const QSignalBlocker b3(m.action(s("视图/导航栏")));
    m.action(s("视图/页面视图"))->setChecked(settings_.pageVisible);
    m.action(s("视图/表格视图"))->setChecked(settings_.gridVisible);
    // The navigator is shown at every start, whatever the last session left.
    m.action(s("视图/导航栏"))->setChecked(true);
    // Any layout value other than 1 counts as left/right.
    m.action(s("视图/左右结构"))->setChecked(settings_.layout != 1);
    m.action(s("视图/上下结构"))->setChecked(settings_.layout == 1);
    m.action(s("界面调整/文本框/立体文本框"))->setChecked(settings_.edit3D);
    applyColors();
    arrangeViews();
}

void TMainForm::applyColors()
{
    // A colour code of 0 means no colour was chosen, and the system button face colour is used
    // instead.
    const QColor c = settings_.formColor.code == 0 ? WinColor{WinColor::ButtonFace}.toQColor()
                                                   : settings_.formColor.toQColor();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Button, c);
    setPalette(pal);
    // These are the current page's widgets. setAutoFillBackground() makes them paint the Window
    // colour, which child widgets do not do by default. A page with no panel is skipped.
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

void TMainForm::setPageWidget(QScrollArea* page, bool keepOld)
{
    // A null page is ignored. Giving the current page again is ignored too, because going on would
    // delete the page just installed.
    if (!page || page == scrollBox_)
        return;
    // Keeps the caption that buildRelatedTabs() may have set.
    const QString caption = pageControl_->tabText(0);
    QScrollArea* old = scrollBox_;
    scrollBox_ = page;
    pagePanel_ = page->widget();
    pageControl_->removeTab(0);
    pageControl_->insertTab(0, page, caption);
    pageControl_->setCurrentIndex(0);
    if (keepOld) {
        old->hide();
        // The kept page is reparented to the window, so it survives leaving the tab and is freed
        // with the window.
        old->setParent(this);
    } else {
        delete old;
    }
    // The new page's viewport and panel carry their own palettes, so the colour is applied again.
    applyColors();
}

void TMainForm::setCustomScreen(bool on)
{
    customScreen_ = on;
    states_.setCustomScreen(on);
    // The command states change first; the menus then show or hide "界面调整" to match.
    menus_->apply(states_);
}

// --- tools ----------------------------------------------------------------------------

void TMainForm::startDevPlatform()
{
    // Only a user with a nonzero rights type on the embedded backend may start it; anyone else
    // gets no reaction.
    if (!CurrentUser::instance().rights.type || !db_.dialect().embedded())
        return;
    // Tables are let go first so the platform may change the database. If the call reports
    // failure, they stay closed and the menus are left as they were.
    closeDatasets();
    if (!devra_.call(quintptr(winId())))
        return;
    // The platform may have added or removed systems and tables.
    rebuildSystemsMenu();
}

// Every user who reaches the Tools menu may design reports, on either backend; a report
// saved there is listed at once under "特殊报表".
void TMainForm::startReportDesigner()
{
    // The window's native id is passed with the call; a failed call leaves the report menu as it
    // was.
    if (kestop_.call(quintptr(winId())))
        fillSpecialReports();
}

// --- closing --------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* e)
{
    // Every table comes from the catalogue ("打开数据库表" is never offered), so the
    // layout is kept even when no table was opened at all.
    settings_.dbSysName = currentSystem_;
    // The grid's table is preferred, then the last catalogue table. When both are empty, the saved
    // name stays.
    if (!currentTable_.isEmpty() || !catalogueTable_.isEmpty())
        settings_.tableName = currentTable_.isEmpty() ? catalogueTable_ : currentTable_;
    if (rightArea_->isVisible())
        settings_.scrollBoxWidth = rightArea_->width();
    // The page area is saved with the same colour as the form.
    settings_.scrollBoxColor = settings_.formColor;
    // The menu check marks hold the view state, so they are read rather than the widgets'
    // visibility.
    settings_.gridVisible = menus_->action(s("视图/表格视图"))->isChecked();
    settings_.pageVisible = menus_->action(s("视图/页面视图"))->isChecked();
    settings_.layout = menus_->action(s("视图/上下结构"))->isChecked() ? 1 : 0;
    settings_.edit3D = menus_->action(s("界面调整/文本框/立体文本框"))->isChecked();
    try {
        // The folder this session worked in, even when "连接网络数据库" named another.
        ConfigFile dataIni = closingIniPath_.isEmpty() ? Folders::dataIni() : ConfigFile(closingIniPath_);
        settings_.writeAtClose(dataIni);
    } catch (const Error& e) {
        // The window closes all the same; only the layout is not kept.
        Messenger::current().error(e.message(), ErrorCaption);
    }
    // Datasets are released after the layout is written. setModel(nullptr) emits dataModelChanged
    // first, so listeners can still write a pending record.
    closeDatasets();
    // The close is accepted even when writing the settings failed.
    e->accept();
}

} // namespace kesto
