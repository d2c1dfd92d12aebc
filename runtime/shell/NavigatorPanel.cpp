/*
 * Shows a three-level tree: the root "全部", one branch per NavigatorBranch titled by its alias, and
 * one leaf per value. Each leaf stores its branch's field under FieldRole. A click on a leaf emits
 * filterChosen with that field and the leaf's text, while the root or a branch emits two empty
 * texts. The × button only emits closeRequested, leaving hiding to the receiver.
 */
#include "runtime/shell/NavigatorPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kesto {
namespace {

// A custom data role just past Qt::UserRole. Only leaves carry it.
constexpr int FieldRole = Qt::UserRole + 1;

} // namespace

NavigatorPanel::NavigatorPanel(QWidget* parent)
    : QWidget(parent)
    , title_(new QLabel(QStringLiteral("分类查询"), this))
    , close_(new QToolButton(this))
    , tree_(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("NavigatorPanel"));
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("NavigatorHeader"));
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Mid));
    pal.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(pal);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(4, 1, 1, 1);
    h->addWidget(title_, 1);
    close_->setText(QStringLiteral("×"));
    close_->setAutoRaise(true);
    close_->setToolTip(QStringLiteral("关闭"));
    h->addWidget(close_);

    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->header()->hide();
    tree_->setColumnCount(1);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(header);
    v->addWidget(tree_, 1);

    connect(close_, &QToolButton::clicked, this, &NavigatorPanel::closeRequested);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { onClicked(item); });
    // Starts the panel with the lone root, so rootItem() is never null after construction.
    clear();
}

QTreeWidgetItem* NavigatorPanel::rootItem() const
{
    return tree_->topLevelItemCount() > 0 ? tree_->topLevelItem(0) : nullptr;
}

void NavigatorPanel::clear()
{
    setBranches({});
}

void NavigatorPanel::setBranches(const QList<NavigatorBranch>& branches)
{
    // Deletes every previous item before rebuilding.
    tree_->clear();
    // The selected node shows the second picture.
    QIcon folder = style()->standardIcon(QStyle::SP_DirClosedIcon);
    folder.addPixmap(style()->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    leaf.addPixmap(style()->standardPixmap(QStyle::SP_FileLinkIcon), QIcon::Selected);
    // The root is created even when branches is empty.
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("全部")});
    root->setIcon(0, folder);
    for (const NavigatorBranch& b : branches) {
        auto* branch = new QTreeWidgetItem(root, {b.alias});
        branch->setIcon(0, folder);
        for (const QString& value : b.values) {
            auto* item = new QTreeWidgetItem(branch, {value});
            item->setIcon(0, leaf);
            item->setData(0, FieldRole, b.field);
        }
    }
    root->setExpanded(true);
}

void NavigatorPanel::onClicked(QTreeWidgetItem* item)
{
    // Only a leaf has both a parent and a grandparent. "全部" has no parent and a branch has no
    // grandparent, so both of those give ({}, {}).
    if (item && item->parent() && item->parent()->parent())
        Q_EMIT filterChosen(item->data(0, FieldRole).toString(), item->text(0));
    else
        Q_EMIT filterChosen({}, {});
}

} // namespace kesto
