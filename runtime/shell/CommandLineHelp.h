#pragma once

#include <QList>
#include <QString>

namespace kesto::CommandLineHelp {

// One line of the help: an action's synopsis, an option, a variable or a file, and what
// it does as one paragraph (or several, split at '\n'); the renderers wrap it.
struct Entry {
    QString term;
    QString text;
};

struct Section {
    QString title;    // as `--help` prints it
    QString manTitle; // the manual page's section heading
    QList<Entry> entries;
    QString text;     // paragraphs after the entries, split at '\n'
    bool hanging = false;  // each text on the lines below its term, not beside it
    bool synopsis = false; // the actions: their terms are also the manual's SYNOPSIS
};

// Where the program's files lie: as this program finds them for `--help`, as a package
// installs them for the manual page.
struct Places {
    QString program;
    QString libraries;
    QString help;
    QString programFolder; // the program folder without --home and KESTO_HOME
    QString programFolderNote; // why that folder
    static Places current();
};

// The one table both renderers read.
QList<Section> sections(const Places& places);

// The text `kesto --help` prints, wrapped to 79 columns.
QString text(const Places& places);
// The same table as a manual page (man(7) macros).
QString manPage(const Places& places, const QString& version);

} // namespace kesto::CommandLineHelp
