/*
 * These tests check the logon window and the first-administrator dialog against a system that init
 * creates in a temporary folder. It has admin/secret with every right and clerk/pw2 with none.
 * Each attempt fills both boxes and clicks 确定. The recording messenger then shows which message,
 * if any, the form raised, and signal spies show whether loggedOn or terminateRequested fired.
 * Tests that empty UserPopedom first queue a zero-delay timer. That timer answers or cancels the
 * modal first-administrator dialog the logon attempt opens, because the attempt does not return
 * until the dialog closes.
 */
#include "controls/Messenger.h"
#include "controls/TColorPanel.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/UserStore.h"
#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "core/config/IniDocument.h"
#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"
#include "runtime/shell/FirstAdminDialog.h"
#include "runtime/shell/TLogonForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using kesto::Messenger;
using kesto::TLogonForm;

namespace {

// The caption for a wrong name or a wrong password, with three trailing spaces.
const QString Caption = QStringLiteral("错误   ");

// Fills and confirms the first-administrator dialog the next call opens.
void answerFirstAdmin(const QString& name, const QString& pass, const QString& repeat)
{
    // A zero-delay timer fires inside the modal dialog's own event loop, once the next call has
    // opened the dialog. Run any earlier and there would be no active modal widget to find.
    QTimer::singleShot(0, [=] {
        auto* d = qobject_cast<kesto::FirstAdminDialog*>(QApplication::activeModalWidget());
        QVERIFY2(d, "the first-administrator dialog did not open");
        d->nameEdit()->setText(name);
        d->passwordEdit()->setText(pass);
        d->repeatEdit()->setText(repeat);
        d->okButton()->click();
        // If OK is refused the dialog stays open, and clicking Cancel closes it so the blocked
        // call returns.
        if (d->isVisible()) // refused: leave it the way a user would
            d->cancelButton()->click();
    });
}

} // namespace

class TestLogonForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void window();
    void titleFromProgramSettings();
    void caseIsIgnoredByTheSearch();
    void refusals_data();
    void refusals();
    void fourthFailureEnds();
    void emptyTableAdmitsNobody();
    void firstAdministratorThenLogon();
    void firstAdministratorChecks_data();
    void firstAdministratorChecks();
    void closingEmptiesTheBoxes();

private:
    void attempt(TLogonForm& form, const QString& user, const QString& pass)
    {
        form.Edit1()->setText(user);
        form.Edit2()->setText(pass);
        QTest::mouseClick(form.Button1(), Qt::LeftButton);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<kesto::Database> db_;
    kesto::RecordingMessenger messenger_;
};

void TestLogonForm::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    db_ = kesto::initSystem(dir_->path(), QStringLiteral("admin"), QStringLiteral("secret"));
    // A second user with no rights, so wrong-password cases can be tested against a user other
    // than admin.
    kesto::UserStore::addUser(*db_, QStringLiteral("clerk"), QStringLiteral("pw2"), kesto::UserRights{});
    messenger_ = kesto::RecordingMessenger();
    Messenger::install(&messenger_);
    // Clears any logged-on user left over from an earlier test.
    kesto::CurrentUser::instance() = kesto::CurrentUser();
}

void TestLogonForm::cleanup()
{
    Messenger::install(nullptr);
    db_.reset();
    dir_.reset();
}

void TestLogonForm::window()
{
    TLogonForm form(*db_);
    QCOMPARE(form.windowTitle(), QStringLiteral("系统登录"));
    QCOMPARE(form.size(), QSize(306, 193));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.titleLabel()->text(), QStringLiteral("开放式星岚信息管理系统"));
    QCOMPARE(form.titleLabel()->parentWidget(), form.header());
    QCOMPARE(form.Edit2()->echoMode(), QLineEdit::Password);
    QCOMPARE(form.Button1()->text(), QStringLiteral("确定"));
    QCOMPARE(form.Button2()->text(), QStringLiteral("取消"));
    // Because 确定 is the default button, Return in the password box submits the form, as
    // caseIsIgnoredByTheSearch uses.
    QVERIFY(form.Button1()->isDefault());
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("用户名称："));
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("用户密码："));
    // The title keeps its own, larger face.
    QVERIFY(form.titleLabel()->font().pointSize() > form.Edit1()->font().pointSize());
}

