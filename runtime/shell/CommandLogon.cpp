/*
 * Reads passwords for command-line actions and admits an action by logging its user on and
 * checking rights. A piped standard input gives its line as it is, while a terminal is prompted on
 * standard error with echo off, and a new password there must be typed twice alike. admitCommand
 * connects through connectSystem: over a shared connection refuseCommand checks the logon and the
 * rights together; otherwise LogonService logs on as the user's own role and refuseRights checks
 * the rights afterwards. Every refusal is printed with the "kesto: " prefix and ends in a null
 * result.
 */
#include "runtime/shell/CommandLogon.h"

#include "core/auth/LogonService.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"
#include "runtime/shell/CommandLine.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace kesto {
namespace {

void printErr(const QString& text)
{
    // Messages go to standard error in the local 8-bit encoding, so they never mix with what an
    // action writes to standard output.
    std::fputs((QStringLiteral("kesto: ") + text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

std::optional<std::string> readLine()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    // Drops a trailing carriage return, so a CRLF line ending never becomes part of a password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// One line typed on the terminal with echo off; the echo comes back whatever happens.
std::optional<std::string> askHidden(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    // tcgetattr fails when standard input is no terminal; the line is then read with echo left as
    // it is.
    const bool canHide = tcgetattr(STDIN_FILENO, &old) == 0;
    if (canHide) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards anything typed before the prompt that was not read yet.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::optional<std::string> line = readLine();
    // Restores the saved settings even when readLine hit end of input, so the terminal is left
    // echoing.
    if (canHide)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // The Enter the user typed was not echoed, so a newline ends the prompt line.
    std::fputc('\n', stderr);
    return line;
}

bool piped()
{
    return !isatty(STDIN_FILENO);
}

} // namespace

std::optional<QString> readNewPassword(const char* prompt)
{
    // Piped input is read once with no repeat, as nobody is there to retype it; an empty line
    // counts as no password.
    if (piped()) {
        const std::optional<std::string> line = readLine();
        if (!line || line->empty()) {
            printErr(QStringLiteral("no password on standard input"));
            return std::nullopt;
        }
        return QString::fromLocal8Bit(line->c_str());
    }
    const std::optional<std::string> first = askHidden(prompt);
    if (!first || first->empty()) {
        printErr(QStringLiteral("no password given"));
        return std::nullopt;
    }
    const std::optional<std::string> second = askHidden("Repeat the password: ");
    // A second answer missing at end of input counts as differing too.
    if (!second || *second != *first) {
        printErr(QStringLiteral("the two passwords differ"));
        return std::nullopt;
    }
    return QString::fromLocal8Bit(first->c_str());
}

std::optional<QString> readLogonPassword(const char* prompt)
{
    const std::optional<std::string> line = piped() ? readLine() : askHidden(prompt);
    if (!line || line->empty()) {
        printErr(piped() ? QStringLiteral("no password on standard input") : QStringLiteral("no password given"));
        return std::nullopt;
    }
    return QString::fromLocal8Bit(line->c_str());
}

QString readOptionalPassword(const char* prompt)
{
    if (piped()) {
        const std::optional<std::string> line = readLine();
        // Piped: an empty line and end of input both give an empty string, meaning no password,
        // with no message.
        return line ? QString::fromLocal8Bit(line->c_str()) : QString();
    }
    const std::optional<std::string> first = askHidden(prompt);
    // An empty first answer means no password, and the second prompt is skipped.
    if (!first || first->empty())
        return {};
    const std::optional<std::string> second = askHidden("Repeat the password: ");
    if (!second || *second != *first) {
        printErr(QStringLiteral("the two passwords differ; none is set"));
        return {};
    }
    return QString::fromLocal8Bit(first->c_str());
}

std::unique_ptr<Database> admitCommand(const CommandLine& cmd, CommandNeed need, const QStringList& tables)
{
    SystemConnection system = connectSystem();
    // A null shared connection selects the per-user path below.
    std::unique_ptr<Database> db = std::move(system.shared);
    QString refusal;
    if (db) {
        refusal = refuseCommand(*db, Folders::dataIni(), cmd.logonUser, cmd.password, need, tables);
    } else {
        LogonService logon(*system.perUser);
        // Every outcome other than Admitted gets the same message, which does not tell whether the
        // name or the password was wrong.
        if (logon.attempt(cmd.logonUser, cmd.password) == LogonService::Outcome::Admitted) {
            db = logon.takeConnection();
            refusal = refuseRights(*db, Folders::dataIni(), need, tables);
        } else {
            refusal = QStringLiteral("wrong user name or password");
        }
    }
    // An empty refusal means admitted; the connection then belongs to the caller.
    if (refusal.isEmpty())
        return db;
    printErr(refusal);
    return nullptr;
}

} // namespace kesto
