#pragma once

#include "core/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace kesto::bench {

inline double statusMB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Peak and resident growth over one benchmark, in MB; the kernel's peak is reset first
// so the figure belongs to this benchmark alone.
class MemoryWatch {
public:
    MemoryWatch()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        start_ = statusMB("VmRSS");
    }
    void report(benchmark::State& state) const
    {
        state.counters["peak_growth_MB"] = statusMB("VmHWM") - start_;
        state.counters["rss_growth_MB"] = statusMB("VmRSS") - start_;
    }

private:
    double start_ = 0;
};

// The start every database benchmark shares: one SQLite file in the temporary folder,
// filled once by `build`, then the registered benchmarks over `db`. Benchmarks that
// draw text run under a QGuiApplication.
template <class App = QCoreApplication>
int runOnSqliteFile(int argc, char** argv, const QString& fileName, std::unique_ptr<Database>& db,
                    const std::function<void(Database&)>& build)
{
    App app(argc, argv);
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
