#pragma once

#include <QString>
#include <QStringList>

namespace kesto {

// What the program was asked to do on its command line.
struct CommandLine {
    enum class Action {
        Run,   // show the logon window
        Init,  // make a new, empty system in `folder`
        Demo,  // make a system with sample tables in `folder`
        Help,  // print the usage text
        Devra, // the development platform on its own
        ResetPassword, // store a new password for the user `user`
        Report, // render the report `report` into the PDF `pdf`
        Export, // write the table `table` into `file` (format by `exportFormat`)
        Backup, // copy the database and sys.ini into the backup folder or `file`
        Restore, // put the backup `file` (and the sys.ini beside it) back
        Import, // append the rows of `importFile` to the table `table`
        ServerRoles, // switch a server system from one shared login to a role per user
        Error, // a bad command line; `error` says why
    };

    Action action = Action::Run;
    QString home;   // --home DIR: the program folder; empty: KESTO_HOME or the program's own
    QString folder; // --init / --demo DIR
    QString admin;  // --admin NAME
    QString user;   // --reset-password NAME
    QString report; // --report NAME: a registered report or a .prn file
    QString pdf;    // --pdf FILE
    QString table;  // --export T, --table T
    QString exportFormat; // "xlsx", "docx" or "csv"
    bool exactCsv = false; // --csv-raw: CSV text exactly as stored
    QString file;   // --xlsx/--docx/--csv FILE, --to FILE, --restore FILE
    QString importFile; // --import FILE
    QString sheet;      // --sheet NAME: the worksheet of an imported workbook
    QString encoding;   // --encoding NAME: of the imported .csv or .dbf file
    QString logonUser; // --user NAME: who runs an action that reads or changes data
    QString password;  // the logon password, read from standard input, never an argument
    QString error;

    // `args` without the program name.
    static CommandLine parse(const QStringList& args);
    static QString usage();
    // True for the actions that run without a window and print only their own lines.
    bool runsWithoutWindow() const;
    // True for the actions that read or change data: they run only for a user who logs
    // on with `--user` and has the rights the windows ask for the same work.
    bool needsUser() const;
};

} // namespace kesto
