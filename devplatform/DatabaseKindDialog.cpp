/*
 * Presents the file and server database kinds as two radio buttons, with the file kind preset. ask
 * runs the dialog modally and turns the checked button into a Kind.
 */
#include "devplatform/DatabaseKindDialog.h"

#include "devplatform/PlatformFont.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kesto {

DatabaseKindDialog::DatabaseKindDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择数据库种类"));
    PlatformFont::apply(this);
    auto* group = new QGroupBox(QStringLiteral("数据库种类"), this);
    file_ = new QRadioButton(QStringLiteral("ACCESS"), group);
    server_ = new QRadioButton(QStringLiteral("MSSQL"), group);
    file_->setChecked(true);
    auto* options = new QVBoxLayout(group);
    options->addWidget(file_);
    options->addWidget(server_);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Only the width is fixed; the height follows the layout.
    setFixedWidth(260);
}

DatabaseKindDialog::Kind DatabaseKindDialog::chosen() const
{
    // Only the server button is tested, so any state other than server checked counts as the file
    // kind.
    return server_->isChecked() ? Kind::Server : Kind::File;
}

DatabaseKindDialog::Kind DatabaseKindDialog::ask(QWidget* parent)
{
    DatabaseKindDialog d(parent);
    // Closing or cancelling does not read the buttons: the result is the file kind, whatever was
    // checked.
    if (d.exec() != QDialog::Accepted)
        return Kind::File;
    return d.chosen();
}

} // namespace kesto
