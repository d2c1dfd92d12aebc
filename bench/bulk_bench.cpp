// Bulk work on a lines table with rules: a stock update (数量 into 商品.库存数量), a
// summation (金额 into 单.合计) and a formula (金额 = 数量*单价).
// - BM_ImportPlain: a CSV file into the table without rules (one prepared statement or COPY);
// - BM_ImportWithRules: the same file with the rules, kept by BulkInsert's set statements;
// - BM_DeleteAllWithRules: "全部删除" of the lines through BulkRules (the stock given back);
// - BM_DeleteAllBare: the baseline, a bare DELETE plus one grouped stock UPDATE.
// Arguments: rows, backend (0 SQLite file in the temporary folder, 1 the PostgreSQL
// server named by KESTO_TEST_PG_HOST, as the tests use it). Every iteration starts from
// fresh tables with 10,000 goods and one order per 10 lines, the lookups indexed.

#include "BenchMain.h"
#include "core/config/ConfigFile.h"
#include "core/importing/CsvSource.h"
#include "core/importing/ImportWriter.h"
#include "core/metadata/Relations.h"
#include "core/metadata/Rules.h"
#include "core/relations/BulkRules.h"
#include "core/relations/Indexes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kesto;
using kesto::bench::MemoryWatch;

namespace {

// The goods column of the CSV cycles through P0 to P9999 (i % Goods), the same keys that fresh()
// seeds into 商品, so every line finds its stock row.
constexpr int Goods = 10'000;
// fresh() drops and recreates this schema on the server for every iteration, so no run sees tables
// left by an earlier one.
const QString PgSchema = QStringLiteral("kesto_bulk_bench");

// The file is written once per row count and reused on later runs without checking its content.
// Row i gets order D(i/10), good P(i % Goods), quantity 1 + i % 7 and price 0.5 + (i % 40) * 0.25.
// For example, i = 23 gives "D2,P23,3,6.25".
QString csvFile(qint64 rows)
{
    const QString path = QDir::temp().filePath(QStringLiteral("kesto_bulk_bench_%1.csv").arg(rows));
    if (QFile::exists(path))
        return path;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("单号,商品,数量,单价\n");
    for (qint64 i = 0; i < rows; ++i)
        f.write("D" + QByteArray::number(i / 10) + ",P" + QByteArray::number(i % Goods) + "," + QByteArray::number(1 + i % 7)
                + "," + QByteArray::number(0.5 + double(i % 40) * 0.25) + "\n");
    return path;
}

// The function-local static keeps one temporary folder for the whole process, so sys.ini is
// written into it only once.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The rules as the development platform defines them.
QString rulesIni()
{
    // Later calls return the existing file, so the link, summation, stock and formula rules are
    // defined once per process.
    const QString path = folder().filePath(QStringLiteral("sys.ini"));
    if (QFile::exists(path))
        return path;
    QFile(path).open(QIODevice::WriteOnly);
    const QString s = QStringLiteral("S");
    Relations rel(path);
    rel.addLink(s, QStringLiteral("单"), QStringLiteral("明细"), QStringLiteral("单号"), QStringLiteral("单号"));
    rel.addSummation(s, QStringLiteral("单"), QStringLiteral("明细"), QStringLiteral("合计"), QStringLiteral("金额"));
    // Add variant: 明细.数量 is carried into 商品.库存数量, and lines are matched to goods by 明细.商品 = 商品.编号.
    rel.addRelatedField(AddAllayVariant::Add, s, QStringLiteral("明细"), QStringLiteral("商品"), QStringLiteral("商品"),
                        QStringLiteral("编号"), QStringLiteral("数量"), QStringLiteral("库存数量"));
    Rules(path).setFormula(s, QStringLiteral("明细"), QStringLiteral("金额"), QStringLiteral("数量*单价"));
    return path;
}

// Five fields, in the positions that Mapping's targets count from; 金额, at index 4, has no CSV
// column.
TableFields lineFields()
{
    TableFields f;
    f.names = QStringList{QStringLiteral("单号"), QStringLiteral("商品"), QStringLiteral("数量"), QStringLiteral("单价"),
                          QStringLiteral("金额")};
    f.aliases = f.names;
    f.typeNames = QStringList{QStringLiteral("ftString"), QStringLiteral("ftString"), QStringLiteral("ftFloat"),
                              QStringLiteral("ftFloat"), QStringLiteral("ftFloat")};
    return f;
}

// CSV columns 0 to 3 go onto fields 0 to 3 by position, so an import leaves 金额 to the formula rule
// when rules are set.
const ImportMapping Mapping{{0, 0}, {1, 1}, {2, 2}, {3, 3}};

// Returns nullptr when PostgreSQL is asked for but KESTO_TEST_PG_HOST is empty; the callers turn
// that into a skipped benchmark. For SQLite the file and its -wal and -shm companions are removed
// first, so the new database starts from nothing.
std::unique_ptr<Database> fresh(bool postgres, qint64 rows)
{
    ConnectionSettings s;
    if (postgres) {
        const QString host = qEnvironmentVariable("KESTO_TEST_PG_HOST");
        if (host.isEmpty())
            return nullptr;
        s.kind = DbKind::PostgreSQL;
        s.host = host;
        s.databaseName = qEnvironmentVariable("KESTO_TEST_PG_DB", QStringLiteral("kesto_test"));
        s.userName = qEnvironmentVariable("KESTO_TEST_PG_USER", QStringLiteral("postgres"));
        s.password = qEnvironmentVariable("KESTO_TEST_PG_PASSWORD");
    } else {
        const QString file = QDir::temp().filePath(QStringLiteral("kesto_bulk_bench.db"));
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        s.kind = DbKind::SQLite;
        s.sqliteFile = file;
        s.createIfMissing = true;
    }
    auto db = Database::open(s);
    if (postgres) {
        // After the schema is rebuilt, search_path points at it, so the unqualified table names
        // below land there.
        db->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(PgSchema));
        db->exec(QStringLiteral("CREATE SCHEMA %1").arg(PgSchema));
        db->exec(QStringLiteral("SET search_path TO %1").arg(PgSchema));
    }
    // The three tables and the seed rows are created in one transaction.
    Transaction t(*db);
    db->exec(QStringLiteral("CREATE TABLE 商品(编号 Varchar(20), 库存数量 Double Precision)"));
    db->exec(QStringLiteral("CREATE TABLE 单(单号 Varchar(20), 合计 Double Precision)"));
    db->exec(QStringLiteral("CREATE TABLE 明细(单号 Varchar(20), 商品 Varchar(20), 数量 Double Precision, "
                            "单价 Double Precision, 金额 Double Precision)"));
    QSqlQuery goods = db->prepare(QStringLiteral("INSERT INTO 商品 VALUES(?, 0)"));
    for (int i = 0; i < Goods; ++i) {
        goods.bindValue(0, QStringLiteral("P%1").arg(i));
        Database::run(goods);
    }
    QSqlQuery orders = db->prepare(QStringLiteral("INSERT INTO 单 VALUES(?, NULL)"));
    // (rows + 9) / 10 rounds up to match D(i/10) in the CSV. For rows = 100,005 this gives 10,001
    // orders, D0 to D10000, and the last line i = 100,004 falls in D10000.
    for (qint64 i = 0; i < (rows + 9) / 10; ++i) {
        orders.bindValue(0, QStringLiteral("D%1").arg(i));
        Database::run(orders);
    }
    t.commit();
    // The indexes on the lookup keys are made after the seed commit and before any lines are
    // written.
    Indexes::ensureOnField(*db, QStringLiteral("商品"), QStringLiteral("编号"));
    Indexes::ensureOnField(*db, QStringLiteral("单"), QStringLiteral("单号"));
    Indexes::ensureOnField(*db, QStringLiteral("明细"), QStringLiteral("单号"));
    return db;
}

