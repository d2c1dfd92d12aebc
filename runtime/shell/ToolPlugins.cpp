/*
 * Runs tool plug-ins named in the data ini, where each caption maps to a "library.procedure"
 * value. run splits the value, and load loads the library only when it, and every file the loader
 * might open in its place, really lies under the program folder. Loaded libraries are cached by
 * the requested name. resolveOrExplain finds the procedure and builds a failure text, and run
 * calls it with the caller window and the UTF-8 net path.
 */
#include "runtime/shell/ToolPlugins.h"

#include "controls/Messenger.h"
#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "core/config/Installation.h"

#include <QDir>
#include <QFileInfo>

#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#endif

namespace kesto {
namespace ToolPlugins {

std::optional<Target> split(const QString& value)
{
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    // The value splits at its first dot: "abc.Run" gives {"abc", "Run"} and "a.b.Run" gives {"a",
    // "b.Run"}. No dot, a leading dot or a trailing dot gives nothing.
    if (dot <= 0 || dot == value.size() - 1)
        return std::nullopt;
    return Target{value.left(dot), value.mid(dot + 1)};
}

} // namespace ToolPlugins

QFunctionPointer resolveOrExplain(QLibrary& lib, const QString& symbol, QString& failure)
{
#if __has_include(<dlfcn.h>)
    // The error is cleared first so that a dlerror call after this resolve reports only its own
    // failure.
    dlerror(); // forget an older failure
#endif
    const QFunctionPointer f = lib.resolve(symbol.toLatin1().constData());
    if (f)
        return f;
    QString reason;
#if __has_include(<dlfcn.h>)
    if (const char* e = dlerror())
        reason = QString::fromLocal8Bit(e);
#endif
    // The loader's text is preferred. Without one, the failure names the file and the symbol.
    failure = reason.isEmpty() ? QStringLiteral("%1: %2").arg(lib.fileName(), symbol) : reason;
    return nullptr;
}

ToolPluginHost::ToolPluginHost(QString folder)
    : folder_(folder.isEmpty() ? Installation::libraryFolder() : std::move(folder))
{
}

// The libraries stay loaded: what a plug-in left behind may point into it.
ToolPluginHost::~ToolPluginHost() = default;

// Symbolic links and ".." are resolved first: only where the file really lies counts.
bool ToolPluginHost::inProgramFolder(const QString& path) const
{
    const QString root = QFileInfo(folder_).canonicalFilePath();
    const QString dir = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    // canonicalFilePath is empty for paths that do not exist, so those are never inside.
    if (root.isEmpty() || dir.isEmpty())
        return false;
    // The added '/' keeps a sibling such as "/opt/app2" from matching the root "/opt/app".
    return dir == root || dir.startsWith(root + QLatin1Char('/'));
}

QLibrary* ToolPluginHost::load(const QString& library, QString& refusal)
{
    // A cached library is returned without checking the folder again.
    if (auto found = loaded_.find(library); found != loaded_.end())
        return found->get();
    // Relative names are taken relative to the plug-in folder.
    const QFileInfo path(QFileInfo(library).isAbsolute() ? library : QDir(folder_).filePath(library));
    bool inside = inProgramFolder(path.filePath());
    // The files the loader would open, checked before any of their code runs: one may be
    // a link to somewhere else.
    const QString base = path.fileName();
    // For a base name "tool" the checked names are "tool", "libtool.so" and "tool.so".
    const QStringList names = {base, QStringLiteral("lib") + base + QStringLiteral(".so"), base + QStringLiteral(".so")};
    for (const QString& name : names) {
        const QFileInfo file(path.absolutePath() + QLatin1Char('/') + name);
        // Any existing candidate whose real location is outside the folder refuses the whole load.
        if (file.exists() && !inProgramFolder(file.canonicalFilePath()))
            inside = false;
    }
    if (!inside) {
        refusal = QStringLiteral("插件只从程序文件夹%1加载").arg(QDir::toNativeSeparators(folder_));
        return nullptr;
    }
    auto lib = std::make_shared<QLibrary>(path.filePath());
    // A failed load leaves refusal empty, so run shows only "不能加载" and the library name.
    if (!lib->load())
        return nullptr;
    // Only successful loads are cached, so a failed library is tried again on the next click.
    loaded_.insert(library, lib);
    return lib.get();
}

bool ToolPluginHost::run(const ConfigFile& dataIni, const QString& caption, quintptr callerWindow,
                         const QString& netPath)
{
    const QString value = dataIni.readString(ToolPlugins::section(), caption);
    const QString error = QStringLiteral("错误   ");
    // Split on every click: a value without a "." names nothing to call.
    const std::optional<ToolPlugins::Target> target = ToolPlugins::split(value);
    if (!target) {
        Messenger::current().error(QStringLiteral("不能加载") + value, error);
        return false;
    }
    QString refusal;
    QLibrary* lib = load(target->library, refusal);
    if (!lib) {
        const QString text = QStringLiteral("不能加载") + target->library;
        Messenger::current().error(refusal.isEmpty() ? text : text + QStringLiteral("：") + refusal, error);
        return false;
    }
    QString failure;
    const auto entry = reinterpret_cast<Entry>(resolveOrExplain(*lib, target->procedure, failure));
    if (!entry) {
        Messenger::current().error(failure, error);
        return false;
    }
    // The byte array stays alive until entry returns, so the pointer passed to it stays valid for
    // the whole call.
    const QByteArray path = netPath.toUtf8();
    entry(callerWindow, path.constData());
    return true;
}

} // namespace kesto
