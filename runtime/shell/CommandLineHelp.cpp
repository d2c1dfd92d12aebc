/*
 * Builds the program's help from one list of sections. Each section has a title, a man-page title,
 * entries pairing a term with its text, and an optional closing text. text lays the sections out
 * for a terminal, counting Chinese characters as two columns and wrapping at 79. manPage writes
 * the same sections as man(7) source with the markup characters escaped. Places::current supplies
 * the installed paths that the Files section lists.
 */
#include "runtime/shell/CommandLineHelp.h"

#include "core/SourceText.h"
#include "core/config/Installation.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace kesto::CommandLineHelp {
namespace {

// The width that filled lines stay within, and the indent of an entry's text when it goes on the
// line below its term.
constexpr int Width = 79;
constexpr int ActionIndent = 6;
// Terms longer than this get their text on the next line.
constexpr int MaxTermColumn = 24;

// Columns on a terminal: Chinese characters take two.
int columns(const QString& text)
{
    int n = 0;
    // Han characters, the CJK symbols and punctuation block U+3000–U+303F and the fullwidth forms
    // U+FF00–U+FF60 count as two columns. Example: "人事 ab" is 2+2+1+1+1 = 7.
    for (const QChar c : text)
        n += c.script() == QChar::Script_Han || (c.unicode() >= 0x3000 && c.unicode() <= 0x303f)
                 || (c.unicode() >= 0xff00 && c.unicode() <= 0xff60) ? 2 : 1;
    return n;
}

// `text` filled into lines of `Width` columns; the first line starts at `first` (the
// caller has written that much), the others are indented by `indent`.
QString fill(const QString& text, int first, int indent)
{
    QString out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    // Each '\n' in the text starts a new paragraph on a new line at the indent; only the first
    // paragraph starts at `first`.
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        int col = p == 0 ? first : indent;
        if (p > 0)
            out += QString(indent, QLatin1Char(' '));
        bool lineStart = true;
        // Empty words are skipped, so runs of spaces collapse to one.
        for (const QString& word : paragraphs[p].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int w = columns(word);
            // Wraps only between words: the first word on a line is written even when it is wider
            // than Width, so no word is ever split. Example: at col 70, a 9-column word needs
            // 70+1+9 = 80 > 79, so it starts the next line at the indent.
            if (!lineStart && col + 1 + w > Width) {
                out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
                col = indent;
                lineStart = true;
            }
            if (!lineStart) {
                out += QLatin1Char(' ');
                ++col;
            }
            out += word;
            col += w;
            lineStart = false;
        }
        // Every paragraph ends in a newline, so empty text yields a single newline and callers add
        // none of their own.
        out += QLatin1Char('\n');
    }
    return out;
}

// man(7) text: a backslash, a minus sign or a line starting with a control character
// would otherwise be read as markup.
QString roff(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // A backslash becomes the \e escape and every '-' becomes \-, the roff minus sign, so
        // option names keep their plain dashes.
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            out += QStringLiteral("\\-");
        else
            out += c;
    }
    // A leading '.' or '\'' would make the line a request, and the zero-width \& keeps it text.
    // Only the start of the whole string is checked, so multi-line text must be escaped one line
    // at a time.
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

