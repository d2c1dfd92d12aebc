#pragma once

#include <QString>

namespace kesto {

// Where the program's own files lie, in one of two layouts:
// - one folder holding the program, its libraries and help/ (the build tree, or a folder
//   copied by hand);
// - installed under a prefix: bin/kesto, its libraries in lib/kesto/, the help pages in
//   share/kesto/help/.
// Found from the folder the core library was loaded from, so the program, the three
// libraries it loads and the tests all agree.
namespace Installation {

// The folder of the program's libraries: devra, kestof, kestop and the tool plug-ins.
QString libraryFolder();
// The program `kesto` itself.
QString programFile();
QString helpFolder();
// True for the prefix layout.
bool isInstalled();

// The user's own folder for the program's data: $XDG_DATA_HOME/kesto, else
// ~/.local/share/kesto.
QString userDataFolder();
// The program folder when neither --home nor KESTO_HOME names one: the program's own
// folder when the program lies in one folder with its libraries and may write there,
// else the user's data folder.
QString defaultProgramFolder(const QString& programDir);

} // namespace Installation
} // namespace kesto
