#pragma once

#include <QDialog>
#include <QVariantMap>

class QToolBar;

namespace kesto {

class Database;
class LevelGrid;
class NavigatorPanel;

// "选择数据": the source table of a citation, captioned with its name. A tool bar
// ("增加", "修改", "写入", "删除", "图片", "查找", "选择", "关闭"), the table's grid (its
// own commands edit the source table) and its "分类查询" tree, whose choices filter the
// grid. "选择" hands the current row on (chosen()) and leaves the dialog open.
class SelectDataDialog : public QDialog {
    Q_OBJECT
public:
    SelectDataDialog(Database& db, const QString& sourceTable, bool entry, QWidget* parent = nullptr);

    LevelGrid* grid() const { return grid_; }
    NavigatorPanel* tree() const { return tree_; }
    QToolBar* toolBar() const { return bar_; }
    // "选择" on the current row.
    void choose();

Q_SIGNALS:
    void chosen(const QVariantMap& sourceRow);

private:
    Database& db_;
    LevelGrid* grid_;
    NavigatorPanel* tree_;
    QToolBar* bar_;
};

} // namespace kesto
