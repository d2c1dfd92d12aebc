/*
 * Tests user administration on the demo database: browsing, editing, checking, deleting and
 * finding users in TUserForm, per-system grants in TSysQxForm, and reminder settings in TAwokeForm
 * together with the reminders shown when the main window starts up. init removes the demo clerk,
 * so each case begins with the administrator as the only user. form() builds one TUserForm per
 * case, lazily, over the two systems Trade and Staff, and cleanup destroys it before endDemo.
 * Users seeded directly through UserStore are added before the first call to form().
 */
#include "controls/Messenger.h"
#include "support/WithoutDemoClerk.h"
#include "core/auth/LogonService.h"
#include "core/auth/SystemGrants.h"
#include "core/auth/UserStore.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/reminders/Reminders.h"
#include "core/setup/DemoSystem.h"
#include "support/MainFormSession.h"
#include "core/setup/SystemSetup.h"
#include <algorithm>
#include "runtime/shell/AppFonts.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TAboutForm.h"
#include "runtime/shell/TMainForm.h"
#include "runtime/users/MainFormUsers.h"
#include "runtime/users/TAwokeForm.h"
#include "runtime/users/TSysQxForm.h"
#include "runtime/users/TUserForm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kesto;

namespace {

// The two system names handed to the dialogs as the known systems.
const QString Trade = QStringLiteral("进销存管理");
const QString Staff = QStringLiteral("人事管理");

// Unlike the tools test, separators are kept here, so a menu that holds a single system must
// contain only that one action.
QStringList menuTexts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << a->text();
    return out;
}

} // namespace

class TestUserForm : public QObject, protected kesto::test::DemoSession {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void browsingShowsRightsAndTheirPresetNeverThePassword();
    void presetsAndTheDependenciesOfTheRightsList();
    void writeChecksNameThenPasswordThenTypeThenUniqueName();
    void aKeptAndAChangedPasswordAtTheNextLogon();
    void theFirstUserIsNeverDeletedOthersAfterAsking();
    void findMatchesTheExactName();
    void closingNeedsAnAdministratorWhicheverWayItCloses();
    void systemRightsTickGrantedSystemsAndLimitTheUser();
    void anAdministratorLimitsAClerkWhoThenSeesOnlyThatSystem();
    void reminderSettingIsCheckedAndWritten();
    void remindersAfterLogonAndABadSettingDoesNotStopStartUp();
    void theDemoRemindsOfItsOutboundOrder();
    void screenshots();

private:
    TUserForm* form();
    void addUser(const QString& name, const QString& password, UserPreset preset);

    std::unique_ptr<TUserForm> form_;
};

void TestUserForm::init()
{
    startDemo();
    test::removeDemoClerk(*db_); // the cases add users of their own to the administrator
}

void TestUserForm::cleanup()
{
    form_.reset();
    endDemo();
}

TUserForm* TestUserForm::form()
{
    // Built on first use, so users a case seeds through UserStore before this call are among the
    // form's rows.
    if (!form_)
        form_ = std::make_unique<TUserForm>(*db_, QStringList{Trade, Staff});
    return form_.get();
}

// Adds a user through the form's own add and post path; a failing QVERIFY returns only from this
// helper, and the calling case goes on.
void TestUserForm::addUser(const QString& name, const QString& password, UserPreset preset)
{
    TUserForm* f = form();
    f->add();
    f->nameBox()->setText(name);
    f->passwordBox()->setText(password);
    f->choosePreset(preset);
    QVERIFY(f->post());
}

