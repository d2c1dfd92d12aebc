#pragma once

#include "core/workspace/Navigator.h"

#include <QWidget>

class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kesto {

// The "分类查询" panel: a title with its "×" button above the tree `TreeView1`, whose
// root "全部" carries one branch per drop-down field and one leaf per choice.
class NavigatorPanel : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorPanel(QWidget* parent = nullptr);

    void setBranches(const QList<NavigatorBranch>& branches);
    void clear();

    QTreeWidget* TreeView1() const { return tree_; }
    QToolButton* closeButton() const { return close_; }
    QTreeWidgetItem* rootItem() const;

Q_SIGNALS:
    void closeRequested();
    // A clicked node: a choice gives its field and value; the root or a branch gives
    // empty texts, meaning no filter.
    void filterChosen(const QString& field, const QString& value);

private:
    void onClicked(QTreeWidgetItem* item);

    QLabel* title_;
    QToolButton* close_;
    QTreeWidget* tree_;
};

} // namespace kesto
