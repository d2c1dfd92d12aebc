#include "controls/TInputDlg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

TInputDlg::TInputDlg(const QString& caption, const QString& prompt, const QString& defaultText, QWidget* parent)
    : QDialog(parent)
    , label_(new QLabel(prompt, this))
    , edit_(new QLineEdit(defaultText, this))
    , ok_(new QPushButton(QStringLiteral("确定"), this))
    , cancel_(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ok_->setDefault(true);
    label_->setBuddy(edit_);
    edit_->setMinimumWidth(240);
    edit_->selectAll();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok_, &QPushButton::clicked, this, &TInputDlg::confirm);
    connect(cancel_, &QPushButton::clicked, this, &TInputDlg::cancel);
    // Closing with the window's own button or Escape counts as "取消".
    connect(this, &QDialog::rejected, this, [this] { result_.clear(); });
}

QString TInputDlg::ask(const QString& caption, const QString& prompt, const QString& defaultText, QWidget* parent)
{
    TInputDlg dlg(caption, prompt, defaultText, parent);
    dlg.exec();
    return dlg.resultText();
}

bool TInputDlg::event(QEvent* e)
{
    // A dialog shown again must not hand back the answer of its previous showing. An
    // activation that arrives after the dialog has closed belongs to no showing.
    if (e->type() == QEvent::WindowActivate && isVisible())
        result_.clear();
    return QDialog::event(e);
}

void TInputDlg::confirm()
{
    result_ = edit_->text();
    accept();
}

void TInputDlg::cancel()
{
    result_.clear();
    reject();
}

} // namespace kesto