// The write rules of level S for 明细, read from the ini that rulesIni() builds.
LevelRules rulesOf(Database& db)
{
    return loadWriteRules(db, ConfigFile(rulesIni()), QStringLiteral("S"), lineFields(), QStringLiteral("明细"));
}

// Building the database and loading the rules run with the timer paused, so only reading the CSV
// and writing it is timed. MemoryWatch spans the whole loop, untimed setup included. A row count
// other than `rows` marks the benchmark as failed and ends the loop.
void import(benchmark::State& state, bool withRules)
{
    const qint64 rows = state.range(0);
    const bool postgres = state.range(1) != 0;
    const QString csv = csvFile(rows);
    const MemoryWatch memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = fresh(postgres, rows);
        if (!db) {
            state.SkipWithError("no PostgreSQL server (KESTO_TEST_PG_HOST)");
            return;
        }
        LevelRules rules = rulesOf(*db);
        state.ResumeTiming();
        CsvSource source(csv);
        ImportWriter writer(*db, QStringLiteral("明细"), lineFields());
        // `rules` is declared before `writer`, so the pointer stays valid for the whole run.
        if (withRules)
            writer.setRules(&rules);
        if (writer.run(source, Mapping).rows != rows) {
            state.SkipWithError("rows missing");
            break;
        }
    }
    // This is an iteration-invariant rate: `rows` divided by the time of one iteration.
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    memory.report(state);
}

