/*
 * Runs the demo system on a PostgreSQL server where each user logs on as their own server role,
 * and checks that windows, exports, queries and the command line work within each user's rights
 * while the server refuses the rest. init skips the test unless KESTO_TEST_PG_HOST is set, builds
 * the demo with roles in a temporary program folder and keeps keeper_ open. cleanup closes that
 * connection before dropping the database, then resets the messenger and the current user. logOn
 * admits a user through LogonService with the test password and returns that user's own
 * connection. The command-line cases run the program as separate processes against the same
 * folder.
 */
#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/ServerRoles.h"
#include "core/exchange/TableExport.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TLogonForm.h"
#include "runtime/shell/TMainForm.h"
#include "support/DemoSystemOnBackend.h"
#include "support/KestoProcess.h"

#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace kesto;

// The demo on a PostgreSQL server whose users log on as their own roles. The windows
// work for each user within their rights, and what the windows hide the server refuses
// too: the clerk's own connection is all the program has.
class TestClerkOnServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void clerkWorksInTheirSystemOnly();
    void whatTheWindowsHideTheServerRefuses();
    void administratorWorksAsTheOwner();
    void logonWindowConnectsAsTheUsersRole();
    void commandLineLogsOnAsTheUsersRole();
    void aSharedLoginSystemSwitchesByCommand();

private:
    // Returns null when the logon is not admitted, so callers check the result with QVERIFY.
    std::unique_ptr<Database> logOn(const QString& user)
    {
        LogonService logon(*connectSystem().perUser);
        // The demo users in these tests all log on with "pw".
        if (logon.attempt(user, QStringLiteral("pw")) != LogonService::Outcome::Admitted)
            return nullptr;
        return logon.takeConnection();
    }
    static QStringList itemTexts(const QMenu* menu)
    {
        QStringList out;
        for (const QAction* a : menu->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    }

    // Temporary program folder, released last in cleanup, after the database is gone.
    std::unique_ptr<QTemporaryDir> dir_;
    // Connection left from building the demo, held until cleanup.
    std::unique_ptr<Database> keeper_;
    // Name of this test's database, filled in by makeDemoWithRoles and used to drop it.
    QString database_;
    RecordingMessenger messenger_;
};

void TestClerkOnServer::init()
{
    if (qEnvironmentVariable("KESTO_TEST_PG_HOST").isEmpty())
        QSKIP("no PostgreSQL server configured (KESTO_TEST_PG_HOST)");
    // The program folder points at the temporary folder so the ini files land there.
    dir_ = std::make_unique<QTemporaryDir>();
    Folders::setProgramFolder(dir_->path());
    keeper_ = test::makeDemoWithRoles(dir_->path(), &database_);
    // A fresh recorder for each test keeps earlier messages out of the checks.
    messenger_ = RecordingMessenger();
    Messenger::install(&messenger_);
}

void TestClerkOnServer::cleanup()
{
    // The connection is closed first because PostgreSQL will not drop a database while sessions
    // are still connected to it.
    keeper_.reset();
    if (!database_.isEmpty()) {
        test::dropOwnDatabase(database_);
        database_.clear();
    }
    Messenger::install(nullptr);
    // Logons set the current user, so it is reset for the next test.
    CurrentUser::instance() = CurrentUser();
    dir_.reset();
}

void TestClerkOnServer::clerkWorksInTheirSystemOnly()
{
    const std::unique_ptr<Database> clerk = logOn(QStringLiteral("clerk"));
    QVERIFY(clerk);
    // The clerk has no entry right.
    QVERIFY(!CurrentUser::instance().rights.input);
    {
        TMainForm form(*clerk);
        form.startUp();
        // Only the clerk's own system appears in the systems menu, and its table opens first.
        QCOMPARE(itemTexts(form.menus().menu(QStringLiteral("信息系统"))), QStringList{QStringLiteral("人事管理")});
        QCOMPARE(form.currentTable(), QStringLiteral("员工"));
        QVERIFY(form.dataModel());
        // Rows may arrive after startUp returns, so the count is polled.
        QTRY_VERIFY(form.dataModel()->rowCount() > 0);
        // Everything the window did on opening, the clerk's role was allowed.
        QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.lastText()));
        if (const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR"); !out.isEmpty()) {
            form.resize(1000, 700);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.grab().save(out + QStringLiteral("/clerk-on-server.png")));
        }
    }
}

