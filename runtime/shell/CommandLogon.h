#pragma once

#include "core/auth/CommandRights.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace kesto {

class Database;
struct CommandLine;

// Passwords never come from the arguments. A piped standard input gives its first line;
// a terminal is asked without echo. Empty optional (with a message printed) when there
// is none.
std::optional<QString> readNewPassword(const char* prompt); // a terminal asks twice
std::optional<QString> readLogonPassword(const char* prompt);
// The next line of a piped standard input, or the answer to a prompt asked twice on a
// terminal; empty when the user gives none (no message: an optional password).
QString readOptionalPassword(const char* prompt);

// Connects to the system as the command line's `--user` (over the shared connection, or
// as the user's own database role), logs them on and checks `need`; prints the refusal
// and returns null when the action must not run. Raises Error when the system cannot
// be reached.
std::unique_ptr<Database> admitCommand(const CommandLine& cmd, CommandNeed need, const QStringList& tables = {});

} // namespace kesto
