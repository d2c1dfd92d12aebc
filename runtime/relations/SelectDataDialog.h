#pragma once

#include "core/workspace/TableFields.h"

#include <QDialog>
#include <QPair>
#include <QVariantMap>

class QToolBar;

namespace kesto {

class Database;
class LevelGrid;
class NavigatorPanel;
struct QueryContext;

// "选择数据": the source table of a citation, captioned with its name. A tool bar
// ("增加", "修改", "写入", "删除", "图片", "查找", "选择", "关闭"), the table's grid (its
// own commands edit the source table) and its "分类查询" tree, whose choices filter the
// grid. "图片" loads a picture file into the current row's picture field, "查找" locates
// a row by up to four field values. "选择" hands the current row on (chosen()) and
// leaves the dialog open.
class SelectDataDialog : public QDialog {
    Q_OBJECT
public:
    // `system`: the information system whose rules for the source table apply.
    SelectDataDialog(Database& db, const QString& system, const QString& sourceTable, bool entry,
                     QWidget* parent = nullptr);

    LevelGrid* grid() const { return grid_; }
    NavigatorPanel* tree() const { return tree_; }
    QToolBar* toolBar() const { return bar_; }
    // "选择" on the current row.
    void choose();
    // "图片" with its file chosen: a picture the program can show goes into the picture
    // field of the current row; any other file is ignored.
    bool insertPicture(const QString& path);
    // "查找" with its (field position, value) pairs: moves to the first matching row, or
    // says that none matches.
    bool locate(const QList<QPair<int, QString>>& pairs);

Q_SIGNALS:
    void chosen(const QVariantMap& sourceRow);

private:
    QueryContext queryContext() const;

    Database& db_;
    QString table_;
    TableFields fields_;
    LevelGrid* grid_;
    NavigatorPanel* tree_;
    QToolBar* bar_;
};

} // namespace kesto