void TestUserForm::browsingShowsRightsAndTheirPresetNeverThePassword()
{
    // With ret set on top of the Second ticks, the rights no longer match any preset, so that row
    // must show as Custom.
    UserRights second = withTicks({}, presetTicks(UserPreset::Second));
    UserStore::addUser(*db_, QStringLiteral("viewer"), QStringLiteral("x"), second);
    second.ret = true;
    UserStore::addUser(*db_, QStringLiteral("mixed"), QStringLiteral("x"), second);

    TUserForm* f = form();
    QCOMPARE(f->windowTitle(), QStringLiteral("用户权限管理"));
    // The administrator is the first row. Browsing shows the name read-only, an empty password,
    // the rights list disabled and no write button.
    QCOMPARE(f->nameBox()->text(), QStringLiteral("admin"));
    QCOMPARE(f->chosenPreset(), UserPreset::Super);
    QCOMPARE(f->passwordBox()->echoMode(), QLineEdit::Password);
    QVERIFY(f->passwordBox()->text().isEmpty());
    QVERIFY(f->nameBox()->isReadOnly());
    QVERIFY(!f->rightsList()->isEnabled());
    QVERIFY(!f->button(QStringLiteral("写入"))->isEnabled());

    f->moveNext();
    QCOMPARE(f->nameBox()->text(), QStringLiteral("viewer"));
    QCOMPARE(f->chosenPreset(), UserPreset::Second);
    f->moveLast();
    QCOMPARE(f->nameBox()->text(), QStringLiteral("mixed"));
    QCOMPARE(f->chosenPreset(), UserPreset::Custom); // 二级用户 + 恢复
    QCOMPARE(f->ticks(), ticksOf(second));
    // Three rows (admin, viewer, mixed), so at index 2 moveNext stays put.
    f->moveNext(); // stays on the last
    QCOMPARE(f->currentIndex(), 2);
    f->moveFirst();
    QCOMPARE(f->currentIndex(), 0);
    f->modify();
    QVERIFY(f->passwordBox()->text().isEmpty()); // the stored hash never reaches the box
    QVERIFY(f->rightsList()->isEnabled());
    f->moveNext(); // moving locks again and drops the edit
    QVERIFY(!f->isEditing());
    QVERIFY(!f->rightsList()->isEnabled());
}

void TestUserForm::presetsAndTheDependenciesOfTheRightsList()
{
    TUserForm* f = form();
    f->add();
    // A new row starts with no preset and no ticks.
    QCOMPARE(f->chosenPreset(), std::nullopt);
    QCOMPARE(f->ticks(), RightTicks{});
    f->choosePreset(UserPreset::First);
    QCOMPARE(f->ticks(), presetTicks(UserPreset::First));
    f->choosePreset(UserPreset::Second);
    QCOMPARE(f->ticks(), presetTicks(UserPreset::Second));

    // Unticking Query from the Second preset leaves exactly Form, so every other tick that preset
    // gives depended on Query.
    f->clickRight(RQuery); // without 查询: no 导出, 统计, 打印
    RightTicks formOnly{};
    formOnly[RForm] = true;
    QCOMPARE(f->ticks(), formOnly);
    // A tick that depends on Query is refused while Query is off.
    f->clickRight(RDerive); // still needs 查询
    QVERIFY(!f->ticks()[RDerive]);
    f->clickRight(RQuery);
    f->clickRight(RDerive);
    f->clickRight(RStat);
    QVERIFY(f->ticks()[RDerive] && f->ticks()[RStat]);

    f->clickRight(RInput);
    f->clickRight(RLoad);
    QVERIFY(f->ticks()[RLoad]);
    f->clickRight(RInput); // without 录入: no 导入
    QVERIFY(!f->ticks()[RLoad]);

    f->choosePreset(UserPreset::Custom); // while editing: all ticks cleared
    QCOMPARE(f->ticks(), RightTicks{});
}

// The steps follow the order of the checks: an empty name, then an empty password, then no preset,
// then a name already taken. Each refusal leaves the form editing.
void TestUserForm::writeChecksNameThenPasswordThenTypeThenUniqueName()
{
    TUserForm* f = form();
    f->add();
    const struct {
        const char* name;
        const char* password;
        std::optional<UserPreset> preset;
        const char* text;
        const char* caption;
    } steps[] = {
        {"", "", std::nullopt, "请输入用户名称！  ", "用户名称   "},
        {"clerk", "", std::nullopt, "请输入用户密码！  ", "用户密码   "},
        {"clerk", "pw", std::nullopt, "请选择用户类型！  ", "用户类型   "},
        {"ADMIN", "pw", UserPreset::Third, "用户名称已存在！  ", "用户名称   "},
    };
    for (const auto& st : steps) {
        f->nameBox()->setText(QString::fromUtf8(st.name));
        f->passwordBox()->setText(QString::fromUtf8(st.password));
        if (st.preset)
            f->choosePreset(*st.preset);
        QVERIFY(!f->post());
        QCOMPARE(messenger_.lastText(), QString::fromUtf8(st.text));
        QCOMPARE(messenger_.lastCaption(), QString::fromUtf8(st.caption));
        QVERIFY(f->isEditing());
    }
    // Only the name changes here: the password "pw" and the Third preset from the last step stay
    // in place.
    f->nameBox()->setText(QStringLiteral("clerk"));
    QVERIFY(f->post());
    QVERIFY(!f->isEditing());
    QCOMPARE(f->nameBox()->text(), QStringLiteral("clerk"));
    // The administrator and the new clerk.
    QCOMPARE(f->rows().size(), 2);
    QCOMPARE(f->rows().last().rights, withTicks({}, presetTicks(UserPreset::Third)));
}

