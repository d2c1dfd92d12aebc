#pragma once

#include "core/config/ConfigFile.h"

#include <QString>

namespace kesto {

// Where the two `sys.ini` files and the system database lie. The program folder is
// chosen once at start (--home, KESTO_HOME, else Installation::defaultProgramFolder); the
// data folder is the folder part of `[Form] NetPath` of the program-folder file, read
// afresh each time. Both folder names end with '/'.
namespace Folders {

inline constexpr const char* IniName = "sys.ini";
inline constexpr const char* ProgramFileName = "kesto";

void setProgramFolder(const QString& dir);
QString programFolder();
QString programIniPath();
ConfigFile programIni();

// The stored NetPath, or the program's own path when missing or empty. A relative
// value is taken relative to the program folder.
QString netPath();
QString dataFolderOf(const QString& netPath);
QString dataFolder();
QString dataIniPath();
ConfigFile dataIni();

QString withSeparator(const QString& dir);

// True when other machines may use the folder too: it is not the program folder (NetPath
// points elsewhere, as "连接网络数据库" sets it), or it lies on a network file system.
bool isSharedFolder(const QString& dir);

} // namespace Folders
} // namespace kesto
