/*
 * Builds a 300-pixel-wide dialog with four labelled boxes for server, database, user and password,
 * plus open and cancel buttons. The user box starts with "sa" and the password box hides its text.
 * Cancel rejects at once, while open runs confirm(), which accepts only when the first three boxes
 * are filled.
 */
#include "devplatform/ServerDialog.h"

#include "controls/Messenger.h"
#include "devplatform/PlatformFont.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

ServerDialog::ServerDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("MSSQL数据库"));
    PlatformFont::apply(this);
    server_ = new QLineEdit(this);
    database_ = new QLineEdit(this);
    user_ = new QLineEdit(QStringLiteral("sa"), this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("服务器："), server_);
    form->addRow(QStringLiteral("数据库："), database_);
    form->addRow(QStringLiteral("用户名："), user_);
    form->addRow(QStringLiteral("密  码："), password_);

    open_ = new QPushButton(QStringLiteral("打开"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    // As the default button, open is also pressed by Enter in any box, so that path goes through
    // confirm() too.
    open_->setDefault(true);
    connect(open_, &QPushButton::clicked, this, &ServerDialog::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedWidth(300);
}

void ServerDialog::confirm()
{
    // The boxes are checked in this order, and the first empty one gets its message and the focus.
    // The password is not checked, so it may stay empty.
    const struct {
        QLineEdit* box;
        const char* message;
    } required[] = {
        {server_, "请输入服务器名!"}, {database_, "请输入数据库名!"}, {user_, "请输入用户名!"},
    };
    for (const auto& r : required) {
        if (r.box->text().isEmpty()) {
            Messenger::current().error(QString::fromUtf8(r.message), QStringLiteral("提示"));
            r.box->setFocus();
            return;
        }
    }
    accept();
}

} // namespace kesto
