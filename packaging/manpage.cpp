// Writes the manual page kesto.1 from the table `kesto --help` prints, with the paths of
// an installation under PREFIX.
//   kesto_manpage PREFIX BINDIR LIBDIR HELPDIR VERSION OUTPUT

#include "runtime/shell/CommandLineHelp.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7) {
        std::fputs("usage: kesto_manpage PREFIX BINDIR LIBDIR HELPDIR VERSION OUTPUT\n", stderr);
        return 2;
    }
    const QString prefix = a[1] + QLatin1Char('/');
    kesto::CommandLineHelp::Places places;
    places.program = prefix + a[2] + QStringLiteral("/kesto");
    places.libraries = prefix + a[3];
    places.help = prefix + a[4];
    places.programFolder = QStringLiteral("~/.local/share/kesto");
    places.programFolderNote = QStringLiteral("the user's data folder; a program that lies in one folder with its "
                                              "libraries uses that folder when it may write there");
    QSaveFile out(a[6]);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(kesto::CommandLineHelp::manPage(places, a[5]).toUtf8());
    return out.commit() ? 0 : 1;
}
