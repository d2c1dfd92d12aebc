// Importing a CSV file of 8 columns through the real path (the streaming reader, the
// value checks, the prepared statement in one transaction) beside the sqlite3 shell's
// ".import" of the same file into the same schema, in one run. Arguments: rows.
//
// The files live in the temporary folder (kesto_import_bench_*.csv, built once). Memory
// counters are in MB: peak_growth is the highest resident size above the start.

#include "core/db/Database.h"
#include "core/importing/CsvSource.h"
#include "core/importing/ImportWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kesto;

namespace {

const QString Table = QStringLiteral("货物");
const QString Columns = QStringLiteral("货号 Varchar(20), 品名 Varchar(40), 规格 Varchar(20), 数量 Integer, "
                                       "单价 Double Precision, 金额 Double Precision, 日期 Varchar(10), 备注 Varchar(40)");

double statusMB(const char* key)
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

QString csvFile(qint64 rows)
{
    const QString path = QDir::temp().filePath(QStringLiteral("kesto_import_bench_%1.csv").arg(rows));
    if (QFile::exists(path))
        return path;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("货号,品名,规格,数量,单价,金额,日期,备注\n");
    QByteArray line;
    for (qint64 i = 0; i < rows; ++i) {
        line.clear();
        line += "H" + QByteArray::number(i) + ",\"螺丝, 十字\",M" + QByteArray::number(i % 20) + ","
                + QByteArray::number(i % 1000) + "," + QByteArray::number(1.25 + double(i % 100)) + ","
                + QByteArray::number(double(i % 1000) * 1.25) + ",2024-" + QByteArray::number(1 + i % 12) + "-"
                + QByteArray::number(1 + i % 28) + ",第" + QByteArray::number(i) + "批\n";
        f.write(line);
    }
    return path;
}

// The shell fills columns by position, so its table has no key column in front.
std::unique_ptr<Database> freshDatabase(const QString& name, bool withKey = true)
{
    const QString file = QDir::temp().filePath(name);
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    ConnectionSettings s;
    s.kind = DbKind::SQLite;
    s.sqliteFile = file;
    s.createIfMissing = true;
    auto db = Database::open(s);
    db->exec(withKey ? QStringLiteral("CREATE TABLE %1(编号 Integer PRIMARY KEY AUTOINCREMENT, %2)").arg(Table, Columns)
                     : QStringLiteral("CREATE TABLE %1(%2)").arg(Table, Columns));
    return db;
}

TableFields fields()
{
    TableFields f;
    const QList<std::pair<QString, QString>> list{
        {"编号", "ftAutoInc"}, {"货号", "ftString"}, {"品名", "ftString"}, {"规格", "ftString"}, {"数量", "ftInteger"},
        {"单价", "ftFloat"},   {"金额", "ftFloat"},  {"日期", "ftDate"},   {"备注", "ftString"}};
    for (const auto& [n, t] : list) {
        f.names << n;
        f.aliases << n;
        f.typeNames << t;
    }
    return f;
}

void BM_ImportCsv(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    const QString csv = csvFile(rows);
    const double startRss = statusMB("VmRSS");
    for (auto _ : state) {
        state.PauseTiming();
        auto db = freshDatabase(QStringLiteral("kesto_import_bench.db"));
        state.ResumeTiming();
        CsvSource source(csv);
        ImportWriter writer(*db, Table, fields());
        const ImportResult r = writer.run(source, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}});
        if (r.rows != rows) {
            state.SkipWithError("rows missing");
            break;
        }
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_growth"] = statusMB("VmHWM") - startRss;
}

// The baseline: the shell's own CSV import into the same schema (in WAL mode, as ours).
void BM_SqliteShellImport(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    const QString csv = csvFile(rows);
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        freshDatabase(QStringLiteral("kesto_import_bench_shell.db"), false).reset();
        state.ResumeTiming();
        QProcess p;
        p.start(shell, {QDir::temp().filePath(QStringLiteral("kesto_import_bench_shell.db")),
                        QStringLiteral("PRAGMA journal_mode=WAL;"),
                        QStringLiteral(".import --csv --skip 1 %1 %2").arg(csv, Table)});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            break;
        }
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ImportCsv)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteShellImport)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
