/*
 * Tests the main window's 工具 menu and the dialogs around it, always through a fresh TMainForm
 * built on the demo database. The [ToolMenu] cases write entries into the data folder's ini before
 * makeForm builds the form, then trigger plug-in commands and read back what the test plug-in
 * recorded through PluginRecord. Accessory and help cases install a DesktopLauncher whose
 * callables only record what would be opened or started, so nothing real is launched. Each case
 * starts a demo session in init, and cleanup destroys the form before endDemo because the form was
 * built on *db_.
 */
#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/setup/DemoSystem.h"
#include "support/MainFormSession.h"
#include "core/setup/SystemSetup.h"
#include "runtime/shell/MainFormTools.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TAboutForm.h"
#include "runtime/shell/TMainForm.h"
#include "runtime/shell/ToolPlugins.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kesto;

namespace {

// Collects the captions of the menu's actions in menu order, leaving out separators so the
// expected lists hold only commands.
QStringList menuTexts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

// The test plug-in, loaded here too: the same library object, so its record is shared.
struct PluginRecord {
    // The path has no prefix or suffix: QLibrary adds the platform's own, so on Linux this
    // resolves to libkestotoolplugin.so beside the test binary.
    QLibrary lib{QCoreApplication::applicationDirPath() + QStringLiteral("/kestotoolplugin")};
    // Each accessor resolves its exported function by name at the moment of the call and calls it
    // at once, so it reads whatever the plug-in recorded on its latest invocation.
    int calls() { return reinterpret_cast<int (*)()>(lib.resolve("ToolCalls"))(); }
    quintptr window() { return reinterpret_cast<quintptr (*)()>(lib.resolve("ToolWindow"))(); }
    QString netPath() { return QString::fromUtf8(reinterpret_cast<const char* (*)()>(lib.resolve("ToolNetPath"))()); }
    QString procedure()
    {
        return QString::fromUtf8(reinterpret_cast<const char* (*)()>(lib.resolve("ToolProcedure"))());
    }
};

} // namespace

// db_, dir_, messenger_, startDemo and endDemo used below come from DemoSession; messenger_
// records every message instead of showing it.
class TestTools : public QObject, protected kesto::test::DemoSession {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void toolMenuValuesSplitAtTheFirstDot();
    void pluginCommandsGoInReverseKeyOrderAfterTheFixedItems();
    void aPluginGetsTheWindowAndTheNetPath();
    void pluginsLoadOnlyFromTheProgramFolder();
    void pluginFailuresAreShownAndNothingIsCalled();
    void designerLibrariesShowTheirLoadFailure();
    void accessoriesRunTheFirstInstalledOrAreDisabled();
    void helpPagesOpenFromTheProgramFolder();
    void aboutBoxPerDatabaseKind();

private:
    TMainForm* makeForm();
    void setToolMenu(const QList<std::pair<QString, QString>>& entries);

    std::unique_ptr<TMainForm> form_;
};

void TestTools::init()
{
    startDemo();
}

void TestTools::cleanup()
{
    form_.reset();
    endDemo();
}

// Replaces any form left from earlier in the same case, and the old one is destroyed first.
TMainForm* TestTools::makeForm()
{
    form_ = std::make_unique<TMainForm>(*db_);
    return form_.get();
}

// All pairs are written in one update of the data ini, each under the ToolPlugins section; a
// repeated key takes the later value. The cases call this before makeForm.
void TestTools::setToolMenu(const QList<std::pair<QString, QString>>& entries)
{
    ConfigFile ini = Folders::dataIni();
    ini.update([&](IniDocument& doc) {
        for (const auto& [k, v] : entries)
            doc.setValue(ToolPlugins::section(), k, v);
    });
}

void TestTools::toolMenuValuesSplitAtTheFirstDot()
{
    using T = ToolPlugins::Target;
    // The value is split at the first dot only, so "lib.Run.Tool" gives library "lib" and
    // procedure "Run.Tool", keeping the later dots in the procedure.
    QCOMPARE(ToolPlugins::split(QStringLiteral("lib.Proc")), (T{QStringLiteral("lib"), QStringLiteral("Proc")}));
    QCOMPARE(ToolPlugins::split(QStringLiteral("lib.Run.Tool")), (T{QStringLiteral("lib"), QStringLiteral("Run.Tool")}));
    // An empty value, one with no dot, an empty library part and an empty procedure part all give
    // no target.
    for (const char* bad : {"", "lib", ".Proc", "lib."})
        QCOMPARE(ToolPlugins::split(QString::fromUtf8(bad)), std::nullopt);
}

