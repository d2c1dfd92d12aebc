#include "core/config/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kesto::Folders {
namespace {

QString& storedProgramFolder()
{
    static QString folder;
    return folder;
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
    if (f.isEmpty()) {
        const QString fromEnv = qEnvironmentVariable("KESTO_HOME");
        if (!fromEnv.isEmpty())
            f = withSeparator(fromEnv);
        else if (QCoreApplication::instance())
            f = withSeparator(QCoreApplication::applicationDirPath());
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
    if (stored.trimmed().isEmpty())
        return programFolder() + QLatin1String(ProgramFileName);
    const QFileInfo info(stored);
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

} // namespace kesto::Folders
