/*
 * Resolves the program and data folders and the INI paths within them. The program folder is
 * resolved once and cached. It comes from setProgramFolder, else the KESTO_HOME variable, else the
 * installation default for the executable's folder, else the current directory. The data folder is
 * the folder of netPath(), which the program INI sets and which falls back to the program folder.
 * Every folder returned ends in "/".
 */
#include "core/config/Folders.h"

#include "core/config/Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace kesto::Folders {
namespace {

QString& storedProgramFolder()
{
    static QString folder;
    return folder;
}

QString canonicalFolder(const QString& dir)
{
    // canonicalFilePath is empty for a path that does not exist, so the given path is used
    // instead.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return withSeparator(canonical.isEmpty() ? dir : canonical);
}

bool onNetworkFileSystem(const QString& dir)
{
    static const QSet<QByteArray> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph",
                                             "glusterfs", "fuse.glusterfs", "fuse.sshfs", "lustre"};
    // Any type not in the set, an empty one included, counts as local.
    return network.contains(QStorageInfo(dir).fileSystemType());
}

} // namespace

QString withSeparator(const QString& dir)
{
    QString d = QDir::cleanPath(QDir(dir).absolutePath());
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

void setProgramFolder(const QString& dir)
{
    storedProgramFolder() = withSeparator(dir);
}

QString programFolder()
{
    QString& f = storedProgramFolder();
    // Empty means not yet resolved; once filled, the environment is never consulted again.
    if (f.isEmpty()) {
        const QString fromEnv = qEnvironmentVariable("KESTO_HOME");
        if (!fromEnv.isEmpty())
            f = withSeparator(fromEnv);
        else if (QCoreApplication::instance())
            f = withSeparator(Installation::defaultProgramFolder(QCoreApplication::applicationDirPath()));
        else
            f = withSeparator(QDir::currentPath());
    }
    return f;
}

QString programIniPath()
{
    return programFolder() + QLatin1String(IniName);
}

ConfigFile programIni()
{
    return ConfigFile(programIniPath());
}

QString netPath()
{
    const QString stored = programIni().readString(QStringLiteral("Form"), QStringLiteral("NetPath"));
    // A blank or whitespace-only NetPath falls back to the program file in the program folder.
    if (stored.trimmed().isEmpty())
        return programFolder() + QLatin1String(ProgramFileName);
    const QFileInfo info(stored);
    // A relative value is joined to the program folder, so "data/x" becomes the program folder
    // plus "data/x", cleaned.
    if (info.isRelative())
        return QDir::cleanPath(programFolder() + stored);
    return stored;
}

QString dataFolderOf(const QString& path)
{
    return withSeparator(QFileInfo(path).absolutePath());
}

QString dataFolder()
{
    return dataFolderOf(netPath());
}

QString dataIniPath()
{
    return dataFolder() + QLatin1String(IniName);
}

ConfigFile dataIni()
{
    return ConfigFile(dataIniPath());
}

bool isSharedFolder(const QString& dir)
{
    // A folder counts as shared when it resolves to somewhere other than the program folder or
    // lies on a network file system.
    return canonicalFolder(dir) != canonicalFolder(programFolder()) || onNetworkFileSystem(dir);
}

} // namespace kesto::Folders
