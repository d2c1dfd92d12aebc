/*
 * A dialog where the user ticks fields, types new values in a grid that follows the ticks, and can
 * fetch a condition string from an injected provider. Each tick change rebuilds the grid and keeps
 * the values already typed, matched by field name. assignments() reads the grid rows and gives
 * each value a kind from the field's type name.
 */
#include "runtime/editing/AdvancedBatchModifyDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kesto {

AdvancedBatchModifyDialog::AdvancedBatchModifyDialog(const TableFields& fields, QWidget* parent)
    : QDialog(parent), fields_(fields)
{
    setWindowTitle(QStringLiteral("高级批量修改"));
    auto* group = new QGroupBox(QStringLiteral("选择修改字段"), this);
    list_ = new QListWidget(group);
    for (const QString& name : fields_.names) {
        auto* item = new QListWidgetItem(name, list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(list_);

    grid_ = new QTableWidget(0, 2, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("字段"), QStringLiteral("新值")});
    grid_->horizontalHeader()->setStretchLastSection(true);

    condition_ = new QPushButton(QStringLiteral("修改条件"), this);
    // Stays disabled until setConditionProvider receives a non-empty function.
    condition_->setEnabled(false);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addWidget(grid_, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(condition_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(520, 320);

    // Connected only after the items exist, so setting their initial unchecked state does not
    // trigger a rebuild.
    connect(list_, &QListWidget::itemChanged, this, &AdvancedBatchModifyDialog::rebuildGrid);
    connect(condition_, &QPushButton::clicked, this, [this] {
        // The provider's result replaces any earlier condition, even when that result is empty.
        if (provider_)
            conditionText_ = provider_(this);
    });
    connect(ok_, &QPushButton::clicked, this, [this] {
        const auto rows = assignments();
        // Only the first row's value is checked. With A and B ticked and only A filled in, the
        // dialog still accepts, and B's empty value is returned.
        if (!rows.isEmpty() && !rows.first().value.isEmpty())
            accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void AdvancedBatchModifyDialog::setConditionProvider(std::function<QString(QWidget*)> provider)
{
    provider_ = std::move(provider);
    condition_->setEnabled(bool(provider_));
}

void AdvancedBatchModifyDialog::rebuildGrid()
{
    // Values typed so far stay with their fields.
    QHash<QString, QString> typed;
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 0) && grid_->item(r, 1))
            typed.insert(grid_->item(r, 0)->text(), grid_->item(r, 1)->text());
    // Rows are re-added in field-list order, not in the order the fields were ticked. A field that
    // is unticked loses its typed value.
    grid_->setRowCount(0);
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->checkState() != Qt::Checked)
            continue;
        const int r = grid_->rowCount();
        grid_->insertRow(r);
        auto* name = new QTableWidgetItem(list_->item(i)->text());
        // The name cell is read-only because it is both the lookup key for typed values and the
        // field that assignments() reports.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, 0, name);
        grid_->setItem(r, 1, new QTableWidgetItem(typed.value(name->text())));
    }
}

QList<BatchStatements::Assignment> AdvancedBatchModifyDialog::assignments() const
{
    QList<BatchStatements::Assignment> out;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QString field = grid_->item(r, 0) ? grid_->item(r, 0)->text() : QString();
        // Reading stops at the first row without a name. rebuildGrid names every row it creates.
        if (field.isEmpty())
            break;
        BatchStatements::Assignment a;
        a.field = field;
        a.value = grid_->item(r, 1) ? grid_->item(r, 1)->text() : QString();
        // A type name that fieldKindFromName does not recognise is treated as FieldKind::String.
        a.kind = fieldKindFromName(fields_.typeNames.value(fields_.indexOf(field))).value_or(FieldKind::String);
        out << a;
    }
    return out;
}

} // namespace kesto
