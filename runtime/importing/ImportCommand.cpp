/*
 * Runs a file import from the command line without a window. It sets the program folder when one
 * was given, admits the command for the named table, imports the file and prints the row count,
 * returning 0. Otherwise it prints the reason to standard error and returns 1.
 */
#include "runtime/importing/ImportCommand.h"

#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/importing/TableImport.h"
#include "core/setup/SystemSetup.h"
#include "runtime/shell/CommandLine.h"
#include "runtime/shell/CommandLogon.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace kesto {

int runImportCommand(const CommandLine& cmd, int argc, char** argv)
{
    // A QCoreApplication is created first, so the Qt classes used below run with an application
    // object but need no display.
    QCoreApplication app(argc, argv);
    if (!cmd.home.isEmpty())
        Folders::setProgramFolder(cmd.home);
    auto fail = [](const QString& message) {
        std::fprintf(stderr, "%s\n", (QStringLiteral("kesto: ") + message).toLocal8Bit().constData());
        return 1;
    };
    try {
        // The path is made absolute against the current directory before the command is admitted.
        const QString file = QFileInfo(cmd.importFile).absoluteFilePath();
        const std::unique_ptr<Database> db = admitCommand(cmd, CommandNeed::Import, {cmd.table});
        if (!db)
            return 1;
        const ImportResult result = importFileIntoTable(*db, Folders::programIni(), Folders::dataIni(), file, cmd.table,
                                                        FileImportOptions{cmd.encoding, cmd.sheet});
        // Repeated values only produce a warning; the command still prints the row count and
        // returns 0.
        if (!result.repeatedFields.isEmpty())
            std::fprintf(stderr, "%s\n",
                         QStringLiteral("kesto: 导入的记录在字段%1上与已有记录重复")
                             .arg(result.repeatedFields.join(QStringLiteral("、")))
                             .toLocal8Bit()
                             .constData());
        std::printf("%s\n",
                    QStringLiteral("kesto: %1 rows imported into %2").arg(result.rows).arg(cmd.table).toLocal8Bit().constData());
    } catch (const Error& e) {
        return fail(e.message());
    } catch (const std::bad_alloc&) {
        // The out-of-memory message names the import file as given on the command line.
        return fail(outOfMemoryMessage(cmd.importFile));
    }
    return 0;
}

} // namespace kesto