void TestUserForm::aKeptAndAChangedPasswordAtTheNextLogon()
{
    addUser(QStringLiteral("clerk"), QStringLiteral("first"), UserPreset::Third);
    TUserForm* f = form();
    f->modify();
    f->choosePreset(UserPreset::Second);
    // The Second preset gives the stat right that the Third preset lacked, which the logon below
    // confirms.
    QVERIFY(f->post()); // empty box: the password stays
    LogonService logon(*db_);
    QCOMPARE(logon.attempt(QStringLiteral("clerk"), QStringLiteral("first")), LogonService::Outcome::Admitted);
    QVERIFY(CurrentUser::instance().rights.stat);

    // The rename and the new password are written together; the old password no longer admits the
    // user.
    f->modify();
    f->nameBox()->setText(QStringLiteral("clerk2"));
    f->passwordBox()->setText(QStringLiteral("second"));
    QVERIFY(f->post());
    LogonService again(*db_);
    QCOMPARE(again.attempt(QStringLiteral("clerk2"), QStringLiteral("first")), LogonService::Outcome::WrongPassword);
    QCOMPARE(again.attempt(QStringLiteral("clerk2"), QStringLiteral("second")), LogonService::Outcome::Admitted);
}

void TestUserForm::theFirstUserIsNeverDeletedOthersAfterAsking()
{
    addUser(QStringLiteral("clerk"), QStringLiteral("x"), UserPreset::Third);
    TUserForm* f = form();
    // Deleting the first row is ignored without any prompt.
    f->moveFirst();
    f->remove();
    QVERIFY(messenger_.shown.isEmpty());
    QCOMPARE(f->rows().size(), 2);

    f->moveLast();
    // The queued answer is taken by the confirmation prompt: Cancel keeps the row, Ok removes it
    // and the form moves to the administrator.
    messenger_.answers = {Messenger::Answer::Cancel};
    f->remove();
    QCOMPARE(messenger_.lastText(), QStringLiteral("确实要删除吗?  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    QCOMPARE(f->rows().size(), 2);
    messenger_.answers = {Messenger::Answer::Ok};
    f->remove();
    QCOMPARE(f->rows().size(), 1);
    QCOMPARE(f->nameBox()->text(), QStringLiteral("admin"));
}

void TestUserForm::findMatchesTheExactName()
{
    addUser(QStringLiteral("Clerk"), QStringLiteral("x"), UserPreset::Third);
    TUserForm* f = form();
    f->moveFirst();
    // Find is case-sensitive, unlike the duplicate check in writing: "clerk" does not find
    // "Clerk", and the position stays at 0.
    messenger_.inputs = {QStringLiteral("clerk")};
    f->find();
    QCOMPARE(messenger_.lastText(), QStringLiteral("没有此用户！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    QCOMPARE(f->currentIndex(), 0);
    messenger_.inputs = {QStringLiteral("Clerk")};
    f->find();
    QCOMPARE(f->currentIndex(), 1);
}

void TestUserForm::closingNeedsAnAdministratorWhicheverWayItCloses()
{
    TUserForm* f = form();
    f->show();
    f->modify();
    // The First preset is not an administrator, so after this post no user is a super user.
    f->choosePreset(UserPreset::First); // the last administrator may be written...
    QVERIFY(f->post());
    const QString refusal = QStringLiteral("至少应设置一个是超级用户。  ");
    // ...but then "关闭", the close box and Esc all refuse.
    f->button(QStringLiteral("关闭"))->click();
    QCOMPARE(messenger_.lastText(), refusal);
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("请设置一个管理员   "));
    QVERIFY(f->isVisible());
    // Cleared before each attempt, so every refusal checked is a new one.
    messenger_.shown.clear();
    f->close();
    QCOMPARE(messenger_.lastText(), refusal);
    QVERIFY(f->isVisible());
    messenger_.shown.clear();
    QTest::keyClick(f, Qt::Key_Escape);
    QCOMPARE(messenger_.lastText(), refusal);
    QVERIFY(f->isVisible());

    f->modify();
    f->choosePreset(UserPreset::Super);
    QVERIFY(f->post());
    messenger_.shown.clear();
    // With a super user again, the form closes and shows no message.
    f->close();
    QVERIFY(!f->isVisible());
    QVERIFY(messenger_.shown.isEmpty());
}

void TestUserForm::systemRightsTickGrantedSystemsAndLimitTheUser()
{
    UserStore::addUser(*db_, QStringLiteral("Clerk"), QStringLiteral("x"), UserRights{});
    // The grant is written for "clerk" while the user is "Clerk".
    SystemGrants::write(*db_, QStringLiteral("clerk"), {{Staff, true}});
    TSysQxForm dialog(*db_, {Trade, Staff});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("系统权限"));
    QCOMPARE(dialog.userBox()->count(), 2);
    // Checks that writing with no user chosen stored no grants for the administrator.
    dialog.write(); // no user chosen: nothing
    QCOMPARE(SystemGrants::of(*db_, QStringLiteral("admin")).size(), 0);

    // The tick is set before a user is chosen; since Trade has no stored row for Clerk, the tick
    // survives chooseUser.
    dialog.setTicked(Trade, true);
    dialog.chooseUser(QStringLiteral("Clerk"));
    // 人事管理 has a row (ignoring case); 进销存管理 has none and keeps its tick.
    QCOMPARE(dialog.ticked(), (QStringList{Trade, Staff}));
    dialog.setTicked(Trade, false);
    // Writes both systems, Trade as false and Staff as true.
    dialog.write();
    // In any order: a server keeps rows in no particular one.
    QList<SystemGrants::Grant> grants = SystemGrants::of(*db_, QStringLiteral("Clerk"));
    std::sort(grants.begin(), grants.end(), [](const auto& a, const auto& b) { return a.system < b.system; });
    QList<SystemGrants::Grant> expected{{Staff, true}, {Trade, false}};
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.system < b.system; });
    QCOMPARE(grants, expected);
    // Writing grants also sets the user's sys right; the last row is Clerk, the only user besides
    // the administrator.
    QVERIFY(UserStore::users(*db_).last().rights.sys);
}

