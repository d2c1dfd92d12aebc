#include "runtime/shell/CommandLine.h"

namespace kesto {
namespace {

CommandLine failure(const QString& message)
{
    CommandLine c;
    c.action = CommandLine::Action::Error;
    c.error = message;
    return c;
}

CommandLine parseActions(const QStringList& args);

QString optionOf(CommandLine::Action a)
{
    switch (a) {
    case CommandLine::Action::Export: return QStringLiteral("--export");
    case CommandLine::Action::Import: return QStringLiteral("--import");
    case CommandLine::Action::Report: return QStringLiteral("--report");
    case CommandLine::Action::Backup: return QStringLiteral("--backup");
    case CommandLine::Action::Restore: return QStringLiteral("--restore");
    case CommandLine::Action::Devra: return QStringLiteral("--devra");
    default: return {};
    }
}

} // namespace

CommandLine CommandLine::parse(const QStringList& args)
{
    CommandLine c = parseActions(args);
    if (c.action == Action::Error || c.action == Action::Help)
        return c;
    if (c.needsUser() && c.logonUser.isEmpty())
        return failure(QStringLiteral("%1 needs --user NAME (the password is read from standard input)")
                           .arg(optionOf(c.action)));
    if (!c.needsUser() && !c.logonUser.isEmpty())
        return failure(QStringLiteral("--user is only used with --export, --import, --report, --backup, --restore and --devra"));
    return c;
}

namespace {

CommandLine parseActions(const QStringList& args)
{
    using Action = CommandLine::Action;
    CommandLine c;
    bool help = false, devra = false, init = false, demo = false, haveHome = false, haveAdmin = false,
         reset = false, haveReport = false, havePdf = false, haveExport = false, haveFormat = false,
         backup = false, haveTo = false, restore = false, haveImport = false, haveTable = false, haveUser = false,
         haveSheet = false, haveEncoding = false;

    for (int i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString value;
        bool inlineValue = false;
        if (option.startsWith(QLatin1String("--"))) {
            const qsizetype eq = option.indexOf(QLatin1Char('='));
            if (eq > 0) {
                value = option.mid(eq + 1);
                option = option.left(eq);
                inlineValue = true;
            }
        }

        const bool takesValue = option == QLatin1String("--home") || option == QLatin1String("--init")
            || option == QLatin1String("--demo") || option == QLatin1String("--admin")
            || option == QLatin1String("--reset-password") || option == QLatin1String("--report")
            || option == QLatin1String("--pdf") || option == QLatin1String("--export")
            || option == QLatin1String("--xlsx") || option == QLatin1String("--docx")
            || option == QLatin1String("--csv") || option == QLatin1String("--csv-raw") || option == QLatin1String("--to")
            || option == QLatin1String("--restore") || option == QLatin1String("--import")
            || option == QLatin1String("--table") || option == QLatin1String("--user")
            || option == QLatin1String("--sheet") || option == QLatin1String("--encoding");
        if (takesValue) {
            if (!inlineValue) {
                if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                    return failure(QStringLiteral("%1 needs a value").arg(option));
                value = args[++i];
            }
            if (value.isEmpty())
                return failure(QStringLiteral("%1 needs a value").arg(option));
        } else if (inlineValue) {
            return failure(QStringLiteral("%1 takes no value").arg(option));
        }

        auto once = [&](bool& seen) {
            if (seen)
                return false;
            seen = true;
            return true;
        };
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            help = true;
        } else if (option == QLatin1String("--devra")) {
            devra = true;
        } else if (option == QLatin1String("--home")) {
            if (!once(haveHome))
                return failure(QStringLiteral("--home given twice"));
            c.home = value;
        } else if (option == QLatin1String("--init")) {
            if (!once(init))
                return failure(QStringLiteral("--init given twice"));
            c.folder = value;
        } else if (option == QLatin1String("--demo")) {
            if (!once(demo))
                return failure(QStringLiteral("--demo given twice"));
            c.folder = value;
        } else if (option == QLatin1String("--reset-password")) {
            if (!once(reset))
                return failure(QStringLiteral("--reset-password given twice"));
            c.user = value;
        } else if (option == QLatin1String("--report")) {
            if (!once(haveReport))
                return failure(QStringLiteral("--report given twice"));
            c.report = value;
        } else if (option == QLatin1String("--pdf")) {
            if (!once(havePdf))
                return failure(QStringLiteral("--pdf given twice"));
            c.pdf = value;
        } else if (option == QLatin1String("--export")) {
            if (!once(haveExport))
                return failure(QStringLiteral("--export given twice"));
            c.table = value;
        } else if (option == QLatin1String("--xlsx") || option == QLatin1String("--docx")
                   || option == QLatin1String("--csv") || option == QLatin1String("--csv-raw")) {
            if (!once(haveFormat))
                return failure(QStringLiteral("give one of --xlsx, --docx, --csv, --csv-raw"));
            c.exactCsv = option == QLatin1String("--csv-raw");
            c.exportFormat = c.exactCsv ? QStringLiteral("csv") : option.mid(2);
            c.file = value;
        } else if (option == QLatin1String("--backup")) {
            if (!once(backup))
                return failure(QStringLiteral("--backup given twice"));
        } else if (option == QLatin1String("--to")) {
            if (!once(haveTo))
                return failure(QStringLiteral("--to given twice"));
            c.file = value;
        } else if (option == QLatin1String("--restore")) {
            if (!once(restore))
                return failure(QStringLiteral("--restore given twice"));
            c.file = value;
        } else if (option == QLatin1String("--import")) {
            if (!once(haveImport))
                return failure(QStringLiteral("--import given twice"));
            c.importFile = value;
        } else if (option == QLatin1String("--table")) {
            if (!once(haveTable))
                return failure(QStringLiteral("--table given twice"));
            c.table = value;
        } else if (option == QLatin1String("--sheet")) {
            if (!once(haveSheet))
                return failure(QStringLiteral("--sheet given twice"));
            c.sheet = value;
        } else if (option == QLatin1String("--encoding")) {
            if (!once(haveEncoding))
                return failure(QStringLiteral("--encoding given twice"));
            c.encoding = value;
        } else if (option == QLatin1String("--user")) {
            if (!once(haveUser))
                return failure(QStringLiteral("--user given twice"));
            c.logonUser = value;
        } else if (option == QLatin1String("--admin")) {
            if (!once(haveAdmin))
                return failure(QStringLiteral("--admin given twice"));
            c.admin = value;
        } else if (option.startsWith(QLatin1Char('-'))) {
            return failure(QStringLiteral("unknown option %1").arg(option));
        } else {
            return failure(QStringLiteral("unexpected argument %1").arg(option));
        }
    }

