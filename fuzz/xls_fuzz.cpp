// Old workbooks: our BIFF record reader and FreeXL in this process (the program runs the
// same reader in a child process; crashes of FreeXL itself are kept in crashers/xls).
#include "FuzzInput.h"
#include "core/importing/BiffWorkbook.h"
#include "core/importing/XlsSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    fuzz::refusedOrRead([&] {
        const BiffWorkbook book(fuzz::bytes(data, size));
        for (int i = 0; i < book.sheets().size(); ++i)
            book.cells(i);
    });
    fuzz::refusedOrRead([&] {
        XlsSource xls(fuzz::inputFile(data, size, "xls"));
        fuzz::drain(xls);
    });
    return 0;
}
