#pragma once

namespace kesto {

struct CommandLine;

// --export, --backup and --restore: run without a display, print one line, errors to
// standard error; 0 on success, 1 when the work failed.
int runExchangeCommand(const CommandLine& cmd, int argc, char** argv);

} // namespace kesto
