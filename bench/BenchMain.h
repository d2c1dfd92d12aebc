#pragma once

#include "core/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace kesto::bench {

// The start every database benchmark shares: one SQLite file in the temporary folder,
// filled once by `build`, then the registered benchmarks over `db`.
inline int runOnSqliteFile(int argc, char** argv, const QString& fileName, std::unique_ptr<Database>& db,
                           const std::function<void(Database&)>& build)
{
    QCoreApplication app(argc, argv);
    ConnectionSettings s;
    s.kind = DbKind::SQLite;
    s.sqliteFile = QDir::temp().filePath(fileName);
    s.createIfMissing = true;
    db = Database::open(s);
    build(*db);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db.reset();
    return 0;
}

} // namespace kesto::bench