void BM_ImportPlain(benchmark::State& state) { import(state, false); }
void BM_ImportWithRules(benchmark::State& state) { import(state, true); }

// The untimed setup imports the CSV without rules, so every 库存数量 is still 0 when the timed delete
// begins.
void deleteAll(benchmark::State& state, bool withRules)
{
    const qint64 rows = state.range(0);
    const bool postgres = state.range(1) != 0;
    const QString csv = csvFile(rows);
    const MemoryWatch memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = fresh(postgres, rows);
        if (!db) {
            state.SkipWithError("no PostgreSQL server (KESTO_TEST_PG_HOST)");
            return;
        }
        CsvSource source(csv);
        ImportWriter(*db, QStringLiteral("明细"), lineFields()).run(source, Mapping);
        LevelRules rules = rulesOf(*db);
        // The stock alone, as the bare baseline keeps it (the orders' sums are measured by
        // the import).
        rules.summation.reset();
        state.ResumeTiming();
        if (withRules) {
            BulkRules(*db, rules).remove();
        } else {
            Transaction t(*db);
            // One grouped UPDATE subtracts each good's summed quantity, and COALESCE counts a null
            // stock as 0. It has to run before the DELETE, because it reads the lines that the
            // DELETE removes.
            db->exec(QStringLiteral("UPDATE 商品 SET 库存数量 = COALESCE(库存数量, 0) - d.q FROM "
                                    "(SELECT 商品 AS k, SUM(数量) AS q FROM 明细 GROUP BY 商品) AS d WHERE 商品.编号 = d.k"));
            db->exec(QStringLiteral("DELETE FROM 明细"));
            t.commit();
        }
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    memory.report(state);
}

void BM_DeleteAllWithRules(benchmark::State& state) { deleteAll(state, true); }
void BM_DeleteAllBare(benchmark::State& state) { deleteAll(state, false); }

// ArgsProduct crosses these with the backends {0, 1}, so each benchmark runs four times.
const std::vector<int64_t> Rows{100'000, 1'000'000};

} // namespace

// UseRealTime reports wall-clock time, which takes in the server's work on the PostgreSQL backend.
BENCHMARK(BM_ImportPlain)->ArgsProduct({Rows, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ImportWithRules)->ArgsProduct({Rows, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DeleteAllBare)->ArgsProduct({Rows, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DeleteAllWithRules)->ArgsProduct({Rows, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// There is no shared database here; each iteration builds its own through fresh(), so main runs
// the benchmarks directly instead of through runOnSqliteFile.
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
