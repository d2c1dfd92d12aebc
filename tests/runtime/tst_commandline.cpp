/*
 * Tests the kesto command line from four sides: the option parser as a table of cases, the help
 * text and manual page built from one shared section table, where the program and its help are
 * found in the build tree, and the built program run as a child process. The child-process tests
 * feed passwords on standard input and check only standard output, standard error and the exit
 * status. They then open the system database the runs left behind to confirm what changed. Both
 * process tests rely on their runs happening in list order, since later runs use the system that
 * earlier ones made.
 */
#include "core/auth/LogonService.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"
#include "core/config/Installation.h"
#include "runtime/shell/CommandLine.h"
#include "runtime/shell/CommandLineHelp.h"
#include "runtime/shell/QtTranslation.h"
#include "support/KestoProcess.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <functional>
#include <QTemporaryDir>
#include <QtTest>

using kesto::CommandLine;
using Action = CommandLine::Action;
using namespace kesto::test;

// Each private slot is one QtTest case; parse takes its rows from parse_data by the usual _data
// naming.
class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void usageNamesEveryOption();
    void helpAndManualPageShareOneTable();
    void placesInTheBuildTree();
    void runsPrintOnlyTheirOwnLines();
    void qtDialogsSpeakChinese();
    void actionsRunOnlyForAUserWithTheRight();
};

void TestCommandLine::parse_data()
{
    // errorPart is a fragment searched for in the parser's error, and it is checked only on Error
    // rows; home, folder and admin are compared only on the other rows.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<QString>("errorPart");

    // Trailing parameters default to empty, so a success row gives only the fields it sets and an
    // error row passes three empty values before its message. The action goes into an int column
    // and is compared as a number.
    auto row = [](const char* name, QStringList args, Action a, QString home = {}, QString folder = {},
                  QString admin = {}, QString error = {}) {
        QTest::newRow(name) << args << int(a) << home << folder << admin << error;
    };
    // D serves as both a home value and an init/demo folder; only the string is compared, and the
    // parse cases never open it.
    const QString D = QStringLiteral("/tmp/sys");
    row("nothing", {}, Action::Run);
    row("home", {"--home", D}, Action::Run, D);
    // Every value option accepts both the "--opt value" and the "--opt=value" forms, as the paired
    // rows show.
    row("home=", {"--home=" + D}, Action::Run, D);
    row("init", {"--init", D, "--admin", "boss"}, Action::Init, {}, D, "boss");
    // Option order does not matter: --admin may come before the --init it belongs to.
    row("admin first", {"--admin=boss", "--init=" + D}, Action::Init, {}, D, "boss");
    row("demo", {"--demo", D, "--admin", "管理员"}, Action::Demo, {}, D, "管理员");
    row("help", {"--help"}, Action::Help);
    // A help request beats everything else, even an --init that still lacks its --admin.
    row("-h wins over the rest", {"--init", D, "-h"}, Action::Help);
    row("devra", {"--devra", "--user", "boss"}, Action::Devra);
    // For devra the --user name lands in logonUser rather than in user (see parse), and --home may
    // still be given with it.
    row("devra with home", {"--devra", "--home", D, "--user=boss"}, Action::Devra, D);
    row("reset password", {"--reset-password", "boss"}, Action::ResetPassword);
    row("reset password with home", {"--home", D, "--reset-password=boss"}, Action::ResetPassword, D);

    row("unknown option", {"--bogus"}, Action::Error, {}, {}, {}, "unknown option --bogus");
    row("single dash", {"-x"}, Action::Error, {}, {}, {}, "unknown option -x");
    row("stray argument", {D}, Action::Error, {}, {}, {}, "unexpected argument");
    row("home without value", {"--home"}, Action::Error, {}, {}, {}, "--home needs a value");
    // An empty "--home=" counts the same as no value at all.
    row("home=empty", {"--home="}, Action::Error, {}, {}, {}, "--home needs a value");
    // A word that starts with "--" is never taken as a value, so here --init gets no folder.
    row("option as value", {"--init", "--admin", "x"}, Action::Error, {}, {}, {}, "--init needs a value");
    row("init without admin", {"--init", D}, Action::Error, {}, {}, {}, "--init needs --admin");
    row("demo without admin", {"--demo", D}, Action::Error, {}, {}, {}, "--demo needs --admin");
    row("admin alone", {"--admin", "boss"}, Action::Error, {}, {}, {}, "only used with");
    row("init and demo", {"--init", D, "--demo", D, "--admin", "a"}, Action::Error, {}, {}, {}, "cannot be combined");
    row("init and home", {"--init", D, "--home", D, "--admin", "a"}, Action::Error, {}, {}, {}, "--home cannot");
    row("init and devra", {"--init", D, "--devra", "--admin", "a"}, Action::Error, {}, {}, {}, "--devra cannot");
    row("twice", {"--home", D, "--home", D}, Action::Error, {}, {}, {}, "given twice");
    row("flag with value", {"--help=yes"}, Action::Error, {}, {}, {}, "takes no value");
    // There is no --password option; the process tests below give passwords only on standard
    // input.
    row("password refused", {"--init", D, "--admin", "a", "--password", "x"}, Action::Error, {}, {}, {},
        "unknown option --password");
    row("reset without name", {"--reset-password"}, Action::Error, {}, {}, {}, "--reset-password needs a value");
    row("reset and init", {"--reset-password", "a", "--init", D, "--admin", "a"}, Action::Error, {}, {}, {},
        "--reset-password cannot");
    row("reset and devra", {"--reset-password", "a", "--devra"}, Action::Error, {}, {}, {}, "--reset-password cannot");
    row("reset with admin", {"--reset-password", "a", "--admin", "b"}, Action::Error, {}, {}, {}, "only used with");
    // Devra cannot run without naming who logs on, and --user is accepted with devra only, as the
    // three rows after this one show.
    row("devra without user", {"--devra"}, Action::Error, {}, {}, {}, "--devra needs --user NAME");
    row("user alone", {"--user", "boss"}, Action::Error, {}, {}, {}, "--user is only used with");
    row("user with init", {"--init", D, "--admin", "a", "--user", "a"}, Action::Error, {}, {}, {}, "--user is only used with");
    row("user with reset", {"--reset-password", "a", "--user", "a"}, Action::Error, {}, {}, {}, "--user is only used with");
    row("user without name", {"--devra", "--user"}, Action::Error, {}, {}, {}, "--user needs a value");
}

