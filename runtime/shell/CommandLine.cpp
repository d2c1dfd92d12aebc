/*
 * Turns the program's arguments into one CommandLine. parseActions reads each option and its value
 * into the struct's fields and into local flags. It then checks the combinations in a fixed order,
 * picks the action, and returns an Error with a message at the first problem. parse adds one more
 * rule: exactly the actions needsUser names take --user. The help text itself comes from
 * CommandLineHelp.
 */
#include "runtime/shell/CommandLine.h"

#include "runtime/shell/CommandLineHelp.h"

namespace kesto {
namespace {

// An Error result whose other fields stay at their defaults; every rejected command line is built
// here.
CommandLine failure(const QString& message)
{
    CommandLine c;
    c.action = CommandLine::Action::Error;
    c.error = message;
    return c;
}

CommandLine parseActions(const QStringList& args);

// Names the option that chose an action, for use in messages. Run, Init, Demo, Help, ResetPassword
// and Error give an empty string, but parse calls this only for actions needsUser accepts, and
// each of those has an option.
QString optionOf(CommandLine::Action a)
{
    switch (a) {
    case CommandLine::Action::Export: return QStringLiteral("--export");
    case CommandLine::Action::Import: return QStringLiteral("--import");
    case CommandLine::Action::Report: return QStringLiteral("--report");
    case CommandLine::Action::Backup: return QStringLiteral("--backup");
    case CommandLine::Action::Restore: return QStringLiteral("--restore");
    case CommandLine::Action::Devra: return QStringLiteral("--devra");
    case CommandLine::Action::ServerRoles: return QStringLiteral("--server-roles");
    default: return {};
    }
}

} // namespace

CommandLine CommandLine::parse(const QStringList& args)
{
    CommandLine c = parseActions(args);
    // Help and Error are answered as they stand, whatever --user says.
    if (c.action == Action::Error || c.action == Action::Help)
        return c;
    // Example: --backup --home /srv/k parses to Backup with an empty logonUser, so it fails with
    // "--backup needs --user NAME ...".
    if (c.needsUser() && c.logonUser.isEmpty())
        return failure(QStringLiteral("%1 needs --user NAME (the password is read from standard input)")
                           .arg(optionOf(c.action)));
    // The other direction: --user with Run, Init, Demo or ResetPassword is refused, not ignored.
    if (!c.needsUser() && !c.logonUser.isEmpty())
        return failure(QStringLiteral("--user is only used with --export, --import, --report, --backup, --restore, --devra and --server-roles"));
    return c;
}

namespace {

// Reads every argument first, stopping only on a malformed, unknown or repeated option, and then
// decides the action from the flags. The help flag is checked only after the loop, so --help next
// to an unknown option still reports that option.
CommandLine parseActions(const QStringList& args)
{
    using Action = CommandLine::Action;
    CommandLine c;
    // One flag per option seen. The checks after the loop read only these flags, because several
    // string fields are shared between options.
    bool help = false, devra = false, init = false, demo = false, haveHome = false, haveAdmin = false,
         reset = false, haveReport = false, havePdf = false, haveExport = false, haveFormat = false,
         backup = false, haveTo = false, restore = false, haveImport = false, haveTable = false, haveUser = false,
         haveSheet = false, haveEncoding = false, serverRoles = false;

    for (int i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString value;
        bool inlineValue = false;
        // Only long options take an inline value: --home=DIR is split at its first '=', so the
        // value may itself contain '='. A short form such as -h=x stays one word and is reported
        // as unknown.
        if (option.startsWith(QLatin1String("--"))) {
            const qsizetype eq = option.indexOf(QLatin1Char('='));
            if (eq > 0) {
                value = option.mid(eq + 1);
                option = option.left(eq);
                inlineValue = true;
            }
        }

        // Each of these needs a non-empty value; --help, -h, --devra, --server-roles and --backup
        // take none.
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
                // A value taken from the next argument may not start with "--", so in --home
                // --user x the error is on --home, not a folder named --user. A value that begins
                // with "--" can only be given inline.
                if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                    return failure(QStringLiteral("%1 needs a value").arg(option));
                value = args[++i];
            }
            if (value.isEmpty())
                return failure(QStringLiteral("%1 needs a value").arg(option));
        } else if (inlineValue) {
            return failure(QStringLiteral("%1 takes no value").arg(option));
        }

        // Marks the option as seen and returns whether it was new, so each value option may appear
        // once. --help, --devra and --server-roles have no such check and may repeat.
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
        } else if (option == QLatin1String("--server-roles")) {
            serverRoles = true;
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
            // The four format options share one flag, so giving two of them, even the same one
            // twice, is an error.
            if (!once(haveFormat))
                return failure(QStringLiteral("give one of --xlsx, --docx, --csv, --csv-raw"));
            c.exactCsv = option == QLatin1String("--csv-raw");
            // --csv-raw still writes CSV and differs only by exactCsv; the other options drop
            // their dashes, e.g. --xlsx gives "xlsx".
            c.exportFormat = c.exactCsv ? QStringLiteral("csv") : option.mid(2);
            // file is also set by --to and --restore. The checks after the loop never let two of
            // these three through together.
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
            // table is shared with --export; --export together with --table is refused after the
            // loop.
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

    // Help overrides every combination rule and returns a fresh CommandLine, so any values read
    // next to it are dropped.
    if (help) {
        CommandLine h;
        h.action = Action::Help;
        return h;
    }
    if (init && demo)
        return failure(QStringLiteral("--init and --demo cannot be combined"));
    // --server-roles admits only --home and --user (and --help, handled above); parse then
    // requires the --user.
    if (serverRoles) {
        if (init || demo || devra || reset || haveReport || havePdf || haveExport || haveFormat || backup || haveTo
            || restore || haveImport || haveTable || haveSheet || haveEncoding || haveAdmin)
            return failure(QStringLiteral("--server-roles goes alone (with --user and --home)"));
        c.action = Action::ServerRoles;
        return c;
    }
    // A format option without --export, or --export without one, is refused before any action is
    // chosen.
    if (haveExport != haveFormat)
        return failure(haveExport ? QStringLiteral("--export needs --xlsx, --docx, --csv or --csv-raw FILE")
                                  : QStringLiteral("--xlsx, --docx, --csv and --csv-raw are only used with --export"));
    if (haveTo && !backup)
        return failure(QStringLiteral("--to is only used with --backup"));
    // Export, backup and restore each exclude one another and the options of the other actions.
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
    // --import F and --table T come as a pair, never one alone.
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
    // For --init and --demo the given folder is the system's home, so --home is refused and
    // --admin is required. Example: --init /srv/k --admin root gives Init with folder /srv/k and
    // admin root.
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
    // ResetPassword and Devra cannot both be set here, since that pair is refused above. Run is
    // the action when no action option was given.
    c.action = reset ? Action::ResetPassword : devra ? Action::Devra : Action::Run;
    return c;
}

} // namespace

QString CommandLine::usage()
{
    return CommandLineHelp::text(CommandLineHelp::Places::current());
}

bool CommandLine::runsWithoutWindow() const
{
    // Only the logon window and the standalone development platform need a display; Help and Error
    // count as windowless too.
    return action != Action::Run && action != Action::Devra;
}

bool CommandLine::needsUser() const
{
    // The seven actions that read or change data; parse demands --user for exactly these and
    // refuses it for all the rest.
    return action == Action::Export || action == Action::Import || action == Action::Report
        || action == Action::Backup || action == Action::Restore || action == Action::Devra
        || action == Action::ServerRoles;
}

} // namespace kesto
