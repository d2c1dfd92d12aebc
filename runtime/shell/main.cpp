// The program entry: the command line, then either making a system or the logon.

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/ServerRoles.h"
#include "core/auth/UserStore.h"
#include "core/workspace/CatalogueMenu.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/config/Installation.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/relations/Indexes.h"
#include "core/setup/DemoSystem.h"
#include "core/setup/SystemSetup.h"
#include "reportdesigner/render/PdfReport.h"
#include "reportdesigner/render/SqlReportData.h"
#include "reportdesigner/template/DemoReport.h"
#include "reportdesigner/template/TemplateFile.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/exchange/ExchangeCommandLine.h"
#include "runtime/exchange/MainFormExchange.h"
#include "runtime/exchange/MainFormMultiTable.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/forms/DemoScreen.h"
#include "runtime/importing/ImportCommand.h"
#include "runtime/importing/MainFormImport.h"
#include "runtime/query/MainFormQueries.h"
#include "runtime/statistics/MainFormStatistics.h"
#include "runtime/reports/TPrintReporForm.h"
#include "runtime/shell/AppFonts.h"
#include "runtime/shell/CommandLine.h"
#include "runtime/shell/CommandLogon.h"
#include "runtime/shell/TLogonForm.h"
#include "core/workspace/ServerGrants.h"
#include "runtime/shell/TMainForm.h"
#include "runtime/shell/QtTranslation.h"
#include "runtime/users/MainFormUsers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLibrary>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void printErr(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// Command-line runs print their own lines only: the toolkit's notes (fonts, platform
// plugins) would read as results or errors of the action.
void quietToolkit(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        printErr(message);
        std::abort();
    }
}

int giveUsersRoles(const QString& admin, const QString& password, const QString& clerkPassword);

// --init / --demo: no window is shown, so no display is needed.
int makeSystem(const kesto::CommandLine& cmd, int argc, char** argv)
{
    const bool demo = cmd.action == kesto::CommandLine::Action::Demo;
    std::unique_ptr<QCoreApplication> app;
    if (demo) {
        // The sample system may draw pictures, which needs the GUI types, not a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    const std::optional<QString> password = kesto::readNewPassword("Administrator password: ");
    if (!password)
        return 1;
    // The demo's clerk: a second line, or nothing and the clerk waits for --reset-password.
    const QString clerkPassword =
        demo ? kesto::readOptionalPassword("Password of the user clerk (empty: set it later): ") : QString();
    const QString folder = QFileInfo(cmd.folder).absoluteFilePath();
    try {
        if (demo) {
            kesto::makeDemoSystem(folder, cmd.admin, *password);
            if (!clerkPassword.isEmpty())
                kesto::setDemoClerkPassword(folder, clerkPassword);
            kesto::report::writeDemoReport(folder);
            kesto::addDemoScreen(folder);
        } else
            kesto::initSystem(folder, cmd.admin, *password);
        std::printf("%s\n", qPrintable(QStringLiteral("kesto: system made in %1").arg(folder)));
        // On a server every user logs on as their own role from the start.
        if (!kesto::ProgramSettings::read(kesto::Folders::programIni()).isAccessDB)
            return giveUsersRoles(cmd.admin, *password, demo ? clerkPassword : QString());
    } catch (const kesto::Error& e) {
        printErr(QStringLiteral("kesto: ") + e.message());
        return 1;
    }
    return 0;
}

// Prints what the switch to a role per user leaves to do: users without a password.
int reportRoles(const QStringList& withoutPassword)
{
    std::printf("%s\n", qPrintable(QStringLiteral("kesto: every user now logs on as their own database role")));
    if (!withoutPassword.isEmpty())
        std::printf("%s\n", qPrintable(QStringLiteral("kesto: no password yet (set one with --reset-password NAME or "
                                                      "in the users window): %1")
                                           .arg(withoutPassword.join(QStringLiteral(", ")))));
    return 0;
}

int giveUsersRoles(const QString& admin, const QString& password, const QString& clerkPassword)
{
    const std::unique_ptr<kesto::Database> db = kesto::connectSystemDatabase();
    QStringList without = kesto::switchSystemToRoles(*db, admin, password);
    if (!clerkPassword.isEmpty() && kesto::UserStore::setPassword(*db, kesto::DemoClerk, clerkPassword) > 0)
        without.removeAll(kesto::DemoClerk);
    return reportRoles(without);
}

// --server-roles: an administrator switches a server system from one shared login to a
// role per user.
int switchToServerRoles(const kesto::CommandLine& cmd, int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!cmd.home.isEmpty())
        kesto::Folders::setProgramFolder(cmd.home);
    try {
        if (kesto::ProgramSettings::read(kesto::Folders::programIni()).isAccessDB) {
            printErr(QStringLiteral("kesto: the system is an embedded one; only a system on a database server gives its "
                                    "users roles of their own"));
            return 1;
        }
        const std::unique_ptr<kesto::Database> db = kesto::admitCommand(cmd, kesto::CommandNeed::Administrator);
        if (!db)
            return 1;
        if (kesto::ServerRoles::inUse(*db)) {
            // Already switched (the administrator logged on as their role): the grants follow
            // the catalogue again.
            kesto::ServerGrants::synchronize(*db, kesto::Folders::dataIni());
            std::printf("%s\n", qPrintable(QStringLiteral("kesto: the users already log on as their own roles; their "
                                                          "grants were brought up to date")));
            return 0;
        }
        return reportRoles(kesto::switchSystemToRoles(*db, cmd.logonUser, cmd.password));
    } catch (const kesto::Error& e) {
        printErr(QStringLiteral("kesto: ") + e.message());
        return 1;
    }
}