void TestClerkOnServer::whatTheWindowsHideTheServerRefuses()
{
    const std::unique_ptr<Database> clerk = logOn(QStringLiteral("clerk"));
    QVERIFY(clerk);
    // Returns true only when the work throws Error; any other exception passes through.
    const auto refused = [&](const std::function<void()>& work) {
        try {
            work();
            return false;
        } catch (const Error&) {
            return true;
        }
    };
    const QString csv = dir_->filePath(QStringLiteral("out.csv"));
    // Export, the form designer's sample row, a free query, writing: each on another
    // system's table or without the entry right.
    QVERIFY(refused([&] {
        exchange::exportRows(*clerk, exchange::wholeTable(*clerk, Folders::dataIni(), QStringLiteral("客户")), csv,
                             exchange::ExportOptions{false, exchange::DocumentForm::Table});
    }));
    // firstRow on another system's table stands for the form designer's sample row.
    QVERIFY(refused([&] { clerk->firstRow(QStringLiteral("商品")); }));
    // A free query that joins the clerk's table to another system's table is refused as a whole.
    QVERIFY(refused([&] { clerk->exec(QStringLiteral("SELECT * FROM 入库单 JOIN 员工 ON true")); }));
    // An update that changes nothing still needs the write right the clerk lacks.
    QVERIFY(refused([&] { clerk->exec(QStringLiteral("UPDATE 员工 SET 姓名 = 姓名")); }));
    QVERIFY(refused([&] { clerk->exec(QStringLiteral("SELECT \"FPass\" FROM \"UserPopedom\"")); }));
    // Within their system the same paths work.
    QVERIFY(!refused([&] {
        exchange::exportRows(*clerk, exchange::wholeTable(*clerk, Folders::dataIni(), QStringLiteral("员工")), csv,
                             exchange::ExportOptions{false, exchange::DocumentForm::Table});
    }));
}

void TestClerkOnServer::administratorWorksAsTheOwner()
{
    const std::unique_ptr<Database> admin = logOn(QStringLiteral("admin"));
    QVERIFY(admin);
    TMainForm form(*admin);
    form.startUp();
    // The administrator sees both systems.
    QCOMPARE(itemTexts(form.menus().menu(QStringLiteral("信息系统"))),
             (QStringList{QStringLiteral("进销存管理"), QStringLiteral("人事管理")}));
    form.openTableItem(QStringLiteral("客户"));
    QTRY_VERIFY(form.dataModel() && form.dataModel()->rowCount() > 0);
    // No message means every statement run on opening was allowed.
    QVERIFY2(messenger_.shown.isEmpty(), qPrintable(messenger_.lastText()));
}

void TestClerkOnServer::logonWindowConnectsAsTheUsersRole()
{
    TLogonForm logon(*connectSystem().perUser);
    QSignalSpy admitted(&logon, &TLogonForm::loggedOn);
    logon.Edit1()->setText(QStringLiteral("clerk"));
    logon.Edit2()->setText(QStringLiteral("wrong"));
    // A wrong password shows a message, clears the password field and emits no loggedOn.
    logon.confirm();
    QCOMPARE(messenger_.lastText(), QStringLiteral("密码错误！重新输入  "));
    QVERIFY(logon.Edit2()->text().isEmpty());
    QCOMPARE(admitted.count(), 0);
    // The uppercase "PW" is admitted, where logOn uses "pw".
    logon.Edit2()->setText(QStringLiteral("PW"));
    logon.confirm();
    QCOMPARE(admitted.count(), 1);
    const std::unique_ptr<Database> own = logon.takeConnection();
    QVERIFY(own);
    // The session runs as a role whose name ends in _clerk.
    QVERIFY(own->scalar(QStringLiteral("SELECT session_user")).toString().endsWith(QStringLiteral("_clerk")));
    QCOMPARE(CurrentUser::instance().name, QStringLiteral("clerk"));
}