// An administrator creates a clerk with entry rights only, limited to one system; the
// clerk logs on and sees only that system.
void TestUserForm::anAdministratorLimitsAClerkWhoThenSeesOnlyThatSystem()
{
    TUserForm* f = form();
    f->add();
    f->nameBox()->setText(QStringLiteral("录入员"));
    f->passwordBox()->setText(QStringLiteral("secret"));
    // Custom clears every tick, so Input ends up as the only right.
    f->choosePreset(UserPreset::Custom);
    f->clickRight(RInput);
    QVERIFY(f->post());
    {
        TSysQxForm dialog(*db_, {Trade, Staff});
        dialog.chooseUser(QStringLiteral("录入员"));
        dialog.setTicked(Staff, true);
        dialog.write();
    }
    LogonService logon(*db_);
    QCOMPARE(logon.attempt(QStringLiteral("录入员"), QStringLiteral("secret")), LogonService::Outcome::Admitted);
    const UserRights r = CurrentUser::instance().rights;
    // Entry only, with sys set because grants were written for this user.
    QVERIFY(r.input && !r.query && !r.type && r.sys);

    TMainForm main(*db_);
    main.startUp();
    // The systems menu holds only the granted system, and the administrator's commands are hidden.
    QCOMPARE(menuTexts(main.menus().menu(QStringLiteral("信息系统"))), QStringList{Staff});
    QVERIFY(!main.menus().command(Cmd::UserRightsDialog)->isVisible());
    QVERIFY(!main.menus().command(Cmd::QuerySystem)->isVisible());
}