void TestCommandLine::parse()
{
    // Each QFETCH reads the current row's column of that name, in the order parse_data declared
    // them.
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QString, home);
    QFETCH(QString, folder);
    QFETCH(QString, admin);
    QFETCH(QString, errorPart);

    const CommandLine c = CommandLine::parse(args);
    QCOMPARE(int(c.action), action);
    // On an error the other fields are left unchecked, because the error rows give them no
    // expected values.
    if (c.action == Action::Error) {
        QVERIFY2(c.error.contains(errorPart), qPrintable(c.error));
        return;
    }
    QCOMPARE(c.home, home);
    QCOMPARE(c.folder, folder);
    QCOMPARE(c.admin, admin);
    // The only rows that set a user name use "boss": reset-password puts it in user and devra puts
    // it in logonUser, and every other action must leave both empty.
    QCOMPARE(c.user, c.action == Action::ResetPassword ? QStringLiteral("boss") : QString());
    QCOMPARE(c.logonUser, c.action == Action::Devra ? QStringLiteral("boss") : QString());
}

void TestCommandLine::usageNamesEveryOption()
{
    // The usage must name every option, the KESTO_HOME variable, the clerk and the rule about who
    // may reset passwords. The second loop, case-insensitively, rejects wording that marks an
    // action as unavailable.
    const QString u = CommandLine::usage();
    for (const char* o : {"--home", "--init", "--demo", "--admin", "--devra", "--reset-password", "--help", "--user",
                          "KESTO_HOME", "clerk", "anyone who can write the data folder"})
        QVERIFY2(u.contains(QLatin1String(o)), o);
    // Every action listed is one that exists.
    for (const char* missing : {"not available", "reserved", "not yet"})
        QVERIFY2(!u.contains(QLatin1String(missing), Qt::CaseInsensitive), missing);
}

