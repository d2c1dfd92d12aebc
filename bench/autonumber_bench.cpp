// The next automatic number ("增加"): the greatest stored number read and counted on,
// on a 1,000,000-row table beside an empty table, with the index the runtime makes on
// the numbered field (arg 1) and without it (arg 0). The table is built once in the
// temporary folder (kesto_autonumber_bench.db).

#include "bench/BenchMain.h"
#include "core/db/Database.h"
#include "core/editing/AutoNumbering.h"
#include "core/relations/Indexes.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kesto;

namespace {

constexpr int Rows = 1'000'000;
std::unique_ptr<Database> g_db;
const AutoNumber Rule{QStringLiteral("单号"), QStringLiteral("NO"), QStringLiteral("连续编号")};

void build(Database& db)
{
    if (!db.tableExists(QStringLiteral("空单据")))
        db.exec(QStringLiteral("CREATE TABLE 空单据(单号 Varchar(20), 名称 Varchar(20))"));
    if (db.tableExists(QStringLiteral("单据")))
        return;
    // One large load, generated inside SQLite in one statement; the table is made in the
    // same transaction, so an interrupted load leaves nothing behind. A rollback journal
    // and a large cache keep the WAL from growing with every spilled page.
    db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db.exec(QStringLiteral("PRAGMA cache_size=-400000"));
    Transaction t(db);
    db.exec(QStringLiteral("CREATE TABLE 单据(单号 Varchar(20), 名称 Varchar(20))"));
    // Unordered, with the widths mixed: NO9999 is followed by NO10000.
    // Built by concatenation: QString::arg would read printf's "%04d" as a place marker.
    const QString rows = QString::number(Rows);
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + rows
            + QStringLiteral(") INSERT INTO 单据(单号, 名称) SELECT printf('NO%04d', (i * 7919) % ") + rows
            + QStringLiteral(" + 1), 'x' FROM n"));
    t.commit();
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void setIndex(Database& db, const QString& table, bool on)
{
    if (on) {
        Indexes::ensureNumberIndex(db, table, Rule.field);
        return;
    }
    QSqlQuery q = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'kx_%'"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    for (const QString& n : names)
        db.exec(QStringLiteral("DROP INDEX ") + n);
}

void next(benchmark::State& state, const QString& table)
{
    setIndex(*g_db, table, state.range(0) != 0);
    const QDate today(2026, 12, 13);
    for (auto _ : state)
        benchmark::DoNotOptimize(AutoNumbering::proposedNumber(*g_db, table, Rule, today));
}

void BM_NextNumberEmptyTable(benchmark::State& state) { next(state, QStringLiteral("空单据")); }
void BM_NextNumberMillionRows(benchmark::State& state) { next(state, QStringLiteral("单据")); }

BENCHMARK(BM_NextNumberEmptyTable)->Arg(1)->ArgName("indexed")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextNumberMillionRows)->Arg(1)->ArgName("indexed")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextNumberMillionRows)->Arg(0)->ArgName("indexed")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return kesto::bench::runOnSqliteFile(argc, argv, QStringLiteral("kesto_autonumber_bench.db"), g_db, build);
}
