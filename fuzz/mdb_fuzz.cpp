// Access files through the mdbtools programs, as the import runs them: every table listed,
// its schema and its rows. A tool that crashes or stalls must come back as an Error.
#include "FuzzInput.h"
#include "core/importing/ChildLimits.h"
#include "core/importing/MdbSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    ChildLimits::set({qint64(256) << 20, 10});
    const QString path = fuzz::inputFile(data, size, "mdb");
    QStringList tables;
    fuzz::refusedOrRead([&] { tables = MdbTools::tables(path); });
    for (const QString& table : tables.mid(0, 3))
        fuzz::refusedOrRead([&] {
            MdbTableSource source(path, table);
            fuzz::drain(source);
        });
    return 0;
}
