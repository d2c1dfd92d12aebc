/*
 * Locates the program, help and user-data folders from the folder the core library was loaded
 * from. That folder is found once through `dladdr` on a local function. `isInstalled` checks two
 * places for the program file. `programFile`, `helpFolder` and `defaultProgramFolder` then choose
 * between the prefix paths from the macros and the library folder itself.
 */
#include "core/config/Installation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>

// The prefix layout's paths, relative to the library folder; set by the build.
#ifndef KESTO_LIB_TO_BIN
#define KESTO_LIB_TO_BIN "../../bin"
#endif
#ifndef KESTO_LIB_TO_DATA
#define KESTO_LIB_TO_DATA "../../share/kesto"
#endif


namespace kesto::Installation {
namespace {

// Its address lies in this library, so `dladdr` reports this library's file rather than the
// executable's.
void anchor() {}

QString program(const QString& folder)
{
    return QDir::cleanPath(folder + QStringLiteral("/kesto"));
}

} // namespace

QString libraryFolder()
{
    // Computed once per process. Symlinks are resolved through `canonicalPath`, falling back to
    // `absolutePath` when that is empty; if `dladdr` fails, the current directory is used.
    static const QString folder = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&anchor), &info) != 0 && info.dli_fname) {
            const QFileInfo lib(QString::fromLocal8Bit(info.dli_fname));
            const QString canonical = lib.canonicalPath();
            return canonical.isEmpty() ? lib.absolutePath() : canonical;
        }
        return QDir::currentPath();
    }();
    return folder;
}

bool isInstalled()
{
    const QString lib = libraryFolder();
    // A `kesto` file next to the libraries means the one-folder layout, even when the prefix `bin`
    // also holds one.
    return !QFileInfo(program(lib)).isFile()
        && QFileInfo(program(lib + QStringLiteral("/" KESTO_LIB_TO_BIN))).isFile();
}

QString programFile()
{
    const QString lib = libraryFolder();
    return program(isInstalled() ? lib + QStringLiteral("/" KESTO_LIB_TO_BIN) : lib);
}

QString helpFolder()
{
    const QString lib = libraryFolder();
    return QDir::cleanPath(isInstalled() ? lib + QStringLiteral("/" KESTO_LIB_TO_DATA "/help")
                                         : lib + QStringLiteral("/help"));
}

QString userDataFolder()
{
    // The generic location: the application's name may not be set yet.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kesto");
}

QString defaultProgramFolder(const QString& programDir)
{
    // Both tests must pass: the one-folder layout and a writable `programDir`. Otherwise the user
    // data folder is used.
    if (!isInstalled() && QFileInfo(programDir).isWritable())
        return programDir;
    return userDataFolder();
}

} // namespace kesto::Installation
