#include "runtime/shell/LibraryLoader.h"

#include "controls/Messenger.h"
#include "core/config/Folders.h"
#include "core/config/Installation.h"
#include "runtime/shell/ToolPlugins.h"

#include <QFileInfo>

namespace kesto {

LibraryLoader::LibraryLoader(QString baseName, QString entryName, QString folder)
    : baseName_(std::move(baseName))
    , entryName_(std::move(entryName))
    , folder_(folder.isEmpty() ? Installation::libraryFolder() : std::move(folder))
{
}

// Destroying a QLibrary does not unload it: the library stays loaded until the program
// ends, as the window it showed may have left objects behind that point into it.
LibraryLoader::~LibraryLoader() = default;

QString LibraryLoader::fileName() const
{
    return QStringLiteral("lib") + baseName_ + QStringLiteral(".so");
}

bool LibraryLoader::isLoaded() const
{
    return entry_ != nullptr;
}

LibraryLoader::Entry LibraryLoader::resolve(QString& failure)
{
    if (entry_)
        return entry_;
    auto lib = std::make_unique<QLibrary>(Folders::withSeparator(folder_) + fileName());
    if (!lib->load()) {
        failure = QStringLiteral("不能加载") + fileName();
        return nullptr;
    }
    entry_ = reinterpret_cast<Entry>(resolveOrExplain(*lib, entryName_, failure));
    if (!entry_) {
        lib->unload();
        return nullptr;
    }
    library_ = std::move(lib);
    return entry_;
}

bool LibraryLoader::call(quintptr callerWindow)
{
    QString failure;
    const Entry entry = resolve(failure);
    if (!entry) {
        Messenger::current().error(failure, QStringLiteral("错误   "));
        return false;
    }
    entry(callerWindow);
    return true;
}

} // namespace kesto