// --reset-password NAME: a new password for a user who lost theirs, typically the
// administrator; nothing else of the user changes.
int resetPassword(const kesto::CommandLine& cmd, int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!cmd.home.isEmpty())
        kesto::Folders::setProgramFolder(cmd.home);
    const std::optional<QString> password = kesto::readNewPassword("New password: ");
    if (!password)
        return 1;
    try {
        const std::unique_ptr<kesto::Database> db = kesto::connectSystemDatabase();
        if (kesto::UserStore::setPassword(*db, cmd.user, *password) == 0) {
            printErr(QStringLiteral("kesto: no user named %1 in %2").arg(cmd.user, kesto::Folders::programFolder()));
            return 1;
        }
    } catch (const kesto::Error& e) {
        printErr(QStringLiteral("kesto: ") + e.message());
        return 1;
    }
    std::printf("%s\n", qPrintable(QStringLiteral("kesto: password of %1 reset").arg(cmd.user)));
    return 0;
}

// --report NAME --pdf FILE: a designed report as a PDF, without a display.
int pdfReport(const kesto::CommandLine& cmd, int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!cmd.home.isEmpty())
        kesto::Folders::setProgramFolder(cmd.home);
    // The faces the report names map as in the windows, so the PDF looks like the preview.
    kesto::AppFonts::installSubstitutions();
    if (const QString warning = kesto::AppFonts::missingChineseFontWarning(); !warning.isEmpty())
        printErr(QStringLiteral("kesto: warning: ") + warning);
    try {
        const QString folder = kesto::Folders::dataFolder();
        const QString path = kesto::report::findTemplate(cmd.report, folder);
        if (path.isEmpty()) {
            printErr(QStringLiteral("kesto: no report named %1 in %2").arg(cmd.report, folder));
            return 1;
        }
        const kesto::report::ReportTemplate design = kesto::report::readTemplateFile(path, kesto::report::ReadPurpose::Print);
        const std::unique_ptr<kesto::Database> db =
            kesto::admitCommand(cmd, kesto::CommandNeed::Report, kesto::report::reportTables(design));
        if (!db)
            return 1;
        // The links the report follows are indexed, as when a window opens its table: a
        // database made elsewhere would otherwise scan the details once per block of masters.
        kesto::Indexes::ensureForTable(*db, kesto::Folders::dataIni(), design.sysName, design.tableName);
        const int pages = kesto::report::writePdfReport(*db, path, folder, cmd.pdf);
        std::printf("%s\n", qPrintable(QStringLiteral("kesto: %1 pages written to %2").arg(pages).arg(cmd.pdf)));
    } catch (const kesto::Error& e) {
        printErr(QStringLiteral("kesto: ") + e.message());
        return 1;
    }
    return 0;
}

// What every windowed start shares: the program folder, the application with its fonts,
// and the messenger that shows real dialogs.
bool chooseProgramFolder(const kesto::CommandLine& cmd)
{
    if (!cmd.home.isEmpty())
        kesto::Folders::setProgramFolder(cmd.home);
    return true;
}

