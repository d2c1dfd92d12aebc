// .xlsx workbooks: the zip, the workbook, shared strings, styles and the sheet, read with
// a header row and without.
#include "FuzzInput.h"
#include "core/importing/XlsxSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    const QString path = fuzz::inputFile(data, size, "xlsx");
    fuzz::refusedOrRead([&] {
        XlsxSource xlsx(path);
        fuzz::drain(xlsx);
    });
    fuzz::refusedOrRead([&] {
        XlsxSource xlsx(path, WorkbookOptions{false, 5, {}});
        fuzz::drain(xlsx);
    });
    return 0;
}