// --help and the manual page are two renderings of one table: everything listed in one
// is in the other, the text fits a terminal, and no text line of the page can be taken
// for a request (a leading '.' or "'") or a hyphen for a minus.
void TestCommandLine::helpAndManualPageShareOneTable()
{
    // The install paths are made up so that both renderings can be searched for them; the ".kesto"
    // program folder is there to test the escaping checked below.
    kesto::CommandLineHelp::Places places;
    places.program = QStringLiteral("/opt/k-1/bin/kesto");
    places.libraries = QStringLiteral("/opt/k-1/lib/kesto");
    places.help = QStringLiteral("/opt/k-1/share/kesto/help");
    places.programFolder = QStringLiteral(".kesto");
    places.programFolderNote = QStringLiteral("a note");
    const QString text = kesto::CommandLineHelp::text(places);
    // The version "1.2-3" has to come out as "1.2\-3" in the .TH line, which the check below
    // confirms.
    const QString man = kesto::CommandLineHelp::manPage(places, QStringLiteral("1.2-3"));
    // In roff a bare '-' is a hyphen, so every option name must appear with each '-' escaped; for
    // example "--home" becomes "\-\-home".
    auto roffed = [](QString t) { return t.replace(QLatin1Char('-'), QStringLiteral("\\-")); };
    int entries = 0;
    // Every entry of every section must appear in both renderings: indented by two spaces in the
    // text, and escaped in the page.
    for (const kesto::CommandLineHelp::Section& section : kesto::CommandLineHelp::sections(places)) {
        QVERIFY2(text.contains(section.title + QLatin1Char(':')), qPrintable(section.title));
        QVERIFY2(man.contains(QStringLiteral(".SH ") + section.manTitle), qPrintable(section.manTitle));
        for (const kesto::CommandLineHelp::Entry& e : section.entries) {
            ++entries;
            QVERIFY2(text.contains(QStringLiteral("  ") + e.term), qPrintable(e.term));
            QVERIFY2(man.contains(roffed(e.term)), qPrintable(e.term));
            // Synopsis entries each sit on their own bold line that is closed by a .br break.
            if (section.synopsis)
                QVERIFY2(man.contains(QStringLiteral(".B ") + roffed(e.term) + QStringLiteral("\n.br")), qPrintable(e.term));
        }
    }
    // This keeps an empty or shrunken table from passing the loops above without checking
    // anything.
    QVERIFY(entries > 15);
    // The first line is a roff comment ('\") that carries the encoding. It is the only line
    // allowed to start with an apostrophe, so the scan below skips it with mid(1).
    QVERIFY(man.startsWith(QStringLiteral("'\\\" -*- coding: UTF-8 -*-\n.TH KESTO 1 \"\" \"kesto 1.2\\-3\"")));
    // "\&" is a zero-width escape, so ".kesto" at the start of a line is not read as a request.
    QVERIFY(man.contains(QStringLiteral("\\&.kesto")));

    // Any line that starts with '.' must use one of these requests; an unknown one would be a sign
    // of text leaking into request position.
    const QStringList requests = {".TH", ".SH", ".TP", ".B", ".PP", ".IP", ".br"};
    for (const QString& line : man.split(QLatin1Char('\n')).mid(1)) {
        if (line.startsWith(QLatin1Char('.')))
            QVERIFY2(requests.contains(line.section(QLatin1Char(' '), 0, 0)), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1Char('\'')), qPrintable(line));
        // The pattern matches any '-' that follows a character other than a backslash, that is,
        // any unescaped hyphen inside a line.
        QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("[^\\\\]-"))), qPrintable(line));
    }
    // Only a synopsis may run past the terminal's width.
    for (const QString& line : text.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 79 || line.startsWith(QStringLiteral("  kesto ")), qPrintable(line));
}

// In the build tree the program, its libraries and help/ share one folder, and that
// folder, which it may write, is the program folder; a folder it cannot write is not.
void TestCommandLine::placesInTheBuildTree()
{
    // The test binary is built into the same folder as kesto, so this is the build-tree program
    // folder.
    const QString bin = QCoreApplication::applicationDirPath();
    QVERIFY(!kesto::Installation::isInstalled());
    // The library folder is compared in canonical form, with links resolved, so the plain
    // application path is normalised first.
    QCOMPARE(kesto::Installation::libraryFolder(), QFileInfo(bin).canonicalFilePath());
    QCOMPARE(kesto::Installation::programFile(), kesto::Installation::libraryFolder() + QStringLiteral("/kesto"));
    QVERIFY(QFileInfo::exists(kesto::Installation::helpFolder() + QStringLiteral("/user.html")));
    // A folder that exists and can be written is kept as the program folder as it is.
    QCOMPARE(kesto::Installation::defaultProgramFolder(bin), bin);

    QTemporaryDir data;
    QVERIFY(data.isValid());
    // Pointing XDG_DATA_HOME at a temporary folder gives a known user data folder, its path plus
    // "/kesto".
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QCOMPARE(kesto::Installation::userDataFolder(), data.path() + QStringLiteral("/kesto"));
    // A folder that does not exist falls back to the user data folder.
    QCOMPARE(kesto::Installation::defaultProgramFolder(data.path() + QStringLiteral("/no/such/folder")),
             data.path() + QStringLiteral("/kesto"));
    // The variable is removed so that later cases see no XDG_DATA_HOME.
    qunsetenv("XDG_DATA_HOME");

    // The help names the real library and help folders found above, not fixed text.
    const QString help = CommandLine::usage();
    QVERIFY(help.contains(kesto::Installation::libraryFolder()));
    QVERIFY(help.contains(kesto::Installation::helpFolder()));
}

