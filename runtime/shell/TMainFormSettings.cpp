// The main window: the commands of "系统设置" that change the configuration files.
#include "runtime/shell/TMainForm.h"
#include "runtime/shell/TMainFormParts.h"

#include "controls/Messenger.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/config/SysIniStore.h"
#include "core/db/Database.h"
#include "core/setup/StoredConfig.h"
#include "runtime/shell/TStarForm.h"

#include <QFileDialog>

namespace kesto {

using namespace mainform;

// The dialog writes its own choice to the program-folder ini when OK is pressed, so nothing is
// read back here.
void TMainForm::startupSettingsCommand()
{
    TStarForm dialog(Folders::programIni(), this);
    dialog.exec();
}

void TMainForm::connectNetworkDatabase()
{
    // Only an embedded database can switch to a network one; otherwise this returns at once.
    if (!db_.dialect().embedded())
        return;
    const QString filter = s("连接网络数据库(*.ini)");
    const QString file = QFileDialog::getOpenFileName(this, filter, Folders::dataFolder(), filter);
    // An empty name means the file dialog was cancelled.
    if (!file.isEmpty())
        connectNetworkDatabaseTo(file);
}

void TMainForm::connectNetworkDatabaseTo(const QString& file)
{
    const QString sessionIni = Folders::dataIniPath();
    // The chosen file is stored as NetPath in the program ini. closingIniPath_ is set before
    // close() so the closing code sees the session ini path.
    Folders::programIni().writeString(FormSection, QStringLiteral("NetPath"), file);
    closingIniPath_ = sessionIni;
    Messenger::current().warning(s("需要重新启动本管理系统，设置才能生效。！  "), Warning2);
    close();
}

void TMainForm::updateSystemConfig()
{
    Messenger& m = Messenger::current();
    // Only a stored, non-empty configuration may replace the file, and only after a yes.
    switch (storedConfig(db_)) {
    case StoredConfig::Missing:
        m.warning(s("数据库中没有保存系统配置，不能更新！   "), Warning2);
        return;
    case StoredConfig::Empty:
        // Writing it would wipe every setting of the program folder.
        m.warning(s("数据库中保存的系统配置是空的，不能更新！   "), Warning2);
        return;
    case StoredConfig::Present:
        break;
    }
    if (m.question(s("更新系统配置将用数据库中保存的配置替换程序文件夹中的sys.ini，确实要更新吗?  "), Warning2,
                   Messenger::Buttons::YesNo)
        != Messenger::Answer::Yes)
        return;
    const SysIniStore::Result result = SysIniStore::restore(db_, Folders::programIniPath());
    // Success is reported as a warning box and failure as an error box, each with the restore's
    // own message and caption.
    if (result.ok)
        m.warning(result.message, result.caption);
    else
        m.error(result.message, result.caption);
}

} // namespace kesto
