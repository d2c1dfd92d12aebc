#pragma once

#include "core/editing/BatchStatements.h"
#include "core/workspace/TableFields.h"

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
class QTableWidget;

namespace kesto {

// "高级批量修改": "选择修改字段" (a check list of the field names), a grid "字段" /
// "新值" with one row per checked field, and "修改条件", "确定", "取消". "修改条件" asks
// the condition provider (the advanced query dialog); without one it stays disabled.
class AdvancedBatchModifyDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdvancedBatchModifyDialog(const TableFields& fields, QWidget* parent = nullptr);

    void setConditionProvider(std::function<QString(QWidget*)> provider);

    QListWidget* fieldList() const { return list_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* conditionButton() const { return condition_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The grid's rows up to the first without a field name.
    QList<BatchStatements::Assignment> assignments() const;
    const QString& condition() const { return conditionText_; }
    void setCondition(const QString& c) { conditionText_ = c; }

private:
    void rebuildGrid();

    TableFields fields_;
    QListWidget* list_;
    QTableWidget* grid_;
    QPushButton* condition_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString conditionText_;
    std::function<QString(QWidget*)> provider_;
};

} // namespace kesto
