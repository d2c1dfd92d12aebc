#pragma once

#include "runtime/shell/LibraryLoader.h"
#include "runtime/shell/ToolPlugins.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

class QAction;

namespace kesto {

class TMainForm;

// How the shell commands reach the desktop; tests put recorders in place.
struct DesktopLauncher {
    std::function<void(const QUrl&)> open;             // the desktop's viewer of a file or address
    std::function<void(const QString&)> start;         // a program, detached
    std::function<QString(const QString&)> findProgram; // its full path, or empty
    static DesktopLauncher system();
};

// The "工具" and "帮助" menus of the main window, but for the development platform and
// the report designer (the window's own) and "修改下拉框选项" (the editing commands'):
// the `[ToolMenu]` plug-ins, the form designer, the accessories, the help pages shipped
// in help/ beside the program, and the about box.
class MainFormTools : public QObject {
    Q_OBJECT
public:
    explicit MainFormTools(TMainForm& form, DesktopLauncher launcher = DesktopLauncher::system());

    // The accessories and the program each runs: the first of its kind installed.
    // An accessory with none installed is disabled.
    static QStringList candidates(const QString& accessory);
    QString programFor(const QString& accessory) const;

    void startFormDesigner();
    void runPlugin(const QString& caption);
    void openHelp();
    void openExtraHelp();
    void showAbout();

    // The folder of the help pages: help/ in the program's folder.
    static QString helpFolder();

    // For tests: another way to the desktop; the accessories are looked up again.
    void setLauncher(DesktopLauncher launcher);
    LibraryLoader& kestofLoader() { return kestof_; }
    ToolPluginHost& plugins() { return plugins_; }
    const QList<QAction*>& pluginActions() const { return pluginActions_; }

private:
    void addPlugins();
    void findAccessories();
    void openHelpPage(const QString& file);

    TMainForm& form_;
    DesktopLauncher launcher_;
    LibraryLoader kestof_;
    ToolPluginHost plugins_;
    QList<QAction*> pluginActions_;
    QHash<QString, QString> accessories_; // caption -> program found
};

} // namespace kesto
