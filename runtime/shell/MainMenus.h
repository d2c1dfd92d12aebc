#pragma once

#include "core/workspace/Commands.h"

#include <QHash>
#include <QString>
#include <array>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;

namespace kesto {

// The main window's menu bar and tool bar, item by item in their fixed order. Items are
// found by their path: "<menu>/<item>" ("编辑/增加", "查询/排序", "工具/系统开发平台"),
// "<menu>/<submenu>/<item>" for nested ones ("文件/导出/导出到Excel中"), and
// "tool/<button>" for the tool bar ("tool/查询"). The commands whose visibility follows
// rights and modes are also reachable by their Cmd.
class MainMenus {
public:
    explicit MainMenus(QMainWindow* window);

    QAction* action(const QString& path) const;
    QAction* command(Cmd c) const { return commands_[size_t(c)]; }
    QMenu* menu(const QString& caption) const; // top-level menus and submenus by path
    QToolBar* toolBar() const { return toolBar_; }
    QActionGroup* arrangementGroup() const { return arrangement_; }
    // [ToolMenu] commands go before this item of "工具".
    QAction* toolMenuInsertPoint() const { return toolInsertPoint_; }

    // Shows and enables every command as the states say, and captions the "查询" menu
    // and tool button.
    void apply(const CommandStates& states);

    // Every item path in menu order (tests walk them).
    const QStringList& paths() const { return order_; }

private:
    QMenu* addMenu(const QString& caption);
    QMenu* addSubmenu(QMenu* parent, const QString& parentPath, const QString& caption);
    QAction* addItem(QMenu* m, const QString& menuPath, const QString& caption);
    QAction* addTool(const QString& caption, int icon);
    void bind(Cmd c, QAction* a) { commands_[size_t(c)] = a; }
    void build();

    QMainWindow* window_;
    QToolBar* toolBar_ = nullptr;
    QActionGroup* arrangement_ = nullptr;
    QAction* toolInsertPoint_ = nullptr;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    QStringList order_;
    std::array<QAction*, CmdCount> commands_{};
};

} // namespace kesto