// Paragraphs of an entry stay indented under its term (.IP); those of a section do not.
QString roffParagraphs(const QString& text, const QString& separator)
{
    QStringList lines;
    // Each paragraph is escaped on its own so that each gets its own line-start check; "a\nb" with
    // ".IP" becomes "a\n.IP\nb\n".
    for (const QString& p : text.split(QLatin1Char('\n')))
        lines << roff(p);
    return lines.join(QLatin1Char('\n') + separator + QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

Places Places::current()
{
    Places p;
    // The program folder is the default derived from the folder of the program file itself.
    p.program = Installation::programFile();
    p.libraries = Installation::libraryFolder();
    p.help = Installation::helpFolder();
    p.programFolder = Installation::defaultProgramFolder(QFileInfo(p.program).absolutePath());
    // The note says which of the two defaults applies by comparing that folder with the user's
    // data folder.
    p.programFolderNote = p.programFolder == Installation::userDataFolder()
        ? s("the user's data folder, since the program's own folder cannot hold it")
        : s("the program's own folder");
    return p;
}

// Both text and manPage call this, so a change to an entry shows in the terminal help and the man
// page alike.
QList<Section> sections(const Places& places)
{
    QList<Section> all;
    // text reads the two trailing flags for the hanging layout and manPage reads them for the
    // SYNOPSIS listing; Usage sets both.
    Section usage{s("Usage"), s("ACTIONS"), {}, {}, true, true};
    usage.entries = {
        {s("kesto [--home DIR]"), s("Start the program: the logon window, then the main window.")},
        {s("kesto --init DIR --admin NAME"),
         s("Make a new, empty system in DIR (sys.ini and the system database) with NAME as its first "
           "administrator.")},
        {s("kesto --demo DIR --admin NAME"),
         s("Make a system with sample tables, a custom screen and a designed report in DIR, with NAME as its "
           "administrator and the user clerk, who may only query the system 人事管理. The clerk's password is the "
           "second line of standard input (on a terminal it is asked for after the administrator's); without one "
           "the clerk cannot log on until it is set with --reset-password clerk.")},
        {s("kesto --devra --user NAME [--home DIR]"), s("The development platform on its own, for an administrator.")},
        {s("kesto --reset-password NAME [--home DIR]"),
         s("Store a new password for the user NAME (spelt as in the users table), for an administrator who lost "
           "theirs. It asks for no logon: it is the way back for whoever can write the data folder. On a server "
           "whose users log on as their own roles it sets the role's password on the server, with the login "
           "sys.ini names (or the server's password file), which must be allowed to change roles.")},
        {s("kesto --report NAME --pdf FILE --user NAME [--home DIR]"),
         s("Render the report NAME (a report registered for a table, or a .prn file) over all rows of its table in "
           "the table's default order and write it as one PDF file; no display is needed.")},
        {s("kesto --export T --xlsx|--docx|--csv|--csv-raw FILE --user NAME [--home DIR]"),
         s("Write every row of the table T, in its default order, into FILE as a workbook, a document (a table) or "
           "UTF-8 CSV. --csv is meant for spreadsheets: text starting with = + - @ (or a tab or carriage return) "
           "gets a leading ' so that it is not run as a formula; --csv-raw writes the text exactly, for other "
           "programs.")},
        {s("kesto --backup [--to FILE] --user NAME [--home DIR]"),
         s("Copy the system database (a consistent copy while it is in use) and the sys.ini files into the folder "
           "Backup of the program folder, or the database into FILE (x.db) and the sys.ini files beside it, named "
           "after it (x.sys.ini, x.data.sys.ini). SQLite systems only: a database server is backed up with the "
           "server's own tools.")},
        {s("kesto --restore FILE --user NAME [--home DIR]"),
         s("Replace the system database by the backup FILE and the sys.ini files by those beside it (x.sys.ini, "
           "else sys.ini). Only a sound database of this system is taken, and only while no one uses the system; "
           "all files are replaced or none. The replaced database is kept beside the live one as "
           "SysDB.db.before-restore-<time> until the next restore.")},
        {s("kesto --import FILE --table T --user NAME [--sheet NAME] [--encoding NAME] [--home DIR]"),
         s("Append the rows of FILE to the table T: a .csv file with a header row, a workbook (.xlsx, .xls: the "
           "sheet named by --sheet, else the sheet the workbook shows when opened; its first row names the "
           "columns) or a table file (.dbf, Paradox .db, Access .mdb: its table named T, or its only table). "
           "Columns go into the fields of the same name (or display name), letter case aside; the table's rules "
           "apply. All rows or none: a value that does not fit stops the import with its row, column and value, "
           "and nothing is written. The text of a .csv file is read as UTF-8 when it is valid UTF-8, else as "
           "GB18030; a .dbf file's by its .cpg file or code-page byte. --encoding NAME (UTF-8, GB18030, GBK, "
           "BIG5, CP1252, 866, ...) reads it in NAME instead, keeping bytes that NAME cannot read as \\xHH.")},
        {s("kesto --server-roles --user NAME [--home DIR]"),
         s("For an administrator of a system on a PostgreSQL server whose users share one login: give every user "
           "a database role of their own (named after the database and the user), so that the server checks "
           "passwords and keeps each user, their own database sessions included, to their rights. Run it with "
           "the shared login in sys.ini; that login needs to own the tables and to make roles. The "
           "administrator's role gets the password typed; users whose passwords are stored only as hashes are "
           "listed and can log on once a password is set for them (users window or --reset-password). From "
           "then on the program logs each user on as their role, and sys.ini no longer keeps the shared "
           "password.")},
        {s("kesto --help"), s("This text.")},
    };
    all << usage;

    // Options, Passwords, Environment and Exit status set both flags false, so their text sits
    // beside the term when it fits and none of their terms appear in SYNOPSIS.
    all << Section{s("Options"), s("OPTIONS"),
                   {{s("--home DIR"),
                     s("The program folder, holding sys.ini. Without it the folder named by the environment variable "
                       "KESTO_HOME is used, else the default under Files below.")},
                    {s("--admin NAME"), s("The administrator's user name for --init and --demo.")},
                    {s("--user NAME"),
                     s("Who runs --export, --import, --report, --backup, --restore, --devra or --server-roles. The user logs on as "
                       "in the logon window and needs the rights the windows ask for the same work: --export the "
                       "query and export rights, --import the entry and import rights, --report the query and print "
                       "rights, each on tables of the systems granted to the user; --backup, --restore and --devra "
                       "the administrator's right (--server-roles too).")}},
                   {}, false, false};

    // A section with no entries, only closing text; each '\n' in it becomes a separate paragraph
    // in both outputs.
    all << Section{s("Passwords"), s("PASSWORDS"), {},
                   s("Passwords are never given on the command line. When standard input is not a terminal its "
                     "first line is the password; otherwise it is asked for without echo (twice when a new password "
                     "is set).\n"
                     "An embedded (SQLite) system lives in its data folder: the program keeps each user to their "
                     "rights, but anyone who can write the data folder can change everything in it (the database, "
                     "sys.ini, the users and their rights). Give write access to that folder only to those who "
                     "administer the system.\n"
                     "A system on a PostgreSQL server whose users log on as their own roles (see --server-roles) "
                     "is guarded by the server: each user's role reads only the tables of their systems (and "
                     "writes them with the entry right), never another user's row or any password. The server "
                     "compares passwords exactly; the program hands it the typed password in lower case, so a "
                     "user's own psql session takes the password in lower case."), false, false};

    all << Section{s("Environment"), s("ENVIRONMENT"),
                   {{s("KESTO_HOME"), s("The program folder when --home is not given.")},
                    {s("XDG_DATA_HOME"), s("Holds the user's data folder kesto (default ~/.local/share).")},
                    {s("KESTO_SCREENSHOT"),
                     s("A PNG file name: save a picture of the logon window there and end (for looking at the "
                       "program without a person).")},
                    {s("QT_QPA_PLATFORM"),
                     s("The display, as for any Qt program, e.g. offscreen. --init, --demo, --reset-password, "
                       "--report, --export, --backup, --restore, --import and --help need none.")}},
                   {}, false, false};

    // Its terms are paths from places, so their widths vary with the installation. A path longer
    // than MaxTermColumn puts its text on the next line.
    all << Section{s("Files"), s("FILES"),
                   {{places.programFolder,
                     s("The program folder when neither --home nor KESTO_HOME names one (") + places.programFolderNote
                         + s("): sys.ini, the system database SysDB.db, the form templates (.frm), the report "
                             "templates (.prn) and the folder Backup. A program folder's sys.ini may name another "
                             "data folder ([Form] NetPath).")},
                    {places.program, s("The program.")},
                    {places.libraries,
                     s("Its libraries: the development platform libdevra.so, the form designer libkestof.so, the "
                       "report designer libkestop.so, and the tool plug-ins named in [ToolMenu] of sys.ini, which "
                       "are loaded from this folder only.")},
                    {places.help, s("The help pages the 帮助 menu opens.")}},
                   {},
                   true, false};

    all << Section{s("Exit status"), s("EXIT STATUS"), {},
                   s("0 on success, 1 when the work failed (the database could not be opened, a wrong user name or "
                     "password, a missing right, no such user, report or table, a file not saved, a file that "
                     "cannot be imported), 2 for a bad command line (an action without --user among them)."),
                   false, false};
    return all;
}

QString text(const Places& places)
{
    QString out;
    // One blank line separates sections; each starts with its title and a colon.
    for (const Section& section : sections(places)) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += section.title + QStringLiteral(":\n");
        int column = 0;
        // The text column is the widest term plus 4 (two spaces before it, two after), capped at
        // MaxTermColumn. Example for Options: "--admin NAME" is 12 columns wide, so the column is
        // 16.
        for (const Entry& e : section.entries)
            column = std::max(column, int(columns(e.term)) + 4);
        column = std::min(column, MaxTermColumn);
        for (const Entry& e : section.entries) {
            out += QStringLiteral("  ") + e.term;
            const int termEnd = 2 + columns(e.term);
            const int indent = section.hanging ? ActionIndent : column;
            // The text goes on the next line when the section is hanging (at ActionIndent) or when
            // the term would leave fewer than two spaces before the column (at the column).
            // Otherwise the term is padded out to the column. Example: "--admin NAME" ends at 14,
            // and 14+2 = 16 is not past 16, so its text follows two spaces later on the same line.
            if (section.hanging || termEnd + 2 > column) {
                out += QLatin1Char('\n') + QString(indent, QLatin1Char(' '));
                out += fill(e.text, indent, indent);
            } else {
                out += QString(column - termEnd, QLatin1Char(' '));
                out += fill(e.text, column, column);
            }
        }
        // The closing text starts at column 0, after the entries.
        if (!section.text.isEmpty())
            out += fill(section.text, 0, 0);
    }
    return out;
}

QString manPage(const Places& places, const QString& version)
{
    const QList<Section> all = sections(places);
    // The coding line tells man(1) to read the Chinese text as UTF-8.
    QString out = QStringLiteral("'\\\" -*- coding: UTF-8 -*-\n");
    // The .TH date field is left empty, and the version is escaped like any other text, so a '-'
    // in it becomes \-.
    out += QStringLiteral(".TH KESTO 1 \"\" \"kesto %1\" \"User Commands\"\n").arg(roff(version));
    out += QStringLiteral(".SH NAME\nkesto \\- configurable desktop information\\-management system\n");
    out += QStringLiteral(".SH SYNOPSIS\n");
    // SYNOPSIS lists only the terms of sections with the synopsis flag, each as a bold line, with
    // .br keeping them on separate lines.
    for (const Section& section : all) {
        if (!section.synopsis)
            continue;
        for (const Entry& e : section.entries)
            out += QStringLiteral(".B ") + roff(e.term) + QStringLiteral("\n.br\n");
    }
    out += QStringLiteral(".SH DESCRIPTION\n")
        + roff(s("kesto runs information systems that a developer describes in data: tables with a field "
                 "dictionary, relations, calculated fields, automatic numbers, custom screens and banded reports. "
                 "Its windows show each system as a catalogue of tables with a grid and an entry page; the actions "
                 "below run the same work from scripts without a display."))
        + QLatin1Char('\n');
    for (const Section& section : all) {
        out += QStringLiteral(".SH ") + section.manTitle + QLatin1Char('\n');
        // .TP sets each term on its own bold line with the text indented below it; the text's
        // later paragraphs use .IP to keep that indent.
        for (const Entry& e : section.entries)
            out += QStringLiteral(".TP\n.B ") + roff(e.term) + QLatin1Char('\n')
                + roffParagraphs(e.text, QStringLiteral(".IP"));
        // .PP is needed only after entries, to leave the .TP indent; right after .SH the text
        // already starts a plain paragraph.
        if (!section.text.isEmpty())
            out += (section.entries.isEmpty() ? QString() : QStringLiteral(".PP\n"))
                + roffParagraphs(section.text, QStringLiteral(".PP"));
    }
    return out;
}

} // namespace kesto::CommandLineHelp
