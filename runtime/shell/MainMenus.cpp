/*
 * Builds the main window's menu bar and tool bar once, from the constructor, in a fixed order.
 * Each item is recorded by path in items_ and in creation order in order_, and each menu by
 * caption or path in menus_. The commands whose state changes are also stored by Cmd in commands_
 * through bind. addMenu keys a top-level menu by its bare caption, addSubmenu and addItem append
 * "/caption" to the parent's path, and addTool uses the "tool/" prefix. Later, apply pushes a
 * CommandStates onto the bound actions only.
 */
#include "runtime/shell/MainMenus.h"

#include "core/SourceText.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace kesto {
// Everything is built here, so action(), menu() and command() all work as soon as the object
// exists.
MainMenus::MainMenus(QMainWindow* window)
    : window_(window)
{
    build();
}

// Top-level menus go only into menus_, never into items_ or order_. So action("编辑") is null, and
// such a menu's action is reached through its Cmd or through menu()->menuAction().
QMenu* MainMenus::addMenu(const QString& caption)
{
    QMenu* m = window_->menuBar()->addMenu(caption);
    menus_.insert(caption, m);
    return m;
}

// A submenu is registered twice under parentPath/caption, for example "文件/导入": as a menu, and as
// an item through its menuAction. That way it can be hidden like any other item.
QMenu* MainMenus::addSubmenu(QMenu* parent, const QString& parentPath, const QString& caption)
{
    QMenu* m = parent->addMenu(caption);
    const QString path = parentPath + QLatin1Char('/') + caption;
    menus_.insert(path, m);
    items_.insert(path, m->menuAction());
    order_.append(path);
    return m;
}

// For example, addItem(import, "文件/导入", "导入Excel文件") gives "文件/导入/导入Excel文件". If a path is
// repeated, items_ keeps the later action while order_ lists the path twice.
QAction* MainMenus::addItem(QMenu* m, const QString& menuPath, const QString& caption)
{
    QAction* a = m->addAction(caption);
    const QString path = menuPath + QLatin1Char('/') + caption;
    items_.insert(path, a);
    order_.append(path);
    return a;
}

// This needs toolBar_, which build creates before the first addTool. The icon is a
// QStyle::StandardPixmap passed as an int and cast back.
QAction* MainMenus::addTool(const QString& caption, int icon)
{
    QAction* a = toolBar_->addAction(window_->style()->standardIcon(QStyle::StandardPixmap(icon)), caption);
    const QString path = QStringLiteral("tool/") + caption;
    items_.insert(path, a);
    order_.append(path);
    return a;
}

// Returns null for a path that was never added, since QHash::value default-constructs the pointer.
QAction* MainMenus::action(const QString& path) const
{
    return items_.value(path);
}

QMenu* MainMenus::menu(const QString& caption) const
{
    return menus_.value(caption);
}

