/*
 * Wires the main window's tool and help menu items: desktop accessories, web and mail links, the
 * form designer library, help pages and plugin items listed in the data file's tool section.
 * DesktopLauncher bundles three callables, open a URL, start a program, find an executable, so a
 * test can replace the desktop; system() binds them to Qt. Accessory programs are looked up when
 * constructed and again on setLauncher and cached in accessories_, and each menu handler reads
 * that cache at click time. Library and plugin failures are shown as error messages rather than
 * thrown.
 */
#include "runtime/shell/MainFormTools.h"

#include "core/SourceText.h"
#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/config/Installation.h"
#include "core/db/Database.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TAboutForm.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>

namespace kesto {
DesktopLauncher DesktopLauncher::system()
{
    // The result of openUrl is ignored, and programs start detached with no arguments.
    return {[](const QUrl& url) { QDesktopServices::openUrl(url); },
            [](const QString& program) { QProcess::startDetached(program, {}); },
            [](const QString& name) { return QStandardPaths::findExecutable(name); }};
}

MainFormTools::MainFormTools(TMainForm& form, DesktopLauncher launcher)
    : QObject(&form)
    , form_(form)
    , launcher_(std::move(launcher))
    , kestof_(QStringLiteral("kestof"), QStringLiteral("ShowBuildForm"))
{
    MainMenus& m = form.menus();
    // Connects the action at a menu path to a member function through a lambda.
    auto on = [this, &m](const char* path, void (MainFormTools::*slot)()) {
        connect(m.action(s(path)), &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    on("工具/界面设计器", &MainFormTools::startFormDesigner);
    on("帮助/使用帮助", &MainFormTools::openHelp);
    on("帮助/补充帮助", &MainFormTools::openExtraHelp);
    on("帮助/关于", &MainFormTools::showAbout);
    // These connections exist before findAccessories fills the cache; the lambda reads it when
    // triggered, so a launcher set later takes effect without reconnecting.
    for (const char* a : {"计算器", "记事本", "画图"}) {
        const QString caption = s(a);
        connect(m.action(s("工具/") + caption), &QAction::triggered, this, [this, caption] {
            const QString program = accessories_.value(caption);
            if (!program.isEmpty())
                launcher_.start(program);
        });
    }
    findAccessories();
    connect(m.action(s("工具/上网")), &QAction::triggered, this, [this] { launcher_.open(TAboutForm::webSite()); });
    connect(m.action(s("工具/发邮件")), &QAction::triggered, this,
            [this] { launcher_.open(QUrl(QStringLiteral("mailto:"))); });
    // The calendar is a page in the help folder, opened like the help.
    connect(m.action(s("工具/万年历")), &QAction::triggered, this, [this] { openHelpPage(QStringLiteral("wnl.html")); });
    addPlugins();
}

QStringList MainFormTools::candidates(const QString& accessory)
{
    // Each list is in order of preference; programFor takes the first one found.
    if (accessory == s("计算器"))
        return {QStringLiteral("gnome-calculator"), QStringLiteral("galculator"), QStringLiteral("kcalc"),
                QStringLiteral("xcalc")};
    if (accessory == s("记事本")) {
        QStringList editors;
        const QString visual = qEnvironmentVariable("VISUAL");
        // $VISUAL, when set, is tried before the known editors.
        if (!visual.isEmpty())
            editors.append(visual);
        editors << QStringLiteral("mousepad") << QStringLiteral("gedit") << QStringLiteral("gnome-text-editor")
                << QStringLiteral("kate") << QStringLiteral("xed") << QStringLiteral("leafpad");
        return editors;
    }
    if (accessory == s("画图"))
        return {QStringLiteral("kolourpaint"), QStringLiteral("pinta"), QStringLiteral("mtpaint")};
    // An unknown caption gives no candidates, so programFor returns an empty path.
    return {};
}

QString MainFormTools::programFor(const QString& accessory) const
{
    for (const QString& name : candidates(accessory)) {
        // An empty result means the name was not found; the next candidate is tried.
        const QString path = launcher_.findProgram(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// An accessory with nothing of its kind installed says so by being disabled.
void MainFormTools::findAccessories()
{
    for (const char* a : {"计算器", "记事本", "画图"}) {
        const QString caption = s(a);
        accessories_.insert(caption, programFor(caption));
        // The enabled state is recomputed on every call, so a new launcher can enable or disable
        // an item.
        form_.menus().action(s("工具/") + caption)->setEnabled(!accessories_.value(caption).isEmpty());
    }
}

void MainFormTools::setLauncher(DesktopLauncher launcher)
{
    launcher_ = std::move(launcher);
    findAccessories();
}

// Each key of [ToolMenu], in file order, goes in front of the items added before it,
// after the four fixed items: the last key comes first.
void MainFormTools::addPlugins()
{
    QStringList captions;
    try {
        captions = Folders::dataIni().readSection(ToolPlugins::section());
    } catch (const Error&) {
        return; // an unreadable file is reported by the logon
    }
    QMenu* tools = form_.menus().menu(s("工具"));
    for (const QString& caption : captions) {
        QString shown = caption;
        // Doubling '&' keeps Qt from taking it as a shortcut marker, so the caption shows
        // literally.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = new QAction(shown, tools);
        const QList<QAction*> items = tools->actions();
        // Inserts before the menu's fifth action; a menu with fewer than five items inserts before
        // toolMenuInsertPoint instead. With keys A then B: A goes to index 4, then B goes before
        // A, at index 4.
        tools->insertAction(items.value(4, form_.menus().toolMenuInsertPoint()), a);
        pluginActions_.append(a);
        // The plugin is run by its key, not by the escaped text shown.
        connect(a, &QAction::triggered, this, [this, caption] { runPlugin(caption); });
    }
}

void MainFormTools::runPlugin(const QString& caption)
{
    try {
        // The main window's id goes to the plugin with the program folder's network path; a
        // failure is shown, not thrown.
        plugins_.run(Folders::dataIni(), caption, quintptr(form_.winId()), Folders::netPath());
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

void MainFormTools::startFormDesigner()
{
    // The library is loaded on first use only; LibraryLoader shows its own failure message.
    kestof_.call(quintptr(form_.winId()));
}

QString MainFormTools::helpFolder()
{
    return Installation::helpFolder();
}

void MainFormTools::openHelpPage(const QString& file)
{
    // The file is taken relative to the help folder; whether it exists is not checked here.
    launcher_.open(QUrl::fromLocalFile(QDir(helpFolder()).filePath(file)));
}

void MainFormTools::openHelp()
{
    openHelpPage(QStringLiteral("user.html"));
}

// The page `[Form] Help` of the program folder names: an address as it is, a file
// relative to the program folder.
void MainFormTools::openExtraHelp()
{
    QString help;
    try {
        // An unreadable settings file is shown as an error; an empty Help value makes the item do
        // nothing.
        help = ProgramSettings::read(Folders::programIni()).help.trimmed();
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return;
    }
    if (help.isEmpty())
        return;
    // Anything with a scheme, or a mailto address, is opened as an address unchanged.
    if (help.contains(QStringLiteral("://")) || help.startsWith(QStringLiteral("mailto:"))) {
        launcher_.open(QUrl(help));
        return;
    }
    const QString path = QFileInfo(help).isAbsolute() ? help : QDir(Folders::programFolder()).filePath(help);
    launcher_.open(QUrl::fromLocalFile(path));
}

void MainFormTools::showAbout()
{
    // Falls back to the window title when no system title is set.
    const QString title = form_.systemTitle().isEmpty() ? form_.windowTitle() : form_.systemTitle();
    // The About box opens its links through the same launcher, so a replaced launcher sees them
    // too; exec shows it modally.
    TAboutForm about(title, form_.database().kind(), launcher_.open, &form_);
    about.exec();
}

} // namespace kesto
