// Paradox tables: our header checks and pxlib in this process (the program runs the same
// reader in a child process; crashes of pxlib itself are kept in crashers/paradox).
#include "FuzzInput.h"
#include "core/importing/ParadoxSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    fuzz::refusedOrRead([&] {
        ParadoxSource px(fuzz::inputFile(data, size, "db"));
        fuzz::drain(px);
    });
    return 0;
}
