/*
 * A dialog that makes the first user of an empty users table, with all rights. confirm checks the
 * name, the password and its repeat, then adds the user only if the table is still empty, and
 * accepts; createdUser holds the name only when this dialog stored it.
 */
#include "runtime/shell/FirstAdminDialog.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/UserStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

FirstAdminDialog::FirstAdminDialog(Database& db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , name_(new QLineEdit(this))
    , password_(new QLineEdit(this))
    , repeat_(new QLineEdit(this))
    , ok_(new QPushButton(QStringLiteral("确定"), this))
    , cancel_(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("建立系统管理员"));
    // Removes the title bar's help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    password_->setEchoMode(QLineEdit::Password);
    repeat_->setEchoMode(QLineEdit::Password);
    // Enter in any field triggers confirm.
    ok_->setDefault(true);

    auto* intro = new QLabel(QStringLiteral("系统中还没有用户。请建立第一个系统管理员，\n它拥有全部权限，建立后用它登录。"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名称："), name_);
    form->addRow(QStringLiteral("用户密码："), password_);
    form->addRow(QStringLiteral("确认密码："), repeat_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The window keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok_, &QPushButton::clicked, this, &FirstAdminDialog::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void FirstAdminDialog::confirm()
{
    Messenger& m = Messenger::current();
    // The name is trimmed before it is checked and stored; the password is used exactly as typed.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        m.warning(QStringLiteral("没有输入用户名  "), QStringLiteral("没有输入用户名   "));
        name_->setFocus();
        return;
    }
    if (password_->text().isEmpty()) {
        m.warning(QStringLiteral("没有输入密码  "), QStringLiteral("没有输入密码   "));
        password_->setFocus();
        return;
    }
    if (password_->text() != repeat_->text()) {
        m.warning(QStringLiteral("两次输入的密码不一致！  "), QStringLiteral("错误   "));
        // Only the repeat field is cleared, so the user retypes just that one.
        repeat_->clear();
        repeat_->setFocus();
        return;
    }
    try {
        // Another program may have made the first user meanwhile; never add a second
        // administrator behind its back.
        if (UserStore::hasUsers(db_)) {
            m.info(QStringLiteral("系统中已经有用户，请直接登录。  "), QStringLiteral("提示   "));
            // created_ stays empty here, so the caller can tell no user was made by this dialog.
            accept();
            return;
        }
        UserStore::addUser(db_, name, password_->text(), UserRights::all());
    } catch (const Error& e) {
        m.error(e.message(), QStringLiteral("错误   "));
        return;
    }
    // Set only after addUser succeeded.
    created_ = name;
    accept();
}

} // namespace kesto
