// CSV files with a header row, read in small chunks so rows and characters cross them.
#include "FuzzInput.h"
#include "core/importing/CsvSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    const QString path = fuzz::inputFile(data, size, "csv");
    for (const qint64 chunk : {qint64(7), qint64(1) << 20})
        fuzz::refusedOrRead([&] {
            CsvSource csv(path, {}, chunk);
            fuzz::drain(csv);
        });
    return 0;
}
