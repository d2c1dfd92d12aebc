// A tool plug-in for the tests: records each call so the test can read it back.
#include <cstdint>
#include <string>

namespace {

std::uintptr_t lastWindow = 0;
std::string lastNetPath;
std::string lastProcedure;
int calls = 0;

void record(const char* procedure, std::uintptr_t window, const char* netPath)
{
    lastProcedure = procedure;
    lastWindow = window;
    lastNetPath = netPath ? netPath : "";
    ++calls;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void RunTool(std::uintptr_t window, const char* netPath)
{
    record("RunTool", window, netPath);
}

// A procedure whose name holds a dot, as a value with two dots names it.
__attribute__((visibility("default"))) void runDottedTool(std::uintptr_t window, const char* netPath) __asm__("Run.Tool");
void runDottedTool(std::uintptr_t window, const char* netPath)
{
    record("Run.Tool", window, netPath);
}

__attribute__((visibility("default"))) int ToolCalls() { return calls; }
__attribute__((visibility("default"))) std::uintptr_t ToolWindow() { return lastWindow; }
__attribute__((visibility("default"))) const char* ToolNetPath() { return lastNetPath.c_str(); }
__attribute__((visibility("default"))) const char* ToolProcedure() { return lastProcedure.c_str(); }
}