void TestUserForm::reminderSettingIsCheckedAndWritten()
{
    ConfigFile ini = Folders::dataIni();
    TAwokeForm dialog(*db_, ini);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("设置提醒"));
    dialog.chooseSystem(Staff);
    // Box 1 lists the chosen system's tables, box 2 that table's date fields, boxes 3 and 4 the
    // fields to show, and box 5 the number of days.
    QCOMPARE(dialog.box(1)->count(), 1);
    dialog.chooseTable(QStringLiteral("员工"));
    QCOMPARE(dialog.box(2)->count(), 2); // 出生日期, 入职时间
    QVERIFY(!dialog.confirm());
    QCOMPARE(messenger_.lastText(), QStringLiteral("请选择！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("注意  "));
    dialog.box(2)->setCurrentText(QStringLiteral("入职时间"));
    dialog.box(3)->setCurrentText(QStringLiteral("姓名"));
    dialog.box(4)->setCurrentText(QStringLiteral("部门"));
    // Confirm is refused until every box holds a value, and nothing is written before that.
    QVERIFY(!dialog.confirm()); // the days are still missing
    QCOMPARE(Reminders::read(ini).size(), 1); // the demo's own
    dialog.box(5)->setCurrentText(QStringLiteral("3"));
    QVERIFY(dialog.confirm());
    // The stored setting holds the table, the date field, the days and the two shown fields, in
    // that order.
    QCOMPARE(Reminders::read(ini).last(), (ReminderSetting{QStringLiteral("员工"), QStringLiteral("入职时间"), 3,
                                                           QStringLiteral("姓名"), QStringLiteral("部门")}));
}

void TestUserForm::remindersAfterLogonAndABadSettingDoesNotStopStartUp()
{
    ConfigFile ini = Folders::dataIni();
    Reminders::write(ini, {QStringLiteral("员工"), QStringLiteral("入职时间"), 3, QStringLiteral("姓名"),
                           QStringLiteral("部门")});
    // This setting names a field that does not exist.
    Reminders::write(ini, {QStringLiteral("客户"), QStringLiteral("无此字段"), 3, QStringLiteral("名称"),
                           QStringLiteral("电话")});
    TMainForm main(*db_);
    auto* users = new MainFormUsers(main);
    // Today is fixed so the remaining days in the reminder line are known.
    users->setToday(QDate(2015, 3, 14));
    QStringList shown;
    users->setReminderViewer([&](const QStringList& lines) { shown = lines; });
    main.startUp();
    // Only the valid setting produces a line, and the bad one is reported once as skipped.
    QCOMPARE(shown, QStringList{QStringLiteral(" 还有2天  李娜  销售部")});
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.lastText(), QStringLiteral("提醒设置中的字段“客户.无此字段”不存在，已跳过！  "));
    // The catalogue still opens after the skipped setting, so start-up went on.
    QVERIFY(!main.currentTable().isEmpty()); // the catalogue opened all the same
}

void TestUserForm::theDemoRemindsOfItsOutboundOrder()
{
    TMainForm main(*db_);
    auto* users = new MainFormUsers(main);
    // A fixed today that falls five days before the demo's outbound order.
    users->setToday(QDate(2026, 12, 5));
    QStringList shown;
    users->setReminderViewer([&](const QStringList& lines) { shown = lines; });
    main.startUp();
    QCOMPARE(shown, QStringList{QStringLiteral(" 还有5天  CK20261210001  东方超市")});
    QVERIFY(messenger_.shown.isEmpty());
}

// KESTO_USERS_SHOTS=<folder>: pictures of the dialogs, to look at them.
void TestUserForm::screenshots()
{
    const QString folder = qEnvironmentVariable("KESTO_USERS_SHOTS");
    if (folder.isEmpty())
        QSKIP("KESTO_USERS_SHOTS not set");
    AppFonts::apply();
    // Shows the widget, waits until it is exposed and another 200 ms for painting, then saves a
    // grab as <name>.png in the folder.
    const auto shoot = [&](QWidget* w, const QString& name) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::qWait(200);
        QVERIFY(w->grab().save(folder + "/" + name + ".png"));
    };
    UserStore::addUser(*db_, QStringLiteral("录入员"), QStringLiteral("x"), withTicks({}, presetTicks(UserPreset::Second)));
    TUserForm* f = form();
    shoot(f, QStringLiteral("userform-browse"));
    f->moveLast();
    f->modify();
    shoot(f, QStringLiteral("userform-edit"));
    TSysQxForm sys(*db_, {Trade, Staff});
    sys.chooseUser(QStringLiteral("录入员"));
    sys.setTicked(Staff, true);
    shoot(&sys, QStringLiteral("sysqxform"));
    ConfigFile ini = Folders::dataIni();
    TAwokeForm awoke(*db_, ini);
    awoke.chooseSystem(Staff);
    awoke.chooseTable(QStringLiteral("员工"));
    shoot(&awoke, QStringLiteral("awokeform"));
    TAwokeMemoForm memo({QStringLiteral(" 还有0天  张伟  仓储部"), QStringLiteral(" 还有2天  李娜  销售部")});
    shoot(&memo, QStringLiteral("awokememo"));
    TAboutForm about(QStringLiteral("星岚信息管理系统（示例）"), DbKind::SQLite, {});
    shoot(&about, QStringLiteral("about"));
    TMainForm main(*db_);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QMenu* tools = main.menus().menu(QStringLiteral("工具"));
    // The tools menu is popped up beside the window and grabbed on its own, then hidden again.
    tools->popup(main.mapToGlobal(QPoint(300, 20)));
    QTest::qWait(200);
    QVERIFY(tools->grab().save(folder + "/menu-tools.png"));
    tools->hide();
}

QTEST_MAIN(TestUserForm)
#include "tst_userform.moc"