void TestTools::pluginCommandsGoInReverseKeyOrderAfterTheFixedItems()
{
    // The keys are A, B&C and C, and the expected menu lists C, B&C, A: reverse key order, placed
    // after the four fixed commands and before the accessories.
    setToolMenu({{QStringLiteral("A"), QStringLiteral("x.A")},
                 {QStringLiteral("B&C"), QStringLiteral("x.B")},
                 {QStringLiteral("C"), QStringLiteral("x.C")}});
    TMainForm* f = makeForm();
    // "B&&C" is the action text for the key "B&C": the ampersand is doubled so the menu shows it
    // literally rather than as a shortcut marker.
    QCOMPARE(menuTexts(f->menus().menu(QStringLiteral("工具"))),
             (QStringList{"系统开发平台", "界面设计器", "报表设计器", "修改下拉框选项", "C", "B&&C", "A", "计算器", "记事本",
                          "画图", "上网", "发邮件", "万年历"}));
}

void TestTools::aPluginGetsTheWindowAndTheNetPath()
{
    // In reverse key order "运行" sorts after "B&C" and so comes first, which makes
    // pluginActions()[0] the RunTool entry and [1] the Run.Tool entry.
    setToolMenu({{QStringLiteral("运行"), QStringLiteral("kestotoolplugin.RunTool")},
                 {QStringLiteral("B&C"), QStringLiteral("kestotoolplugin.Run.Tool")}});
    TMainForm* f = makeForm();
    PluginRecord record;
    // The test loads the same library the form will use, so the counter is read as a baseline and
    // each trigger is checked as one more call rather than an absolute count.
    QVERIFY2(record.lib.load(), qPrintable(record.lib.errorString()));
    const int before = record.calls();
    f->tools().pluginActions()[0]->trigger();
    QCOMPARE(record.calls(), before + 1);
    QCOMPARE(record.procedure(), QStringLiteral("RunTool"));
    // The plug-in receives the form's native window id and the configured net path.
    QCOMPARE(record.window(), quintptr(f->winId()));
    QCOMPARE(record.netPath(), Folders::netPath());
    // The caption with "&" is looked up as written, not as the menu shows it.
    f->tools().pluginActions()[1]->trigger();
    QCOMPARE(record.procedure(), QStringLiteral("Run.Tool"));
    QVERIFY(messenger_.shown.isEmpty());
}

// [ToolMenu] lives in the data folder, which more people may write than the program's
// folder: a library elsewhere, named by an absolute path, is refused with the reason and
// nothing of it runs; an absolute path inside the program's folder is taken.
void TestTools::pluginsLoadOnlyFromTheProgramFolder()
{
    const QString program = QCoreApplication::applicationDirPath();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // The value is split at its first dot, so a dot anywhere in either folder path would cut the
    // library path short; the case cannot be expressed and is skipped.
    if (program.contains(QLatin1Char('.')) || elsewhere.path().contains(QLatin1Char('.')))
        QSKIP("a folder name with a dot cannot be written in a [ToolMenu] value");
    // A copy of the test plug-in under another name, so the refused library is loadable in itself
    // and only its location is at issue.
    QVERIFY(QFile::copy(program + QStringLiteral("/libkestotoolplugin.so"), elsewhere.path() + QStringLiteral("/libevil.so")));
    setToolMenu({{QStringLiteral("outside"), elsewhere.path() + QStringLiteral("/evil.RunTool")},
                 {QStringLiteral("inside"), program + QStringLiteral("/kestotoolplugin.RunTool")}});
    TMainForm* f = makeForm();
    f->tools().runPlugin(QStringLiteral("outside"));
    // The refusal names both the library as written and the program folder it has to be in.
    QCOMPARE(messenger_.lastText(), QStringLiteral("不能加载%1/evil：插件只从程序文件夹%2加载").arg(elsewhere.path(), program));
    // Checks that the refused copy was never loaded into the process.
    QLibrary copy(elsewhere.path() + QStringLiteral("/evil"));
    QVERIFY(!copy.isLoaded());

    PluginRecord record;
    QVERIFY(record.lib.load());
    const int before = record.calls();
    // Resets the recorder so the check below shows that the accepted run produced no message.
    messenger_ = RecordingMessenger();
    f->tools().runPlugin(QStringLiteral("inside"));
    QCOMPARE(record.calls(), before + 1);
    QVERIFY(messenger_.shown.isEmpty());
}

