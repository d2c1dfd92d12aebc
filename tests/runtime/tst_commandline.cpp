#include "core/auth/LogonService.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"
#include "runtime/shell/CommandLine.h"
#include "runtime/shell/QtTranslation.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using kesto::CommandLine;
using Action = CommandLine::Action;

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void usageNamesEveryOption();
    void runsPrintOnlyTheirOwnLines();
    void qtDialogsSpeakChinese();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QString>("errorPart");

    auto row = [](const char* name, QStringList args, Action a, QString home = {}, QString folder = {},
                  QString admin = {}, QString error = {}) {
        QTest::newRow(name) << args << int(a) << home << folder << admin << error;
    };
    const QString D = QStringLiteral("/tmp/sys");
    row("nothing", {}, Action::Run);
    row("home", {"--home", D}, Action::Run, D);
    row("home=", {"--home=" + D}, Action::Run, D);
    row("init", {"--init", D, "--admin", "boss"}, Action::Init, {}, D, "boss");
    row("admin first", {"--admin=boss", "--init=" + D}, Action::Init, {}, D, "boss");
    row("demo", {"--demo", D, "--admin", "管理员"}, Action::Demo, {}, D, "管理员");
    row("help", {"--help"}, Action::Help);
    row("-h wins over the rest", {"--init", D, "-h"}, Action::Help);
    row("devra", {"--devra"}, Action::Devra);
    row("devra with home", {"--devra", "--home", D}, Action::Devra, D);
    row("reset password", {"--reset-password", "boss"}, Action::ResetPassword);
    row("reset password with home", {"--home", D, "--reset-password=boss"}, Action::ResetPassword, D);

    row("unknown option", {"--bogus"}, Action::Error, {}, {}, {}, "unknown option --bogus");
    row("single dash", {"-x"}, Action::Error, {}, {}, {}, "unknown option -x");
    row("stray argument", {D}, Action::Error, {}, {}, {}, "unexpected argument");
    row("home without value", {"--home"}, Action::Error, {}, {}, {}, "--home needs a value");
    row("home=empty", {"--home="}, Action::Error, {}, {}, {}, "--home needs a value");
    row("option as value", {"--init", "--admin", "x"}, Action::Error, {}, {}, {}, "--init needs a value");
    row("init without admin", {"--init", D}, Action::Error, {}, {}, {}, "--init needs --admin");
    row("demo without admin", {"--demo", D}, Action::Error, {}, {}, {}, "--demo needs --admin");
    row("admin alone", {"--admin", "boss"}, Action::Error, {}, {}, {}, "only used with");
    row("init and demo", {"--init", D, "--demo", D, "--admin", "a"}, Action::Error, {}, {}, {}, "cannot be combined");
    row("init and home", {"--init", D, "--home", D, "--admin", "a"}, Action::Error, {}, {}, {}, "--home cannot");
    row("init and devra", {"--init", D, "--devra", "--admin", "a"}, Action::Error, {}, {}, {}, "--devra cannot");
    row("twice", {"--home", D, "--home", D}, Action::Error, {}, {}, {}, "given twice");
    row("flag with value", {"--help=yes"}, Action::Error, {}, {}, {}, "takes no value");
    row("password refused", {"--init", D, "--admin", "a", "--password", "x"}, Action::Error, {}, {}, {},
        "unknown option --password");
    row("reset without name", {"--reset-password"}, Action::Error, {}, {}, {}, "--reset-password needs a value");
    row("reset and init", {"--reset-password", "a", "--init", D, "--admin", "a"}, Action::Error, {}, {}, {},
        "--reset-password cannot");
    row("reset and devra", {"--reset-password", "a", "--devra"}, Action::Error, {}, {}, {}, "--reset-password cannot");
    row("reset with admin", {"--reset-password", "a", "--admin", "b"}, Action::Error, {}, {}, {}, "only used with");
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QString, home);
    QFETCH(QString, folder);
    QFETCH(QString, admin);
    QFETCH(QString, errorPart);

    const CommandLine c = CommandLine::parse(args);
    QCOMPARE(int(c.action), action);
    if (c.action == Action::Error) {
        QVERIFY2(c.error.contains(errorPart), qPrintable(c.error));
        return;
    }
    QCOMPARE(c.home, home);
    QCOMPARE(c.folder, folder);
    QCOMPARE(c.admin, admin);
    QCOMPARE(c.user, c.action == Action::ResetPassword ? QStringLiteral("boss") : QString());
}