void TestLogonForm::titleFromProgramSettings()
{
    // SysName under [Form] in the program settings replaces the default title.
    kesto::Folders::programIni().update([](kesto::IniDocument& doc) {
        doc.setValue(QStringLiteral("Form"), QStringLiteral("SysName"), QStringLiteral("进销存"));
    });
    TLogonForm form(*db_);
    QCOMPARE(form.titleLabel()->text(), QStringLiteral("进销存"));
}

void TestLogonForm::caseIsIgnoredByTheSearch()
{
    TLogonForm form(*db_);
    form.show();
    QSignalSpy admitted(&form, &TLogonForm::loggedOn);
    form.Edit1()->setText(QStringLiteral("ADMIN"));
    form.Edit2()->setText(QStringLiteral("SECRET"));
    QTest::keyClick(form.Edit2(), Qt::Key_Return); // Enter is "确定"
    QCOMPARE(admitted.size(), 1);
    QVERIFY(messenger_.shown.isEmpty());
    // A successful logon hides the window instead of leaving it open.
    QVERIFY(form.isHidden());
    const kesto::CurrentUser& cu = kesto::CurrentUser::instance();
    // The name is kept as it was typed, in capitals, even though the match ignored case. The user
    // still gets admin's full rights.
    QCOMPARE(cu.name, QStringLiteral("ADMIN")); // as typed
    QCOMPARE(cu.rights, kesto::UserRights::all());
}

void TestLogonForm::refusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("edit1After");
    QTest::addColumn<QString>("edit2After");

    // An empty name leaves the password box as it was. The caption has one more trailing space
    // than the text.
    QTest::newRow("no user name") << "" << "x" << "没有输入用户名  " << "没有输入用户名   " << "" << "x";
    QTest::newRow("no password") << "admin" << "" << "没有输入密码  " << "没有输入密码   " << "admin" << "";
    // A wrong password clears only the password box. An unknown name clears only the name box.
    QTest::newRow("second user, wrong password")
        << "clerk" << "bad" << "密码错误！重新输入  " << Caption << "clerk" << "";
    QTest::newRow("unknown user") << "nobody" << "pw2" << "用户名错误！重新输入  " << Caption << "" << "pw2";
    // The second lookup, which tells a wrong name from a wrong password, minds the case.
    QTest::newRow("name in other case, wrong password")
        << "CLERK" << "bad" << "用户名错误！重新输入  " << Caption << "" << "bad";
    // A password that belongs to another user is still a wrong password for admin.
    QTest::newRow("another user's password") << "admin" << "pw2" << "密码错误！重新输入  " << Caption << "admin" << "";
}

void TestLogonForm::refusals()
{
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(QString, edit1After);
    QFETCH(QString, edit2After);

    TLogonForm form(*db_);
    form.show();
    QSignalSpy admitted(&form, &TLogonForm::loggedOn);
    attempt(form, user, pass);
    QCOMPARE(admitted.size(), 0);
    // Exactly one message per refused attempt.
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.lastText(), text);
    QCOMPARE(messenger_.lastCaption(), caption);
    QCOMPARE(form.Edit1()->text(), edit1After);
    QCOMPARE(form.Edit2()->text(), edit2After);
    QVERIFY(form.isVisible());
    QVERIFY(!kesto::CurrentUser::instance().loggedOn);
}

void TestLogonForm::fourthFailureEnds()
{
    TLogonForm form(*db_);
    form.show();
    QSignalSpy ended(&form, &TLogonForm::terminateRequested);
    for (int i = 0; i < 3; ++i)
        attempt(form, QStringLiteral("admin"), QStringLiteral("wrong"));
    // Empty boxes are not failed attempts.
    attempt(form, QString(), QStringLiteral("x"));
    attempt(form, QStringLiteral("admin"), QString());
    QCOMPARE(ended.size(), 0);
    QVERIFY(!form.terminated());
    // Five messages: three wrong passwords plus two empty-box refusals. Only the three wrong
    // passwords counted as failures.
    QCOMPARE(messenger_.shown.size(), 5);

    // The fourth counted failure, here an unknown name, ends the session. It emits
    // terminateRequested and shows no message.
    attempt(form, QStringLiteral("nobody"), QStringLiteral("x"));
    QCOMPARE(ended.size(), 1);
    QVERIFY(form.terminated());
    QCOMPARE(messenger_.shown.size(), 5); // the end comes without a message
}

