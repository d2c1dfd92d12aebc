#pragma once

namespace kesto {

struct CommandLine;

// --import FILE --table T: appends the file's rows to the table without a display and
// prints the number of rows imported; exits 1 with the reason on standard error.
int runImportCommand(const CommandLine& cmd, int argc, char** argv);

} // namespace kesto