void TestTools::pluginFailuresAreShownAndNothingIsCalled()
{
    setToolMenu({{QStringLiteral("good"), QStringLiteral("kestotoolplugin.RunTool")},
                 {QStringLiteral("nodot"), QStringLiteral("kestotoolplugin")},
                 {QStringLiteral("nolib"), QStringLiteral("nosuchplugin.Run")},
                 {QStringLiteral("noproc"), QStringLiteral("kestotoolplugin.Missing")}});
    TMainForm* f = makeForm();
    PluginRecord record;
    QVERIFY(record.lib.load());
    f->tools().runPlugin(QStringLiteral("good"));
    // Baseline taken after a successful run, so the three failures below can be shown to add no
    // call.
    const int calls = record.calls();

    // Without a dot nothing runs, not even the plug-in run before.
    f->tools().runPlugin(QStringLiteral("nodot"));
    // Without a dot the whole value is reported as the library that cannot be loaded; the caption,
    // trailing spaces included, is compared exactly.
    QCOMPARE(messenger_.lastText(), QStringLiteral("不能加载kestotoolplugin"));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("错误   "));
    f->tools().runPlugin(QStringLiteral("nolib"));
    QCOMPARE(messenger_.lastText(), QStringLiteral("不能加载nosuchplugin"));
    f->tools().runPlugin(QStringLiteral("noproc"));
    // A missing procedure gives the loader's reason, which names the procedure, and not the
    // "cannot load" message.
    QVERIFY2(messenger_.lastText().contains(QStringLiteral("Missing")), qPrintable(messenger_.lastText()));
    QVERIFY(!messenger_.lastText().startsWith(QStringLiteral("不能加载")));
    QCOMPARE(record.calls(), calls);
}

void TestTools::designerLibrariesShowTheirLoadFailure()
{
    // dir_ holds no kestof library, so the call fails and the message uses the platform file name
    // libkestof.so.
    LibraryLoader kestof(QStringLiteral("kestof"), QStringLiteral("ShowBuildForm"), dir_->path());
    QVERIFY(!kestof.call(0));
    QCOMPARE(messenger_.lastText(), QStringLiteral("不能加载libkestof.so"));
    // A library that lacks the entry: the loader's own reason.
    LibraryLoader wrongEntry(QStringLiteral("kestotoolplugin"), QStringLiteral("ShowBuildForm"),
                             QCoreApplication::applicationDirPath());
    QVERIFY(!wrongEntry.call(0));
    QVERIFY2(messenger_.lastText().contains(QStringLiteral("ShowBuildForm")), qPrintable(messenger_.lastText()));

    TMainForm* f = makeForm();
    // The counters are static so the lambdas, which capture nothing, can still reach them.
    static int shown = 0;
    // Installs the lambda as the loader's entry, so triggering the menu command reaches it without
    // the designer library being present.
    f->tools().kestofLoader().useEntry([](quintptr) { ++shown; });
    f->menus().action(QStringLiteral("工具/界面设计器"))->trigger();
    QCOMPARE(shown, 1);
    // The report designer is the window's own, through its library too.
    static int reports = 0;
    f->kestopLoader().useEntry([](quintptr) { ++reports; });
    f->menus().action(QStringLiteral("工具/报表设计器"))->trigger();
    QCOMPARE(reports, 1);
}

void TestTools::accessoriesRunTheFirstInstalledOrAreDisabled()
{
    TMainForm* f = makeForm();
    QStringList started;
    // The three callables open a URL, start a program and find a program by name; this finder
    // reports only galculator and xcalc as installed.
    DesktopLauncher launcher{[](const QUrl&) {}, [&](const QString& p) { started << p; },
                             [](const QString& name) {
                                 return name == QLatin1String("galculator") || name == QLatin1String("xcalc")
                                            ? QStringLiteral("/usr/bin/") + name
                                            : QString();
                             }};
    MainFormTools& tools = f->tools();
    tools.setLauncher(launcher);
    // Both calculator candidates are "installed", and galculator is picked, so it is tried before
    // xcalc.
    QCOMPARE(tools.programFor(QStringLiteral("计算器")), QStringLiteral("/usr/bin/galculator"));
    // No drawing program is found, so the lookup is empty and the menu command is disabled.
    QVERIFY(tools.programFor(QStringLiteral("画图")).isEmpty());
    QVERIFY(f->menus().action(QStringLiteral("工具/计算器"))->isEnabled());
    QVERIFY(!f->menus().action(QStringLiteral("工具/画图"))->isEnabled());
    f->menus().action(QStringLiteral("工具/计算器"))->trigger();
    QCOMPARE(started, QStringList{QStringLiteral("/usr/bin/galculator")});
}

