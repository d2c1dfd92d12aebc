// The main window's grid over a table of a million rows: opening it and showing the
// first screen, jumping to the end and back, against the bare statements the grid
// cannot do without (one COUNT(*) and one page of rows).
//
// The table is built once and kept in the temporary folder (kesto_grid_bench.db);
// delete the file to build it again. Memory counters are in MB: rss_growth is what an
// iteration leaves resident, peak_growth the highest point above the start.

#include "bench/BenchMain.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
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

BENCHMARK(BM_BareCountAndPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLastAndBack)->Arg(0)->Arg(1)->Arg(2)->ArgName("order")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScrollThrough)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return kesto::bench::runOnSqliteFile(argc, argv, QStringLiteral("kesto_grid_bench.db"), g_db, build);
}