void TestCommandLine::usageNamesEveryOption()
{
    const QString u = CommandLine::usage();
    for (const char* o : {"--home", "--init", "--demo", "--admin", "--devra", "--reset-password", "--help", "KESTO_HOME"})
        QVERIFY2(u.contains(QLatin1String(o)), o);
    // Every action listed is one that exists.
    for (const char* missing : {"not available", "reserved", "not yet"})
        QVERIFY2(!u.contains(QLatin1String(missing), Qt::CaseInsensitive), missing);
}

// The program itself, as a script runs it: one result line on standard output, errors
// on standard error, nothing from the toolkit, and the exit status of the outcome.
void TestCommandLine::runsPrintOnlyTheirOwnLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sys = dir.path() + QStringLiteral("/sys");
    const QString demo = dir.path() + QStringLiteral("/demo");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kesto");
    QVERIFY(QFile::exists(program));

    struct Run {
        QStringList args;
        QByteArray input;
        int exitCode;
        QString out; // the whole standard output
        QString errPart; // empty: nothing on standard error
    } runs[] = {
        {{"--init", sys, "--admin", "boss"}, "first\n", 0, "kesto: system made in " + sys + "\n", {}},
        {{"--demo", demo, "--admin", "boss"}, "pw\n", 0, "kesto: system made in " + demo + "\n", {}},
        {{"--reset-password", "boss", "--home", sys}, "Second\n", 0, "kesto: password of boss reset\n", {}},
        {{"--reset-password", "nobody", "--home", sys}, "x\n", 1, {}, "no user named nobody"},
        {{"--reset-password", "boss", "--home", sys}, "", 1, {}, "no password"},
        {{"--reset-password", "boss", "--home", dir.path() + "/none"}, "x\n", 1, {}, "kesto: "},
        {{"--reset-password"}, "", 2, {}, "--reset-password needs a value"},
    };
    for (const Run& r : runs) {
        QProcess p;
        p.start(program, r.args);
        QVERIFY(p.waitForStarted());
        p.write(r.input);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        const QByteArray what = r.args.join(' ').toLocal8Bit();
        QVERIFY2(p.exitCode() == r.exitCode, what + " exit " + QByteArray::number(p.exitCode()) + ": " + err.toLocal8Bit());
        QVERIFY2(out == r.out, what + " out: " + out.toLocal8Bit());
        if (r.errPart.isEmpty())
            QVERIFY2(err.isEmpty(), what + " err: " + err.toLocal8Bit());
        else
            QVERIFY2(err.contains(r.errPart) && err.count(QLatin1Char('\n')) <= 2, what + " err: " + err.toLocal8Bit());
    }

    // The new password admits its owner; the old one no longer does.
    kesto::Folders::setProgramFolder(sys);
    const std::unique_ptr<kesto::Database> db = kesto::connectSystemDatabase();
    kesto::LogonService logon(*db);
    QCOMPARE(logon.attempt(QStringLiteral("boss"), QStringLiteral("first")), kesto::LogonService::Outcome::WrongPassword);
    QCOMPARE(logon.attempt(QStringLiteral("boss"), QStringLiteral("second")), kesto::LogonService::Outcome::Admitted);
}

// Qt's own dialogs and buttons read in Chinese once its translation is loaded.
void TestCommandLine::qtDialogsSpeakChinese()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
        QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
    QVERIFY(kesto::installQtTranslation());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