// The program itself, as a script runs it: one result line on standard output, errors
// on standard error, nothing from the toolkit, and the exit status of the outcome.
void TestCommandLine::runsPrintOnlyTheirOwnLines()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sys = dir.path() + QStringLiteral("/sys");
    const QString demo = dir.path() + QStringLiteral("/demo");
    // The program under test sits next to this test binary.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kesto");
    QVERIFY(QFile::exists(program));

    // input is sent to the program's standard input, and it carries the passwords. exitCode 2
    // marks a usage error and 1 a failure while running.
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
        // Closing the write channel after the input signals end of input. Without it, a program
        // reading a password that never comes would block until the timeout.
        p.write(r.input);
        p.closeWriteChannel();
        // This allows up to two minutes for a run.
        QVERIFY(p.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // The arguments joined by spaces label each failure message.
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
    // The Chinese catalogue is looked for in Qt's own translations folder; without it the case is
    // skipped rather than failed.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
        QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
    QVERIFY(kesto::installQtTranslation());
    // Looking up strings under Qt's contexts shows that the installed translator serves Qt's own
    // texts.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("打开"));
}

// Every action that reads or changes data, run by nobody, with a wrong password, by the
// demo's query-only clerk and by the administrator: only the last one does anything.
void TestCommandLine::actionsRunOnlyForAUserWithTheRight()
{
    QTemporaryDir dir;
    // Every run below uses this demo system through --home.
    const QString demo = dir.path() + QStringLiteral("/demo");
    // The second line is the clerk's password.
    QCOMPARE(runKesto({"--demo", demo, "--admin", "boss"}, "pw\nclerkpw\n").exitCode, 0);
    // This copy is taken by the administrator before sys.ini is changed, so it lacks the [Later]
    // marker and later serves as the restore source.
    const KestoRun setup = runKesto({"--backup", "--to", dir.path() + "/setup/copy.db", "--home", demo, "--user", "boss"}, "pw\n");
    QVERIFY2(setup.exitCode == 0, qPrintable(setup.err));
    // Appending a [Later] section, with CRLF line endings, gives a marker: the restore counts as
    // done only once the marker is gone.
    QFile ini(demo + QStringLiteral("/sys.ini"));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("\r\n[Later]\r\nx=1\r\n");
    ini.close();
    const QString csv = dir.path() + QStringLiteral("/in.csv");
    QFile in(csv);
    QVERIFY(in.open(QIODevice::WriteOnly));
    // One header row and one order, IMP1. The import counts as done when exactly one 入库单 row has
    // that order number.
    in.write("单号,供应商\nIMP1,甲\n");
    in.close();

    const QString exported = dir.path() + QStringLiteral("/商品.csv");
    const QString pdf = dir.path() + QStringLiteral("/入库单.pdf");
    const QString backup = dir.path() + QStringLiteral("/bk/copy.db");
    // The database is reopened on each call, so it reads what the child process wrote.
    auto imported = [&] {
        kesto::Folders::setProgramFolder(demo);
        const std::unique_ptr<kesto::Database> db = kesto::connectSystemDatabase();
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库单 WHERE 单号='IMP1'")).toInt();
    };
    auto laterKept = [&] {
        QFile f(demo + QStringLiteral("/sys.ini"));
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("[Later]");
    };
    // clerkRefusal is the message expected when the clerk runs the action, and done tells whether
    // the action's result exists.
    struct Work {
        const char* name;
        QStringList args;
        const char* clerkRefusal;
        std::function<bool()> done; // whether the action's work is there
    } works[] = {
        {"export", {"--export", "商品", "--csv", exported}, "user clerk may not export", [&] { return QFile::exists(exported); }},
        {"import", {"--import", csv, "--table", "入库单"}, "user clerk may not import", [&] { return imported() == 1; }},
        {"report", {"--report", "入库单", "--pdf", pdf}, "user clerk may not print reports", [&] { return QFile::exists(pdf); }},
        {"backup", {"--backup", "--to", backup}, "user clerk is not an administrator", [&] { return QFile::exists(backup); }},
        {"restore", {"--restore", dir.path() + "/setup/copy.db"}, "user clerk is not an administrator", [&] { return !laterKept(); }},
        // The administrator's run would open the platform's window: its logon is in the core cases.
        {"devra", {"--devra"}, "user clerk is not an administrator", [] { return false; }},
    };
    struct Who {
        const char* name;
        QStringList user;
        QByteArray input;
    } people[] = {
        {"no user", {}, "pw\n"},
        {"no password", {"--user", "boss"}, ""},
        {"wrong password", {"--user", "boss"}, "nope\n"},
        {"unknown user", {"--user", "nobody"}, "pw\n"},
        {"clerk", {"--user", "clerk"}, "clerkpw\n"},
        {"administrator", {"--user", "boss"}, "pw\n"},
    };
    // The administrator comes last in people, so the !done check for every refused run happens
    // before the administrator's run creates the result.
    for (const Work& a : works) {
        for (const Who& w : people) {
            // The administrator's devra run is skipped because it would open a window. Its done
            // function always returns false, so every other devra run passes the !done check.
            const bool admin = QByteArray(w.name) == "administrator";
            if (admin && QByteArray(a.name) == "devra")
                continue;
            // a.args is copied because a is const and the operator<< calls need a list they can
            // change.
            const KestoRun r = runKesto(QStringList(a.args) << "--home" << demo << w.user, w.input);
            const QByteArray what = QByteArray(a.name) + " / " + w.name + ": " + r.err.toLocal8Bit();
            QString expected;
            int code = 1;
            // Without --user the error is a usage error (exit 2). A wrong password and an unknown
            // user get the same message, which does not say which one was wrong.
            if (QByteArray(w.name) == "no user") {
                code = 2;
                expected = QStringLiteral("needs --user NAME");
            } else if (QByteArray(w.name) == "no password") {
                expected = QStringLiteral("no password on standard input");
            } else if (QByteArray(w.name) == "clerk") {
                expected = QString::fromUtf8(a.clerkRefusal);
            } else if (!admin) {
                expected = QStringLiteral("wrong user name or password");
            } else {
                code = 0;
            }
            QVERIFY2(r.exitCode == code, what);
            if (admin) {
                QVERIFY2(r.err.isEmpty() && r.out.startsWith(QStringLiteral("kesto: ")), what);
                QVERIFY2(a.done(), what);
            } else {
                QVERIFY2(r.err.contains(expected) && r.out.isEmpty(), what);
                QVERIFY2(!a.done(), what); // nothing read, written or replaced
            }
        }
    }

    // Given the export right, the clerk exports a table of 人事管理 and nothing else.
    {
        // The block closes the database handle before the clerk's run. The update sets FDerive to
        // 1 in the clerk's UserPopedom rows, which the comment above calls the export right.
        kesto::Folders::setProgramFolder(demo);
        const std::unique_ptr<kesto::Database> db = kesto::connectSystemDatabase();
        db->exec(QStringLiteral("UPDATE UserPopedom SET FDerive=1 WHERE FUser='clerk'"));
    }
    const QString staff = dir.path() + QStringLiteral("/员工.csv");
    // The clerk may now export 员工 but is refused 商品 and the rights table itself, and no file is
    // written for either.
    KestoRun r = runKesto({"--export", "员工", "--csv", staff, "--home", demo, "--user", "clerk"}, "clerkpw\n");
    QVERIFY2(r.exitCode == 0 && QFile::exists(staff), qPrintable(r.err));
    const QString goods = dir.path() + QStringLiteral("/商品2.csv");
    r = runKesto({"--export", "商品", "--csv", goods, "--home", demo, "--user", "clerk"}, "clerkpw\n");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("may not use the table 商品")), qPrintable(r.err));
    QVERIFY(!QFile::exists(goods));
    r = runKesto({"--export", "UserPopedom", "--csv", goods, "--home", demo, "--user", "clerk"}, "clerkpw\n");
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFile::exists(goods));
}

// QTEST_MAIN provides the main function that creates the application and runs every private slot.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