struct WindowSession {
    WindowSession(const kesto::CommandLine& cmd, int& argc, char** argv)
        : folderChosen(chooseProgramFolder(cmd)), app(argc, argv), installed(&messenger)
    {
        // The desktop entry and icon an installation puts in place, by the same id.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.kesto.kesto"));
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.kesto.kesto")));
        kesto::AppFonts::apply();
        kesto::installQtTranslation();
    }
    bool folderChosen; // before the application, which reads nothing of it yet
    QApplication app;
    kesto::DialogMessenger messenger;
    kesto::ScopedMessenger installed;
};

// The main window over `db` with every part that rides on its signals.
std::unique_ptr<kesto::TMainForm> openMainWindow(kesto::Database& db)
{
    auto window = std::make_unique<kesto::TMainForm>(db);
    kesto::TMainForm& mainForm = *window;
    auto* editing = new kesto::MainFormEditing(mainForm);
    auto* queries = new kesto::MainFormQueries(mainForm);
    new kesto::MainFormStatistics(mainForm);
    new kesto::MainFormUsers(mainForm);
    new kesto::MainFormExchange(mainForm);
    new kesto::MainFormMultiTable(mainForm);
    new kesto::MainFormImport(mainForm);
    editing->editor()->setConditionProvider([queries](QWidget* parent) { return queries->batchModifyCondition(parent); });
    // "特殊报表": the report over the rows the window shows, in its order.
    QObject::connect(&mainForm, &kesto::TMainForm::specialReportRequested, &mainForm, [&mainForm, &db](const QString& prn) {
        kesto::report::ReportSource source;
        if (kesto::TableWindowModel* model = mainForm.dataModel()) {
            source.condition = model->condition();
            source.order = model->order();
        }
        source.dataIniPath = kesto::Folders::dataIniPath();
        const kesto::CurrentUser& user = kesto::CurrentUser::instance();
        if (!user.rights.print) {
            kesto::Messenger::current().warning(QStringLiteral("您没有打印报表的权限！  "), QStringLiteral("警告!   "));
            return;
        }
        try {
            source.queryable = kesto::queryableTables(kesto::Folders::dataIni(), db, user);
        } catch (const kesto::Error& e) {
            kesto::Messenger::current().error(e.message(), QStringLiteral("错误   "));
            return;
        }
        auto* preview = new kesto::TPrintReporForm(db, prn, source, kesto::Folders::dataFolder(), &mainForm);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->open(); // modal over the main window, freed when it closes
    });
    return window;
}

// An administrator logged on as their role brings every role's grants in line with the
// catalogue, so tables made or systems granted since are reachable as the windows say.
void grantAsCatalogueSays(kesto::Database& db)
{
    try {
        kesto::ServerGrants::synchronize(db, kesto::Folders::dataIni());
    } catch (const kesto::Error& e) {
        kesto::Messenger::current().warning(QStringLiteral("用户的数据库权限没有更新：") + e.message(), QStringLiteral("警告!   "));
    }
}

