/*
 * A small dialog for typing an SQL statement. text() gives the trimmed statement only after "确定";
 * after "取消", or any other rejection, it gives an empty string.
 */
#include "runtime/editing/SqlEditDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

SqlEditDialog::SqlEditDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("输入SQL语句"));
    edit_ = new QPlainTextEdit(this);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    resize(460, 260);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // The box is cleared before rejecting, so the text is gone if the same dialog is shown again.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        edit_->clear();
        reject();
    });
}

QString SqlEditDialog::text() const
{
    return result() == QDialog::Accepted ? edit_->toPlainText().trimmed() : QString();
}

} // namespace kesto