// Items passed to never are hidden. None of them is bound to a Cmd, so apply never shows them
// again.
void MainMenus::build()
{
    auto never = [](QAction* a) { a->setVisible(false); };

    // "文件"
    QMenu* file = addMenu(s("文件"));
    // Each path prefix must equal the caption given to addMenu, or lookups by "<menu>/<item>"
    // miss.
    const QString F = s("文件");
    never(addItem(file, F, s("打开数据库表")));
    bind(Cmd::SaveTableAs, addItem(file, F, s("数据表另存为")));
    QMenu* import = addSubmenu(file, F, s("导入"));
    bind(Cmd::ImportDatabaseFile, addItem(import, F + s("/导入"), s("导入数据库文件")));
    bind(Cmd::ImportExcelFile, addItem(import, F + s("/导入"), s("导入Excel文件")));
    bind(Cmd::ImportTextFile, addItem(import, F + s("/导入"), s("导入文本文件")));
    // Binding the submenu's own action lets apply show or hide the whole "导入" submenu at once.
    bind(Cmd::ImportMenu, import->menuAction());
    QMenu* exportMenu = addSubmenu(file, F, s("导出"));
    bind(Cmd::ExportToWord, addItem(exportMenu, F + s("/导出"), s("导出到Word中")));
    bind(Cmd::ExportToExcel, addItem(exportMenu, F + s("/导出"), s("导出到Excel中")));
    bind(Cmd::ExportMenu, exportMenu->menuAction());
    // The separator is bound so it can be hidden together with the backup items.
    bind(Cmd::BackupSeparator, file->addSeparator());
    bind(Cmd::Backup, addItem(file, F, s("备份")));
    bind(Cmd::Restore, addItem(file, F, s("恢复")));
    bind(Cmd::Print, addItem(file, F, s("打印")));
    file->addSeparator();
    addItem(file, F, s("退出"));

    // These top-level menus get no items here; only their menu actions are bound, for apply.
    bind(Cmd::SystemsMenu, addMenu(s("信息系统"))->menuAction());
    never(addMenu(s("特殊处理"))->menuAction());
    bind(Cmd::TablesMenu, addMenu(s("数据库表"))->menuAction());

    QMenu* sub = addMenu(s("子系统"));
    bind(Cmd::EntrySystem, addItem(sub, s("子系统"), s("录入系统")));
    bind(Cmd::QuerySystem, addItem(sub, s("子系统"), s("查询系统")));

    QMenu* edit = addMenu(s("编辑"));
    const QString E = s("编辑");
    // Items added in these loops are bound to no Cmd and can be reached only by path.
    for (const char* t : {"增加", "修改", "写入", "删除"})
        addItem(edit, E, s(t));
    bind(Cmd::InsertPicture, addItem(edit, E, s("插入图片")));
    bind(Cmd::DeletePicture, addItem(edit, E, s("删除图片")));
    for (const char* t : {"选择多行", "高级批量修改", "批量修改"})
        addItem(edit, E, s(t));
    never(addItem(edit, E, s("高级删除")));
    for (const char* t : {"全部删除", "复制记录"})
        addItem(edit, E, s(t));
    bind(Cmd::SqlEdit, addItem(edit, E, s("利用SQL编辑")));
    bind(Cmd::EditMenu, edit->menuAction());

    QMenu* multi = addMenu(s("多表操作"));
    const QString M = s("多表操作");
    bind(Cmd::NewTableFromOld, addItem(multi, M, s("利用旧表创建新表")));
    bind(Cmd::ImportFromOtherTable, addItem(multi, M, s("从它表中导入数据")));
    never(addItem(multi, M, s("利用它表数据值修改")));
    never(addItem(multi, M, s("复制记录到它表")));
    bind(Cmd::MoveRecordsToOtherTable, addItem(multi, M, s("转移记录到它表")));
    bind(Cmd::MultiTableMenu, multi->menuAction());

    QMenu* browse = addMenu(s("浏览"));
    for (const char* t : {"开头", "上一个", "下一个", "结尾"})
        addItem(browse, s("浏览"), s(t));
    bind(Cmd::BrowseMenu, browse->menuAction());

    QMenu* query = addMenu(s("查询"));
    const QString Q = s("查询");
    bind(Cmd::Locate, addItem(query, Q, s("定位查找")));
    bind(Cmd::SingleItemQuery, addItem(query, Q, s("单项查询")));
    bind(Cmd::RangeQuery, addItem(query, Q, s("范围查询")));
    bind(Cmd::GeneralQuery, addItem(query, Q, s("一般查询")));
    bind(Cmd::AdvancedQuery, addItem(query, Q, s("高级查询")));
    for (const char* t : {"多表查询", "全部记录"})
        addItem(query, Q, s(t));
    bind(Cmd::SortRecords, addItem(query, Q, s("排序")));
    bind(Cmd::QueryMenu, query->menuAction());

    QMenu* reports = addMenu(s("统计报表"));
    const QString R = s("统计报表");
    bind(Cmd::GeneralStatistics, addItem(reports, R, s("一般统计")));
    bind(Cmd::PlainReport, addItem(reports, R, s("普通报表")));
    bind(Cmd::MasterDetailReport, addItem(reports, R, s("主从报表")));
    bind(Cmd::SummaryReport, addItem(reports, R, s("汇总报表")));
    bind(Cmd::Chart, addItem(reports, R, s("图表分析")));
    bind(Cmd::ReportsMenu, reports->menuAction());

    bind(Cmd::SpecialReportsMenu, addMenu(s("特殊报表"))->menuAction());

    QMenu* view = addMenu(s("视图"));
    const QString V = s("视图");
    for (const char* t : {"页面视图", "表格视图", "导航栏"})
        addItem(view, V, s(t))->setCheckable(true);
    never(addItem(view, V, s("备注框")));
    // A QActionGroup is exclusive by default, so checking "左右结构" unchecks "上下结构". It is parented
    // to window_, which owns it.
    arrangement_ = new QActionGroup(window_);
    for (const char* t : {"左右结构", "上下结构"}) {
        QAction* a = addItem(view, V, s(t));
        a->setCheckable(true);
        arrangement_->addAction(a);
    }
    QMenu* picture = addSubmenu(view, V, s("图像显示方式"));
    addItem(picture, V + s("/图像显示方式"), s("实际大小"));
    addItem(picture, V + s("/图像显示方式"), s("适应图像框"));
    // Hides the submenu, while its two items stay registered by path.
    never(picture->menuAction());

    QMenu* look = addMenu(s("界面调整"));
    const QString L = s("界面调整");
    QMenu* background = addSubmenu(look, L, s("背景色"));
    for (const char* t : {"默认色", "自定义"})
        addItem(background, L + s("/背景色"), s(t));
    QMenu* labels = addSubmenu(look, L, s("标题栏"));
    for (const char* t : {"标题栏宽度", "标题栏字体", "标题栏左边据", "标题栏上边据", "标题栏与文本栏间距"})
        addItem(labels, L + s("/标题栏"), s(t));
    QMenu* boxes = addSubmenu(look, L, s("文本框"));
    for (const char* t : {"文本框宽度", "文本框字体", "文本框颜色", "立体文本框", "文本框列数", "文本框行间距"})
        addItem(boxes, L + s("/文本框"), s(t));
    // This path exists because addSubmenu registered "界面调整/文本框" and addItem extended it.
    action(L + s("/文本框/立体文本框"))->setCheckable(true);
    never(addItem(look, L, s("保存设置")));
    bind(Cmd::AppearanceMenu, look->menuAction());

    QMenu* settings = addMenu(s("系统设置"));
    const QString S = s("系统设置");
    addItem(settings, S, s("系统启动设置"));
    addItem(settings, S, s("查询方式设置"));
    bind(Cmd::UserRightsDialog, addItem(settings, S, s("用户权限管理")));
    bind(Cmd::CompactDatabase, addItem(settings, S, s("压缩数据库")));
    never(addItem(settings, S, s("修改用户密码")));
    bind(Cmd::SaveSystemConfig, addItem(settings, S, s("保存系统配置")));
    addItem(settings, S, s("更新系统配置"));
    addItem(settings, S, s("设置排序字段"));
    bind(Cmd::Reminders, addItem(settings, S, s("设置系统提醒")));
    addItem(settings, S, s("使用自定义界面"));
    bind(Cmd::ConnectNetworkDatabase, addItem(settings, S, s("连接网络数据库")));
    bind(Cmd::SettingsMenu, settings->menuAction());

    QMenu* tools = addMenu(s("工具"));
    const QString T = s("工具");
    bind(Cmd::DevPlatform, addItem(tools, T, s("系统开发平台")));
    for (const char* t : {"界面设计器", "报表设计器", "修改下拉框选项"})
        addItem(tools, T, s(t));
    // Header note: [ToolMenu] commands go in front of this item, which places them between
    // "修改下拉框选项" and the accessories.
    toolInsertPoint_ = addItem(tools, T, s("计算器"));
    for (const char* t : {"记事本", "画图", "上网", "发邮件", "万年历"})
        addItem(tools, T, s(t));

    QMenu* help = addMenu(s("帮助"));
    for (const char* t : {"使用帮助", "补充帮助", "关于"})
        addItem(help, s("帮助"), s(t));

    // The tool bar, captions under their pictures.
    toolBar_ = window_->addToolBar(s("工具栏"));
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar_->setIconSize(QSize(20, 20));
    // Tool buttons are keyed "tool/开头" and so on, so they never clash with the menu items "浏览/开头"
    // of the same caption.
    addTool(s("开头"), QStyle::SP_MediaSkipBackward);
    addTool(s("上一个"), QStyle::SP_MediaSeekBackward);
    addTool(s("下一个"), QStyle::SP_MediaSeekForward);
    addTool(s("结尾"), QStyle::SP_MediaSkipForward);
    toolBar_->addSeparator();
    bind(Cmd::ToolQuery, addTool(s("查询"), QStyle::SP_FileDialogContentsView));
    toolBar_->addSeparator();
    bind(Cmd::ToolAppend, addTool(s("增加"), QStyle::SP_FileIcon));
    bind(Cmd::ToolInsert, addTool(s("插入"), QStyle::SP_FileDialogNewFolder));
    bind(Cmd::ToolEdit, addTool(s("修改"), QStyle::SP_FileDialogDetailedView));
    bind(Cmd::ToolPost, addTool(s("写入"), QStyle::SP_DialogSaveButton));
    bind(Cmd::ToolDelete, addTool(s("删除"), QStyle::SP_TrashIcon));
    bind(Cmd::ToolPicture, addTool(s("图片"), QStyle::SP_DirIcon));
    toolBar_->addSeparator();
    addTool(s("退出"), QStyle::SP_DialogCloseButton);

    // A debug check that every Cmd was bound. A Cmd added without a bind trips here instead of
    // dereferencing null in apply() or command().
    for (QAction* a : commands_)
        Q_ASSERT(a);
}

// Only the first StatefulCmdCount commands are updated, each getting both visibility and enabled
// state from states.
void MainMenus::apply(const CommandStates& states)
{
    for (int i = 0; i < StatefulCmdCount; ++i) {
        QAction* a = commands_[size_t(i)];
        a->setVisible(states.visible(Cmd(i)));
        a->setEnabled(states.enabled(Cmd(i)));
    }
    // The "查询" menu and its tool button always share one caption.
    const QString caption = states.queryCaption();
    command(Cmd::QueryMenu)->setText(caption);
    command(Cmd::ToolQuery)->setText(caption);
}

} // namespace kesto