// Each action as each user: the program logs on as the user's role, then asks for the
// same rights as on a shared login; a refusal changes nothing.
void TestClerkOnServer::commandLineLogsOnAsTheUsersRole()
{
    const QString home = dir_->path();
    const QString csv = dir_->filePath(QStringLiteral("e.csv"));
    // Each case gives arguments, the text fed to the program's input as the password, the expected
    // exit code and text the output must contain.
    const struct {
        QStringList args;
        const char* input;
        int exit;
        const char* says;
    } cases[] = {
        {{"--export", "员工", "--csv", csv, "--user", "admin"}, "pw\n", 0, "rows of 员工 written"},
        {{"--export", "员工", "--csv", csv, "--user", "admin"}, "wrong\n", 1, "wrong user name or password"},
        {{"--export", "员工", "--csv", csv, "--user", "nobody"}, "pw\n", 1, "wrong user name or password"},
        {{"--export", "员工", "--csv", csv, "--user", "clerk"}, "pw\n", 1, "may not export"},
        {{"--export", "客户", "--csv", csv, "--user", "keeper"}, "pw\n", 1, "may not export"},
        {{"--server-roles", "--user", "clerk"}, "pw\n", 1, "is not an administrator"},
        {{"--server-roles", "--user", "admin"}, "pw\n", 0, "already log on as their own roles"},
    };
    for (const auto& c : cases) {
        // Each case is a fresh process pointed by --home at this test's folder.
        const test::KestoRun run = test::runKesto(QStringList{"--home", home} + c.args, c.input);
        // Output and errors are searched together.
        const QString said = run.out + run.err;
        // On failure the arguments, exit code and output are printed.
        QVERIFY2(run.exitCode == c.exit && said.contains(QString::fromUtf8(c.says)),
                 qPrintable(c.args.join(' ') + QStringLiteral(" -> ") + QString::number(run.exitCode) + QLatin1Char(' ') + said));
    }
}

// A system whose users share the login: the administrator switches it; the clerk's
// stored hash cannot become a role password, so the clerk waits for one.
void TestClerkOnServer::aSharedLoginSystemSwitchesByCommand()
{
    QTemporaryDir other;
    QString database;
    // A second demo on its own database, where users share one login.
    test::makeDemoOnOwnDatabase(other.path(), &database);
    // The guard drops that database even when a QVERIFY returns early.
    const auto dropIt = qScopeGuard([&] { test::dropOwnDatabase(database); });
    const QStringList home{QStringLiteral("--home"), other.path()};
    const QStringList export_{QStringLiteral("--export"), QStringLiteral("员工"), QStringLiteral("--csv"),
                              other.filePath(QStringLiteral("e.csv"))};
    // A wrong administrator password exits with 1 and leaves roles switched off.
    test::KestoRun run = test::runKesto(home + QStringList{"--server-roles", "--user", "admin"}, "wrong\n");
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!ServerRoles::inUse(*connectSystemDatabase()));
    run = test::runKesto(home + QStringList{"--server-roles", "--user", "admin"}, "pw\n");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The output reports that the clerk has no password yet.
    QVERIFY(run.out.contains(QStringLiteral("no password yet")) && run.out.contains(QStringLiteral("clerk")));
    // The program ini records the switch as DBRoles=1.
    QVERIFY(Folders::programIni().document().value(FormSection, QStringLiteral("DBRoles")) == QStringLiteral("1"));
    // The administrator can still export after the switch.
    run = test::runKesto(home + export_ + QStringList{"--user", "admin"}, "pw\n");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
}

QTEST_MAIN(TestClerkOnServer)
#include "tst_clerkonserver.moc"
