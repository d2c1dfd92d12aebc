/*
 * Asks for a column count and a spacing as free text, prefilled with 2 and 10. The two buttons
 * only accept or reject the dialog, and values() reads the numbers back afterwards, so it must be
 * called once the dialog has closed.
 */
#include "runtime/editing/ColumnCountDialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

ColumnCountDialog::ColumnCountDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置整体列数"));
    auto* group = new QGroupBox(QStringLiteral("整体列数"), this);
    columns_ = new QLineEdit(QStringLiteral("2"), group);
    interval_ = new QLineEdit(QStringLiteral("10"), group);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("列数"), columns_);
    form->addRow(QStringLiteral("间距"), interval_);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<std::pair<int, int>> ColumnCountDialog::values() const
{
    // result() holds the last accept or reject. Before "确定" it is not Accepted, so the text in the
    // boxes is ignored.
    if (result() != QDialog::Accepted)
        return std::nullopt;
    bool ok1 = false, ok2 = false;
    // Trimming lets " 3 " parse as 3. No range is checked here, so "0" or "-5" come back as they
    // are.
    const int c = columns_->text().trimmed().toInt(&ok1);
    const int i = interval_->text().trimmed().toInt(&ok2);
    if (!ok1 || !ok2)
        return std::nullopt;
    return std::make_pair(c, i);
}

} // namespace kesto