void TestLogonForm::emptyTableAdmitsNobody()
{
    db_->exec(QStringLiteral("DELETE FROM UserPopedom"));
    TLogonForm form(*db_);
    form.show();
    QSignalSpy admitted(&form, &TLogonForm::loggedOn);
    // Refusing the first-administrator dialog leaves the table empty and nobody in.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<kesto::FirstAdminDialog*>(QApplication::activeModalWidget());
        QVERIFY2(d, "the first-administrator dialog did not open");
        d->cancelButton()->click();
    });
    // Even with both boxes empty, the empty user table is dealt with first and the dialog opens.
    // No empty-name message stands in its way.
    attempt(form, QString(), QString());
    QCOMPARE(admitted.size(), 0);
    QVERIFY(!kesto::CurrentUser::instance().loggedOn);
    QVERIFY(!kesto::UserStore::hasUsers(*db_));
    QVERIFY(form.isVisible());
}

void TestLogonForm::firstAdministratorThenLogon()
{
    db_->exec(QStringLiteral("DELETE FROM UserPopedom"));
    TLogonForm form(*db_);
    form.show();
    QSignalSpy admitted(&form, &TLogonForm::loggedOn);
    // The name has spaces around it. It is stored trimmed, as boss.
    answerFirstAdmin(QStringLiteral(" boss "), QStringLiteral("Pw"), QStringLiteral("Pw"));
    attempt(form, QStringLiteral("anyone"), QStringLiteral("x"));
    // The attempt that created the administrator does not itself log anyone on, whatever was
    // typed.
    QCOMPARE(admitted.size(), 0);

    const QList<kesto::UserRow> users = kesto::UserStore::users(*db_);
    QCOMPARE(users.size(), 1);
    QCOMPARE(users[0].user, QStringLiteral("boss"));
    QCOMPARE(users[0].rights, kesto::UserRights::all());
    // Stored as a salted hash of the password, never as the password: a random salt
    // may spell any two letters, so the form is checked, not the absence of the text.
    QVERIFY(kesto::isPasswordHash(users[0].passHash));
    QVERIFY(kesto::verifyPassword(users[0].passHash, QStringLiteral("Pw")));
    // After the dialog, the new name is placed in the name box, ready for a logon.
    QCOMPARE(form.Edit1()->text(), QStringLiteral("boss"));

    // "pw" logs on against the stored "Pw" because the password check ignores case as well.
    form.Edit2()->setText(QStringLiteral("pw"));
    QTest::mouseClick(form.Button1(), Qt::LeftButton);
    QCOMPARE(admitted.size(), 1);
    QCOMPARE(kesto::CurrentUser::instance().rights, kesto::UserRights::all());
    // With a user in the table the dialog is not offered again.
    QVERIFY(form.ensureAdministrator());
}

void TestLogonForm::firstAdministratorChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("text");
    // A name of only spaces counts as no name.
    QTest::newRow("no name") << "  " << "a" << "a" << "没有输入用户名  ";
    QTest::newRow("no password") << "boss" << "" << "" << "没有输入密码  ";
    QTest::newRow("passwords differ") << "boss" << "a" << "b" << "两次输入的密码不一致！  ";
}

void TestLogonForm::firstAdministratorChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, pass);
    QFETCH(QString, repeat);
    QFETCH(QString, text);
    db_->exec(QStringLiteral("DELETE FROM UserPopedom"));
    kesto::FirstAdminDialog d(*db_);
    d.show();
    d.nameEdit()->setText(name);
    d.passwordEdit()->setText(pass);
    d.repeatEdit()->setText(repeat);
    d.okButton()->click();
    QCOMPARE(messenger_.lastText(), text);
    // A refused entry keeps the dialog open and creates no user.
    QVERIFY(d.isVisible());
    QCOMPARE(d.createdUser(), QString());
    QVERIFY(!kesto::UserStore::hasUsers(*db_));
}

void TestLogonForm::closingEmptiesTheBoxes()
{
    TLogonForm form(*db_);
    form.show();
    form.Edit1()->setText(QStringLiteral("admin"));
    form.Edit2()->setText(QStringLiteral("x"));
    // Closing with 取消 empties both boxes, so a reopened window starts blank.
    QTest::mouseClick(form.Button2(), Qt::LeftButton); // "取消" closes
    QVERIFY(!form.isVisible());
    QCOMPARE(form.Edit1()->text(), QString());
    QCOMPARE(form.Edit2()->text(), QString());
}

QTEST_MAIN(TestLogonForm)
#include "tst_logonform.moc"
