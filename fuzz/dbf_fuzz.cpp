// dBase and FoxPro tables (without memo files).
#include "FuzzInput.h"
#include "core/importing/DbfSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    fuzz::refusedOrRead([&] {
        DbfSource dbf(fuzz::inputFile(data, size, "dbf"));
        fuzz::drain(dbf);
    });
    return 0;
}