void TestTools::helpPagesOpenFromTheProgramFolder()
{
    TMainForm* f = makeForm();
    QList<QUrl> opened;
    // Only URL opening is recorded; nothing is started and no program is ever found.
    DesktopLauncher launcher{[&](const QUrl& u) { opened << u; }, [](const QString&) {},
                             [](const QString&) { return QString(); }};
    MainFormTools& tools = f->tools();
    tools.setLauncher(launcher);
    // The help pages must exist in the help folder for the menu commands to open them.
    QVERIFY(QFileInfo::exists(MainFormTools::helpFolder() + QStringLiteral("/user.html")));
    QVERIFY(QFileInfo::exists(MainFormTools::helpFolder() + QStringLiteral("/wnl.html")));

    f->menus().action(QStringLiteral("帮助/使用帮助"))->trigger();
    f->menus().action(QStringLiteral("工具/万年历"))->trigger();
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(MainFormTools::helpFolder() + QStringLiteral("/user.html")),
                                  QUrl::fromLocalFile(MainFormTools::helpFolder() + QStringLiteral("/wnl.html"))}));

    opened.clear();
    tools.openExtraHelp(); // no Help key: nothing
    QVERIFY(opened.isEmpty());
    ConfigFile program = Folders::programIni();
    program.writeString(QStringLiteral("Form"), QStringLiteral("Help"), QStringLiteral("extra.html"));
    // With a relative Help value the page is resolved against dir_, the program folder of the demo
    // session.
    tools.openExtraHelp(); // relative to the program folder, never the current one
    // A value that is already a URL is opened unchanged.
    program.writeString(QStringLiteral("Form"), QStringLiteral("Help"), QStringLiteral("https://help.example.org/"));
    tools.openExtraHelp();
    // Exactly two entries: the call made while the Help key was absent added nothing.
    QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(dir_->path() + QStringLiteral("/extra.html")),
                                  QUrl(QStringLiteral("https://help.example.org/"))}));
    QVERIFY(messenger_.shown.isEmpty());
}

void TestTools::aboutBoxPerDatabaseKind()
{
    QCOMPARE(TAboutForm::versionLine(DbKind::SQLite), QStringLiteral("产品版本：V6.43 单机"));
    QCOMPARE(TAboutForm::versionLine(DbKind::PostgreSQL), QStringLiteral("产品版本：V6.43 SQL网络"));
    QList<QUrl> opened;
    // The callable records the links the about box opens.
    TAboutForm about(QStringLiteral("星岚信息管理系统"), DbKind::PostgreSQL, [&](const QUrl& u) { opened << u; });
    QCOMPARE(about.windowTitle(), QStringLiteral("关于..."));
    // The size, the label positions and the close button's geometry are fixed values that the
    // layout must keep.
    QCOMPARE(about.size(), QSize(364, 213));
    QCOMPARE(about.titleLabel()->text(), QStringLiteral("星岚信息管理系统"));
    QCOMPARE(about.line(0)->text(), QStringLiteral("产品版本：V6.43 SQL网络"));
    QCOMPARE(about.line(0)->pos(), QPoint(20, 68));
    QCOMPARE(about.line(2)->pos(), QPoint(20, 108));
    // Clicking the second line opens the web site and the third opens the support mail, in that
    // order.
    QTest::mouseClick(about.line(1), Qt::LeftButton);
    QTest::mouseClick(about.line(2), Qt::LeftButton);
    QCOMPARE(opened, (QList<QUrl>{TAboutForm::webSite(), TAboutForm::supportMail()}));
    QPushButton* close = about.findChild<QPushButton*>();
    QCOMPARE(close->text(), QStringLiteral("关闭"));
    QCOMPARE(close->geometry(), QRect(255, 186, 75, 25));

    TMainForm* f = makeForm();
    // The main window runs on the backend chosen for window tests.
    QCOMPARE(f->database().kind(), test::windowTestBackend());
}

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
