#pragma once

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

namespace kesto {

// A grid column with a pick list: its cells edit in a drop-down that also takes typing,
// as a data grid's pick-list column does.
class PickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setPickList(int column, const QStringList& items) { lists_.insert(column, items); }
    QStringList pickList(int column) const { return lists_.value(column); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QHash<int, QStringList> lists_;
};

} // namespace kesto