int runProgram(const kesto::CommandLine& cmd, int argc, char** argv)
{
    WindowSession session(cmd, argc, argv);
    if (const QString warning = kesto::AppFonts::missingChineseFontWarning(); !warning.isEmpty())
        kesto::Messenger::current().warning(warning, QStringLiteral("kesto"));

    try {
        // A settings file that is there but cannot be read stops the start with its reason.
        kesto::Folders::programIni().document();
        kesto::Folders::dataIni().document();
    } catch (const kesto::Error& e) {
        kesto::Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return 1;
    }

    std::unique_ptr<kesto::Database> db;
    std::optional<kesto::ConnectionSettings> perUser;
    try {
        // The first start on an empty folder makes the system; the logon window then
        // asks for the first administrator.
        if (kesto::isEmptySystemFolder(kesto::Folders::programFolder())) {
            db = kesto::prepareSystem(kesto::Folders::programFolder());
        } else {
            kesto::SystemConnection system = kesto::connectSystem();
            db = std::move(system.shared);
            perUser = system.perUser;
        }
    } catch (const kesto::Error&) {
        kesto::Messenger::current().error(QStringLiteral("数据库连接出错！  "), QStringLiteral("数据库连接出错   "));
        return 1;
    }

    // Users of a shared connection are checked against the users table; users of a
    // server with a role each log on as that role and the window opens on their own
    // connection.
    const std::unique_ptr<kesto::TLogonForm> logonWindow =
        db ? std::make_unique<kesto::TLogonForm>(*db) : std::make_unique<kesto::TLogonForm>(*perUser);
    kesto::TLogonForm& logon = *logonWindow;
    kesto::Messenger::setParentWindow(&logon);
    std::unique_ptr<kesto::TMainForm> mainForm;
    QObject::connect(&logon, &kesto::TLogonForm::loggedOn, &logon, [&] {
        if (!db) {
            db = logon.takeConnection();
            if (kesto::CurrentUser::instance().rights.type)
                grantAsCatalogueSays(*db);
        }
        mainForm = openMainWindow(*db);
        kesto::Messenger::setParentWindow(mainForm.get());
        mainForm->show();
    });
    QObject::connect(&logon, &kesto::TLogonForm::terminateRequested, &session.app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);

    logon.show();

    // KESTO_SCREENSHOT=<file>: save a picture of the logon window and end, to look at it
    // without a person at the screen.
    const QString shot = qEnvironmentVariable("KESTO_SCREENSHOT");
    if (!shot.isEmpty()) {
        QTimer::singleShot(500, &logon, [&] {
            const bool saved = logon.grab().save(shot);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    } else {
        QTimer::singleShot(0, &logon, &kesto::TLogonForm::ensureAdministrator);
    }
    return session.app.exec();
}

// --devra: the development platform alone, loaded from the program's folder as the
// Tools menu loads it.
int runDevra(const kesto::CommandLine& cmd, int argc, char** argv)
{
    WindowSession session(cmd, argc, argv);
    if (const QString warning = kesto::AppFonts::missingChineseFontWarning(); !warning.isEmpty())
        kesto::Messenger::current().warning(warning, QStringLiteral("kesto"));
    try {
        if (!kesto::admitCommand(cmd, kesto::CommandNeed::Administrator))
            return 1;
    } catch (const kesto::Error& e) {
        printErr(QStringLiteral("kesto: ") + e.message());
        return 1;
    }

    QLibrary library(kesto::Installation::libraryFolder() + QStringLiteral("/devra"));
    using Entry = int (*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve("RunDevraStandalone"));
    if (!entry) {
        kesto::Messenger::current().error(QStringLiteral("不能加载") + library.fileName(), QStringLiteral("错误   "));
        return 1;
    }
    return entry();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    kesto::CommandLine cmd = kesto::CommandLine::parse(args);
    if (cmd.runsWithoutWindow())
        qInstallMessageHandler(quietToolkit);
    if (cmd.needsUser()) {
        const std::optional<QString> password = kesto::readLogonPassword("Password: ");
        if (!password)
            return 1;
        cmd.password = *password;
    }

    switch (cmd.action) {
    case kesto::CommandLine::Action::Help:
        std::fputs(kesto::CommandLine::usage().toLocal8Bit().constData(), stdout);
        return 0;
    case kesto::CommandLine::Action::Error:
        printErr(QStringLiteral("kesto: ") + cmd.error);
        printErr(QStringLiteral("Try 'kesto --help'."));
        return 2;
    case kesto::CommandLine::Action::Devra:
        return runDevra(cmd, argc, argv);
    case kesto::CommandLine::Action::ServerRoles:
        return switchToServerRoles(cmd, argc, argv);
    case kesto::CommandLine::Action::Init:
    case kesto::CommandLine::Action::Demo:
        return makeSystem(cmd, argc, argv);
    case kesto::CommandLine::Action::ResetPassword:
        return resetPassword(cmd, argc, argv);
    case kesto::CommandLine::Action::Report:
        return pdfReport(cmd, argc, argv);
    case kesto::CommandLine::Action::Export:
    case kesto::CommandLine::Action::Backup:
    case kesto::CommandLine::Action::Restore:
        return kesto::runExchangeCommand(cmd, argc, argv);
    case kesto::CommandLine::Action::Import:
        return kesto::runImportCommand(cmd, argc, argv);
    case kesto::CommandLine::Action::Run:
        break;
    }
    return runProgram(cmd, argc, argv);
}
