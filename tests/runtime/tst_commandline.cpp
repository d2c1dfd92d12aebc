#include "runtime/shell/CommandLine.h"

#include <QtTest>

using kesto::CommandLine;
using Action = CommandLine::Action;

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void usageNamesEveryOption();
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
}

void TestCommandLine::usageNamesEveryOption()
{
    const QString u = CommandLine::usage();
    for (const char* o : {"--home", "--init", "--demo", "--admin", "--devra", "--help", "KESTO_HOME"})
        QVERIFY2(u.contains(QLatin1String(o)), o);
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
