// The main window's grid over a table of a million rows: opening it and showing the
// first screen, jumping to the end and back, against the bare statements the grid
// cannot do without (one COUNT(*) and one page of rows). Then what live rows cost: a
// grid reading its rows again in place after another user's change, keeping its
// current record, and an open view that only watches (CPU and statements per minute;
// on a PostgreSQL server too when KESTO_TEST_PG_HOST names one).
//
// The table is built once and kept in the temporary folder (kesto_grid_bench.db);
// delete the file to build it again. Memory counters are in MB: rss_growth is what an
// iteration leaves resident, peak_growth the highest point above the start.

#include "bench/BenchMain.h"
#include "core/db/ChangeWatch.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

using namespace kesto;

namespace {

constexpr int TableRows = 1'000'000;
constexpr int ScreenRows = 40;
const QString Table = QStringLiteral("货物");

std::unique_ptr<Database> g_db;

void build(Database& db)
{
    if (db.tableExists(Table) && db.scalar(QStringLiteral("SELECT COUNT(*) FROM 货物")).toInt() == TableRows)
        return;
    db.exec(QStringLiteral("DROP TABLE IF EXISTS 货物"));
    db.exec(QStringLiteral("CREATE TABLE 货物(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 名称 Varchar(20), 规格 Varchar(30), "
                           "单价 Float, 数量 Integer, 金额 Money, 日期 Date, 备注 Text)"));
    Transaction t(db);
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO 货物 VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDate day(2007, 9, 1);
    for (int i = 1; i <= TableRows; ++i) {
        insert.bindValue(0, i);
        insert.bindValue(1, QStringLiteral("商品%1").arg(i));
        insert.bindValue(2, QStringLiteral("规格-%1-%2").arg(i % 97).arg(i % 13));
        insert.bindValue(3, (i % 10007) * 0.37);
        insert.bindValue(4, i % 500);
        insert.bindValue(5, (i % 10007) * 0.37 * (i % 500));
        insert.bindValue(6, day.addDays(i % 3650).toString(Qt::ISODate));
        insert.bindValue(7, i % 5 ? QVariant(QStringLiteral("备注第%1行").arg(i)) : QVariant(QMetaType(QMetaType::QString)));
        Database::run(insert);
    }
    t.commit();
}

qsizetype readScreen(const TableWindowModel& m, int firstRow)
{
    qsizetype chars = 0;
    for (int r = firstRow; r < firstRow + ScreenRows && r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            chars += m.data(m.index(r, c)).toString().size();
    return chars;
}

void BM_OpenAndFirstScreen(benchmark::State& state)
{
    bench::MemoryWatch watch;
    for (auto _ : state) {
        TableWindowModel m(*g_db);
        m.setSource(Table);
        benchmark::DoNotOptimize(readScreen(m, 0));
    }
    watch.report(state);
}

void BM_JumpToLastAndBack(benchmark::State& state)
{
    // 0: stored order; 1: by the automatic number (pages by key); 2: by a column
    // without an index (every window sorts the table).
    const QString order = state.range(0) == 1 ? QStringLiteral("编号")
                          : state.range(0) == 2 ? QStringLiteral("单价")
                                                : QString();
    bench::MemoryWatch watch;
    int fetches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<TableWindowModel>(*g_db);
        m->setSource(Table, {}, order);
        state.ResumeTiming();
        benchmark::DoNotOptimize(readScreen(*m, m->rowCount() - ScreenRows));
        benchmark::DoNotOptimize(readScreen(*m, 0));
        fetches = m->windowFetchCount();
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["window_reads"] = fetches;
    watch.report(state);
}

// Scrolling through 200,000 rows: the cache must stay at its bound.
void BM_ScrollThrough(benchmark::State& state)
{
    bench::MemoryWatch watch;
    for (auto _ : state) {
        TableWindowModel m(*g_db);
        m.setSource(Table);
        qsizetype chars = 0;
        for (int r = 0; r < 200'000; r += ScreenRows)
            chars += readScreen(m, r);
        benchmark::DoNotOptimize(chars);
        state.counters["cached_windows"] = m.cachedWindowCount();
    }
    watch.report(state);
}

// What no grid can avoid: the count and one page of rows, on the same connection.
void BM_BareCountAndPage(benchmark::State& state)
{
    bench::MemoryWatch watch;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货物")).toLongLong());
        QSqlQuery q = g_db->query(QStringLiteral("SELECT * FROM 货物 LIMIT 100"));
        qsizetype chars = 0;
        while (q.next())
            for (int c = 0; c < 8; ++c)
                chars += q.value(c).toString().size();
        benchmark::DoNotOptimize(chars);
    }
    watch.report(state);
}

// Another user changed a row: the grid, half way down with its screen read, reads its
// rows again in place, finds its current record by key and reads the screen around it.
// `order` as in BM_JumpToLastAndBack.
void BM_RefreshInPlace(benchmark::State& state)
{
    const QString order = state.range(0) == 1 ? QStringLiteral("编号")
                          : state.range(0) == 2 ? QStringLiteral("单价")
                                                : QString();
    TableWindowModel m(*g_db);
    m.setSource(Table, {}, order);
    const int current = TableRows / 2;
    readScreen(m, current - ScreenRows / 2);
    const QVariant key = m.rowKey(current);
    auto other = Database::open(g_db->settings());
    int changed = 1;
    int fetchesBefore = 0;
    int fetches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        other->exec(QStringLiteral("UPDATE 货物 SET 数量 = 数量 + 1 WHERE 编号 = %1").arg(changed++));
        fetchesBefore = m.windowFetchCount();
        state.ResumeTiming();
        m.invalidate();
        const int row = m.rowOfKey(key);
        benchmark::DoNotOptimize(readScreen(m, row - ScreenRows / 2));
        fetches = m.windowFetchCount() - fetchesBefore;
    }
    state.counters["window_reads"] = fetches;
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// An open view that nobody else changes, for `seconds`: the watch's statements and the
// program's CPU time, each per minute.
void idleView(benchmark::State& state, Database& db, int seconds)
{
    std::unique_ptr<ChangeWatch> watch = db.dialect().changeWatch(db);
    watch->watch({Table});
    const int started = watch->statementCount();
    for (auto _ : state) {
        const double cpu = processCpuMs();
        QEventLoop idle;
        QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
        state.counters["cpu_ms_per_minute"] = (processCpuMs() - cpu) * 60.0 / seconds;
    }
    state.counters["statements_per_minute"] = double(watch->statementCount() - started) * 60.0 / seconds;
}

// The server of KESTO_TEST_PG_HOST with the same million rows (fewer columns) in a
// schema of the benchmark's own, kept between runs; null without a server.
Database* server()
{
    static std::unique_ptr<Database> db;
    static bool tried = false;
    if (tried)
        return db.get();
    tried = true;
    const QString host = qEnvironmentVariable("KESTO_TEST_PG_HOST");
    if (host.isEmpty())
        return nullptr;
    ConnectionSettings s;
    s.kind = DbKind::PostgreSQL;
    s.host = host;
    s.databaseName = qEnvironmentVariable("KESTO_TEST_PG_DB", QStringLiteral("kesto_test"));
    s.userName = qEnvironmentVariable("KESTO_TEST_PG_USER", QStringLiteral("postgres"));
    db = Database::open(s);
    db->exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS kesto_grid_bench"));
    db->exec(QStringLiteral("SET search_path TO kesto_grid_bench"));
    if (!db->tableExists(Table) || db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货物")).toInt() != TableRows) {
        db->exec(QStringLiteral("DROP TABLE IF EXISTS 货物"));
        db->exec(QStringLiteral("CREATE TABLE 货物(编号 SERIAL PRIMARY KEY, 名称 VARCHAR(20), 数量 INTEGER, 单价 FLOAT)"));
        db->exec(QStringLiteral("INSERT INTO 货物(名称, 数量, 单价) SELECT '商品' || g, g % 500, (g % 10007) * 0.37 "
                                "FROM generate_series(1, %1) g").arg(TableRows));
        db->exec(QStringLiteral("ANALYZE 货物"));
    }
    Transaction t(*db);
    db->dialect().installChangeNotice(*db, Table);
    t.commit();
    return db.get();
}

bool skipWithoutServer(benchmark::State& state)
{
    if (server())
        return false;
    state.SkipWithError("KESTO_TEST_PG_HOST not set");
    for (auto _ : state) {
    }
    return true;
}

void BM_IdleView(benchmark::State& state)
{
    if (state.range(0) == 0)
        idleView(state, *g_db, 20);
    else if (!skipWithoutServer(state))
        idleView(state, *server(), 20);
}

// The server's refresh as BM_RefreshInPlace, in key order.
void BM_ServerRefreshInPlace(benchmark::State& state)
{
    if (skipWithoutServer(state))
        return;
    Database& db = *server();
    TableWindowModel m(db);
    m.setSource(Table, {}, QStringLiteral("编号"));
    const int current = TableRows / 2;
    readScreen(m, current - ScreenRows / 2);
    const QVariant key = m.rowKey(current);
    int changed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        db.exec(QStringLiteral("UPDATE 货物 SET 数量 = 数量 + 1 WHERE 编号 = %1").arg(changed++));
        state.ResumeTiming();
        m.invalidate();
        benchmark::DoNotOptimize(readScreen(m, m.rowOfKey(key) - ScreenRows / 2));
    }
}

// What the change notices cost a writer on the server: one row by key, and every row
// in one statement, with the notices (1) and without (0).
void BM_ServerWrite(benchmark::State& state)
{
    if (skipWithoutServer(state))
        return;
    Database& db = *server();
    const bool notices = state.range(0) == 1;
    const bool all = state.range(1) == 1;
    db.exec(QStringLiteral("ALTER TABLE 货物 %1 TRIGGER USER").arg(notices ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")));
    int changed = 1;
    for (auto _ : state)
        db.exec(all ? QStringLiteral("UPDATE 货物 SET 数量 = 数量 + 1")
                    : QStringLiteral("UPDATE 货物 SET 数量 = 数量 + 1 WHERE 编号 = %1").arg(changed++));
    db.exec(QStringLiteral("ALTER TABLE 货物 ENABLE TRIGGER USER"));
}

BENCHMARK(BM_BareCountAndPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLastAndBack)->Arg(0)->Arg(1)->Arg(2)->ArgName("order")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScrollThrough)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefreshInPlace)->Arg(0)->Arg(1)->Arg(2)->ArgName("order")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_IdleView)->Arg(0)->Arg(1)->ArgName("server")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ServerRefreshInPlace)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ServerWrite)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->ArgNames({"notices", "all_rows"})
    ->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return kesto::bench::runOnSqliteFile(argc, argv, QStringLiteral("kesto_grid_bench.db"), g_db, build);
}
