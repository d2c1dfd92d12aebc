/*
 * Builds the logon window in one of two modes. With a Database, the service checks users there,
 * and an empty users table can be filled through FirstAdminDialog. With ConnectionSettings, db_
 * stays null and each user connects as their own role. Both constructors share setUp, which builds
 * the controls, centres the window and replaces the title with the program settings' sysName when
 * that is set. confirm passes both boxes to LogonService::attempt and turns each Outcome into a
 * signal, a message or a change of focus.
 */
#include "runtime/shell/TLogonForm.h"

#include "controls/Messenger.h"
#include "controls/TColorPanel.h"
#include "core/Error.h"
#include "core/auth/UserStore.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/config/WinColor.h"
#include "runtime/shell/AppFonts.h"
#include "runtime/shell/FirstAdminDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace kesto {

namespace {

// CustomizeWindowHint shows only the listed decorations, so there is no maximize button.
constexpr Qt::WindowFlags logonFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

} // namespace

TLogonForm::TLogonForm(Database& db, QWidget* parent)
    : QWidget(parent, logonFlags)
    , service_(db)
    , db_(&db)
{
    setUp();
}

TLogonForm::TLogonForm(const ConnectionSettings& server, QWidget* parent)
    : QWidget(parent, logonFlags)
    , service_(server)
{
    setUp();
}

void TLogonForm::setUp()
{
    setWindowTitle(caption());
    setFont(AppFonts::windowFont());
    setFixedSize(306, 193);
    buildControls();
    placeOnScreen();

    // An empty sysName keeps defaultTitle().
    const ProgramSettings settings = ProgramSettings::read(Folders::programIni());
    if (!settings.sysName.isEmpty())
        title_->setText(settings.sysName);
}

void TLogonForm::buildControls()
{
    header_ = new TColorPanel(this);
    header_->setGeometry(0, 0, 306, 57);
    header_->setBorderColor(Qt::black);
    header_->setBorderWidth(1);

    title_ = new QLabel(defaultTitle(), header_);
    title_->setFont(AppFonts::titleFont()); // the title keeps its own, larger face
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, WinColor{WinColor::Navy}.toQColor());
    title_->setPalette(pal);
    title_->setAlignment(Qt::AlignCenter);
    // The title is inset by 2 px inside the 306×57 header, giving 2,2 and 302×53.
    title_->setGeometry(header_->rect().adjusted(2, 2, -2, -2));

    auto* label1 = new QLabel(QStringLiteral("用户名称："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(42, 75, 70, 21);
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setGeometry(114, 75, 150, 21);
    label1->setBuddy(edit1_);

    auto* label2 = new QLabel(QStringLiteral("用户密码："), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(42, 107, 70, 21);
    edit2_ = new QLineEdit(this);
    edit2_->setObjectName(QStringLiteral("Edit2"));
    edit2_->setGeometry(114, 107, 150, 21);
    edit2_->setEchoMode(QLineEdit::Password);
    label2->setBuddy(edit2_);

    button1_ = new QPushButton(QStringLiteral("确定"), this);
    button1_->setObjectName(QStringLiteral("Button1"));
    button1_->setGeometry(70, 148, 75, 25);
    button1_->setDefault(true);
    button1_->setAutoDefault(true);
    button2_ = new QPushButton(QStringLiteral("取消"), this);
    button2_->setObjectName(QStringLiteral("Button2"));
    button2_->setGeometry(162, 148, 75, 25);
    button2_->setAutoDefault(false);

    // Enter in either box is "确定": a plain window has no default-button handling.
    connect(edit1_, &QLineEdit::returnPressed, this, &TLogonForm::confirm);
    connect(edit2_, &QLineEdit::returnPressed, this, &TLogonForm::confirm);
    connect(button1_, &QPushButton::clicked, this, &TLogonForm::confirm);
    // Closing runs closeEvent, which empties both boxes.
    connect(button2_, &QPushButton::clicked, this, &QWidget::close);
    setTabOrder(edit1_, edit2_);
    setTabOrder(edit2_, button1_);
    setTabOrder(button1_, button2_);
    edit1_->setFocus();
}

void TLogonForm::placeOnScreen()
{
    if (const QScreen* screen = this->screen()) {
        // Centring runs after setFixedSize, so width() and height() are final. It uses
        // availableGeometry, which leaves out reserved areas.
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
}

void TLogonForm::confirm()
{
    Messenger& m = Messenger::current();
    LogonService::Outcome outcome;
    // When attempt throws, the message is shown and the window is left as it was.
    try {
        outcome = service_.attempt(edit1_->text(), edit2_->text());
    } catch (const Error& e) {
        m.error(e.message(), QStringLiteral("错误   "));
        return;
    }

    switch (outcome) {
    // The signal is emitted before the window hides, and the window is hidden rather than closed.
    case LogonService::Outcome::Admitted:
        Q_EMIT loggedOn();
        hide();
        return;
    case LogonService::Outcome::NoUsers:
        // The result is ignored here. When a user is created, the name box is filled in and the
        // user presses "确定" again.
        ensureAdministrator();
        return;
    case LogonService::Outcome::EmptyUser:
        m.warning(QStringLiteral("没有输入用户名  "), QStringLiteral("没有输入用户名   "));
        return;
    case LogonService::Outcome::EmptyPassword:
        m.warning(QStringLiteral("没有输入密码  "), QStringLiteral("没有输入密码   "));
        return;
    case LogonService::Outcome::WrongUser:
        m.error(QStringLiteral("用户名错误！重新输入  "), QStringLiteral("错误   "));
        // A wrong name clears the name box, while a wrong password clears only the password box.
        edit1_->clear();
        edit1_->setFocus();
        return;
    case LogonService::Outcome::WrongPassword:
        m.error(QStringLiteral("密码错误！重新输入  "), QStringLiteral("错误   "));
        edit2_->clear();
        edit2_->setFocus();
        return;
    case LogonService::Outcome::Terminate:
        // The flag is set before the signal so that a receiver can already read terminated().
        terminated_ = true;
        Q_EMIT terminateRequested();
        return;
    }
}

bool TLogonForm::ensureAdministrator()
{
    // In server mode this returns true without looking at any table.
    if (!db_)
        return true; // users of a server with roles are made by its administrators
    try {
        // If users already exist, no dialog is shown.
        if (UserStore::hasUsers(*db_))
            return true;
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return false;
    }
    FirstAdminDialog dialog(*db_, this);
    // On cancel, the boxes are left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // An accepted dialog with an empty createdUser still returns true, but leaves the boxes as
    // they were.
    if (!dialog.createdUser().isEmpty()) {
        edit1_->setText(dialog.createdUser());
        edit2_->clear();
        edit2_->setFocus();
    }
    return true;
}

void TLogonForm::closeEvent(QCloseEvent* e)
{
    // Closing hides this widget without deleting it, so the boxes are emptied to keep no name or
    // password for the next showing.
    edit1_->clear();
    edit2_->clear();
    QWidget::closeEvent(e);
}

} // namespace kesto