    if (help) {
        CommandLine h;
        h.action = Action::Help;
        return h;
    }
    if (init && demo)
        return failure(QStringLiteral("--init and --demo cannot be combined"));
    if (haveExport != haveFormat)
        return failure(haveExport ? QStringLiteral("--export needs --xlsx, --docx, --csv or --csv-raw FILE")
                                  : QStringLiteral("--xlsx, --docx, --csv and --csv-raw are only used with --export"));
    if (haveTo && !backup)
        return failure(QStringLiteral("--to is only used with --backup"));
    if (int(haveExport) + int(backup) + int(restore) > 0) {
        if (int(haveExport) + int(backup) + int(restore) > 1 || init || demo || devra || reset || haveReport
            || haveAdmin || haveImport || haveTable || haveSheet || haveEncoding)
            return failure(QStringLiteral("--export, --backup and --restore each go alone (with --home)"));
        c.action = haveExport ? Action::Export : backup ? Action::Backup : Action::Restore;
        return c;
    }
    if ((init || demo) && devra)
        return failure(QStringLiteral("--devra cannot be combined with --init or --demo"));
    if (reset && (init || demo || devra))
        return failure(QStringLiteral("--reset-password cannot be combined with --init, --demo or --devra"));
    if (haveSheet && !haveImport)
        return failure(QStringLiteral("--sheet is only used with --import"));
    if (haveImport != haveTable)
        return failure(haveImport ? QStringLiteral("--import needs --table T") : QStringLiteral("--table is only used with --import"));
    if (haveEncoding && !haveImport)
        return failure(QStringLiteral("--encoding is only used with --import"));
    if (haveImport && (haveReport || reset || init || demo || devra || haveAdmin))
        return failure(QStringLiteral("--import cannot be combined with other actions"));
    if (haveImport) {
        c.action = Action::Import;
        return c;
    }
    if (haveReport != havePdf)
        return failure(haveReport ? QStringLiteral("--report needs --pdf FILE") : QStringLiteral("--pdf is only used with --report"));
    if (haveReport && (reset || init || demo || devra))
        return failure(QStringLiteral("--report cannot be combined with --init, --demo, --devra or --reset-password"));
    if (haveReport) {
        if (haveAdmin)
            return failure(QStringLiteral("--admin is only used with --init or --demo"));
        c.action = Action::Report;
        return c;
    }
    if (init || demo) {
        if (haveHome)
            return failure(QStringLiteral("--home cannot be combined with --init or --demo (the folder given is the home)"));
        if (!haveAdmin)
            return failure(QStringLiteral("%1 needs --admin NAME").arg(init ? QStringLiteral("--init") : QStringLiteral("--demo")));
        c.action = init ? Action::Init : Action::Demo;
        return c;
    }
    if (haveAdmin)
        return failure(QStringLiteral("--admin is only used with --init or --demo"));
    c.action = reset ? Action::ResetPassword : devra ? Action::Devra : Action::Run;
    return c;
}

} // namespace

QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage:\n"
        "  kesto [--home DIR]\n"
        "      Start the program: the logon window, then the main window.\n"
        "  kesto --init DIR --admin NAME\n"
        "      Make a new, empty system in DIR (sys.ini and the system database) with\n"
        "      NAME as its first administrator.\n"
        "  kesto --demo DIR --admin NAME\n"
        "      Make a system with sample tables in DIR, with NAME as its administrator\n"
        "      and the user clerk, who may only query the system 人事管理. The clerk's\n"
        "      password is the second line of standard input (on a terminal it is asked\n"
        "      for after the administrator's); without one the clerk cannot log on until\n"
        "      it is set with --reset-password clerk.\n"
        "  kesto --devra --user NAME [--home DIR]\n"
        "      The development platform on its own, for an administrator.\n"
        "  kesto --reset-password NAME [--home DIR]\n"
        "      Store a new password for the user NAME (spelt as in the users table), for\n"
        "      an administrator who lost theirs. It asks for no logon: it is the way back\n"
        "      for whoever can write the data folder.\n"
        "  kesto --report NAME --pdf FILE --user NAME [--home DIR]\n"
        "      Render the report NAME (a report registered for a table, or a .prn\n"
        "      file) over all rows of its table in the table's default order and\n"
        "      write it as one PDF file; no display is needed.\n"
        "  kesto --export T --xlsx|--docx|--csv|--csv-raw FILE --user NAME [--home DIR]\n"
        "      Write every row of the table T, in its default order, into FILE as a\n"
        "      workbook, a document (a table) or UTF-8 CSV. --csv is meant for\n"
        "      spreadsheets: text starting with = + - @ (or a tab or carriage return)\n"
        "      gets a leading ' so that it is not run as a formula; --csv-raw writes\n"
        "      the text exactly, for other programs.\n"
        "  kesto --backup [--to FILE] --user NAME [--home DIR]\n"
        "      Copy the system database (a consistent copy while it is in use) and the\n"
        "      sys.ini files into the folder Backup of the program folder, or the\n"
        "      database into FILE (x.db) and the sys.ini files beside it, named after\n"
        "      it (x.sys.ini, x.data.sys.ini). SQLite systems only: a database server\n"
        "      is backed up with the server's own tools.\n"
        "  kesto --restore FILE --user NAME [--home DIR]\n"
        "      Replace the system database by the backup FILE and the sys.ini files by\n"
        "      those beside it (x.sys.ini, else sys.ini). Only a sound database of this\n"
        "      system is taken, and only while no one uses the system; all files are\n"
        "      replaced or none. The replaced database is kept beside the live one as\n"
        "      SysDB.db.before-restore-<time> until the next restore.\n"
        "  kesto --import FILE --table T --user NAME [--sheet NAME] [--encoding NAME]\n"
        "        [--home DIR]\n"
        "      Append the rows of FILE to the table T: a .csv file with a header row,\n"
        "      a workbook (.xlsx, .xls: the sheet named by --sheet, else the sheet the\n"
        "      workbook shows when opened; its first row names the columns) or a table\n"
        "      file (.dbf, Paradox .db, Access .mdb: its table named T, or its only\n"
        "      table). Columns go into the fields of the same name (or display name),\n"
        "      letter case aside; the table's rules apply. All rows or none: a value\n"
        "      that does not fit stops the import with its row, column and value, and\n"
        "      nothing is written.\n"
        "      The text of a .csv file is read as UTF-8 when it is valid UTF-8, else as\n"
        "      GB18030; a .dbf file's by its .cpg file or code-page byte. --encoding\n"
        "      NAME (UTF-8, GB18030, GBK, BIG5, CP1252, 866, ...) reads it in NAME\n"
        "      instead, keeping bytes that NAME cannot read as \\xHH.\n"
        "  kesto --help\n"
        "      This text.\n"
        "\n"
        "Options:\n"
        "  --home DIR    The program folder, holding sys.ini. Without it the folder named\n"
        "                by the environment variable KESTO_HOME is used, else the folder\n"
        "                of the program itself.\n"
        "  --admin NAME  The administrator's user name for --init and --demo.\n"
        "  --user NAME   Who runs --export, --import, --report, --backup, --restore or\n"
        "                --devra. The user logs on as in the logon window and needs the\n"
        "                rights the windows ask for the same work: --export the query\n"
        "                and export rights, --import the entry and import rights,\n"
        "                --report the query and print rights, each on tables of the\n"
        "                systems granted to the user; --backup, --restore and --devra\n"
        "                the administrator's right.\n"
        "\n"
        "Passwords are never given on the command line. When standard input is not a\n"
        "terminal its first line is the password; otherwise it is asked for without\n"
        "echo (twice when a new password is set).\n"
        "\n"
        "An embedded (SQLite) system lives in its data folder: the program keeps each\n"
        "user to their rights, but anyone who can write the data folder can change\n"
        "everything in it (the database, sys.ini, the users and their rights). Give\n"
        "write access to that folder only to those who administer the system.\n"
        "\n"
        "Environment:\n"
        "  KESTO_HOME        The program folder when --home is not given.\n"
        "  KESTO_SCREENSHOT  A PNG file name: save a picture of the logon window there\n"
        "                    and end (for looking at the program without a person).\n"
        "\n"
        "Exit status: 0 on success, 1 when the work failed (the database could not be\n"
        "opened, a wrong user name or password, a missing right, no such user, report or\n"
        "table, a file not saved, a file that cannot be imported), 2 for a bad command\n"
        "line (an action without --user among them).\n"
        "The display is chosen as for any Qt program, e.g. QT_QPA_PLATFORM=offscreen;\n"
        "--init, --demo, --reset-password, --report, --export, --backup, --restore,\n"
        "--import and --help need none.\n");
}

bool CommandLine::runsWithoutWindow() const
{
    return action != Action::Run && action != Action::Devra;
}

bool CommandLine::needsUser() const
{
    return action == Action::Export || action == Action::Import || action == Action::Report
        || action == Action::Backup || action == Action::Restore || action == Action::Devra;
}

} // namespace kesto
