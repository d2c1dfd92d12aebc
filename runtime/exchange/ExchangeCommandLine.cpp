/*
 * Runs the export, backup and restore actions of a command line without a window.
 * runExchangeCommand creates a console application, can point Folders at another program folder,
 * then dispatches on the action. Each action asks admitCommand for permission and a connection
 * first, and prints one "kesto: " line per result: success to standard output, failures to
 * standard error. An Error thrown inside an action becomes a printed message and 1, success is 0,
 * and an action this file does not handle returns 2.
 */
#include "runtime/exchange/ExchangeCommandLine.h"

#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/db/Database.h"
#include "core/exchange/SystemBackup.h"
#include "core/exchange/TableCopy.h"
#include "core/exchange/TableExport.h"
#include "core/setup/SystemSetup.h"
#include "runtime/shell/CommandLine.h"
#include "runtime/shell/CommandLogon.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace kesto {

namespace {

void printLine(FILE* to, const QString& text)
{
    // The text is converted with the locale's 8-bit encoding before fputs, one line per call.
    std::fputs((QStringLiteral("kesto: ") + text + QLatin1Char('\n')).toLocal8Bit().constData(), to);
}

int failed(const QStringList& messages)
{
    for (const QString& m : messages)
        printLine(stderr, m);
    return 1;
}

int exportTable(const CommandLine& cmd)
{
    // A null database means the command was not admitted; it returns 1 without printing anything
    // here.
    const std::unique_ptr<Database> db = admitCommand(cmd, CommandNeed::Export, {cmd.table});
    if (!db)
        return 1;
    // existingTable returns an empty string when no table matches cmd.table; otherwise its result,
    // not cmd.table, names the table from here on.
    const QString table = exchange::existingTable(*db, cmd.table);
    if (table.isEmpty())
        return failed({QStringLiteral("no table named %1").arg(cmd.table)});
    const QString path = QFileInfo(cmd.file).absoluteFilePath();
    // The suffix must equal the format, ignoring case: with format "xlsx", "out.XLSX" passes and
    // "out.csv" is refused before anything is written.
    if (QFileInfo(path).suffix().compare(cmd.exportFormat, Qt::CaseInsensitive) != 0)
        return failed({QStringLiteral("the file name must end in .%1").arg(cmd.exportFormat)});
    const exchange::ExportSource source = exchange::wholeTable(*db, Folders::dataIni(), table);
    exchange::ExportOptions options{false, exchange::DocumentForm::Table};
    options.exactCsv = cmd.exactCsv;
    // exportRows adds to cut for each text it shortened; for example, 3 long cells give a second
    // line reporting 3.
    qint64 cut = 0;
    const qint64 rows = exchange::exportRows(*db, source, path, options, &cut);
    printLine(stdout, QStringLiteral("%1 rows of %2 written to %3").arg(rows).arg(table, path));
    if (cut > 0)
        printLine(stdout, QStringLiteral("%1 texts longer than a workbook cell holds (32767 characters) were cut").arg(cut));
    return 0;
}

bool onServer()
{
    // Anything other than an Access system database counts as being on a server.
    return !ProgramSettings::read(Folders::programIni()).isAccessDB;
}

// Backup and restore copy or replace every user's data: an administrator's work. The
// connection is gone again before the files are touched.
bool administrator(const CommandLine& cmd)
{
    return admitCommand(cmd, CommandNeed::Administrator) != nullptr;
}

int backup(const CommandLine& cmd)
{
    if (!administrator(cmd))
        return 1;
    if (onServer())
        return failed({QStringLiteral("the system database is on a database server; back it up with the "
                                      "server's own tools (for PostgreSQL: pg_dump)")});
    // Without a file name the default folder and an empty database name are used; with "b/sys.mdb"
    // the folder becomes b's absolute path and the name "sys.mdb".
    QString folder = exchange::defaultBackupFolder();
    QString databaseName;
    if (!cmd.file.isEmpty()) {
        const QFileInfo target(cmd.file);
        folder = target.absolutePath();
        databaseName = target.fileName();
    }
    // backupTo returns one message per failure; all of them are printed and the result is 1.
    const QStringList failures = exchange::backupTo(exchange::backupItems(), folder, databaseName);
    if (!failures.isEmpty())
        return failed(failures);
    printLine(stdout, QStringLiteral("backup written to %1").arg(QFileInfo(folder).absoluteFilePath()));
    return 0;
}

int restore(const CommandLine& cmd)
{
    if (!administrator(cmd))
        return 1;
    if (onServer())
        return failed({QStringLiteral("the system database is on a database server; restore it with the "
                                      "server's own tools (for PostgreSQL: pg_restore or psql)")});
    const QFileInfo source(cmd.file);
    // A missing file or a folder given as the file stops here, before restoreFrom replaces
    // anything.
    if (!source.isFile())
        return failed({QStringLiteral("no backup file %1").arg(cmd.file)});
    const QStringList failures =
        exchange::restoreFrom(exchange::backupItems(), source.absolutePath(), source.absoluteFilePath());
    if (!failures.isEmpty())
        return failed(failures);
    printLine(stdout, QStringLiteral("restored from %1").arg(source.absoluteFilePath()));
    return 0;
}

} // namespace

int runExchangeCommand(const CommandLine& cmd, int argc, char** argv)
{
    // A console application object with no display lives for the whole command.
    QCoreApplication app(argc, argv);
    if (!cmd.home.isEmpty())
        Folders::setProgramFolder(cmd.home);
    try {
        switch (cmd.action) {
        case CommandLine::Action::Export:
            return exportTable(cmd);
        case CommandLine::Action::Backup:
            return backup(cmd);
        case CommandLine::Action::Restore:
            return restore(cmd);
        default:
            break;
        }
    } catch (const Error& e) {
        return failed({e.message()});
    }
    // Actions other than these three end here with 2, distinct from a failed action's 1.
    return 2;
}

} // namespace kesto
