// The query system on large tables, each beside the bare statements it cannot do
// without:
//  - a 10,000,000-row table: the first screen (the count follows later) against the
//    count itself, and ten windows spread over an order without an index against one
//    bare sort of that column;
//  - a 1,000,000-row table of Chinese names: a single-item "like" query to its first
//    screen against COUNT(*) + one page with the same condition; the first-letter search
//    to its first match and ten continuations (in key order and in a sorted order)
//    against a bare LIKE scan of the column;
//    locating a value in the last 1% and landing the grid there against the bare lookup;
//    a value list against an unbounded DISTINCT of a column of a million distinct values.
//
// The tables are built once and kept in the temporary folder (kesto_query_bench.db);
// delete the file to build them again. KESTO_BENCH_BIG_ROWS sets the big table's size.

#include "bench/BenchMain.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/query/PinyinInitials.h"
#include "core/query/QueryCondition.h"
#include "core/query/QueryFields.h"
#include "core/query/RowSearch.h"
#include "core/workspace/TableFields.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kesto;

namespace {

constexpr int PeopleRows = 1'000'000;
constexpr int ScreenRows = 40;
int g_bigRows = 10'000'000;
std::unique_ptr<Database> g_db;

// A name of 2 to 4 characters of GB2312 level 1, as a person's name looks.
QString randomName(QRandomGenerator& rng)
{
    const QString& chars = PinyinInitials::translation().from;
    const int level1 = int(chars.size()) - 52; // the Latin letters come last
    QString name;
    const int length = 2 + int(rng.bounded(3));
    for (int i = 0; i < length; ++i)
        name += chars.at(int(rng.bounded(level1)));
    return name;
}

void build(Database& db)
{
    if (!db.tableExists(QStringLiteral("人员"))
        || db.scalar(QStringLiteral("SELECT COUNT(*) FROM 人员")).toInt() != PeopleRows) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS 人员"));
        db.exec(QStringLiteral(
            "CREATE TABLE 人员(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 Varchar(20), 名称 Varchar(20), 单价 Float)"));
        QRandomGenerator rng(7);
        Transaction t(db);
        QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO 人员 VALUES(?, ?, ?, ?)"));
        for (int i = 1; i <= PeopleRows; ++i) {
            insert.bindValue(0, i);
            insert.bindValue(1, randomName(rng));
            insert.bindValue(2, QStringLiteral("商品%1").arg(i));
            insert.bindValue(3, rng.bounded(100000) * 0.01);
            Database::run(insert);
        }
        t.commit();
    }
    if (!db.tableExists(QStringLiteral("大表"))
        || db.scalar(QStringLiteral("SELECT MAX(编号) FROM 大表")).toInt() != g_bigRows) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS 大表"));
        db.exec(QStringLiteral("CREATE TABLE 大表(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 单价 Float, 名称 Varchar(20))"));
        QRandomGenerator rng(11);
        Transaction t(db);
        QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO 大表 VALUES(?, ?, ?)"));
        for (int i = 1; i <= g_bigRows; ++i) {
            insert.bindValue(0, i);
            insert.bindValue(1, rng.bounded(1000000) * 0.01);
            insert.bindValue(2, QStringLiteral("品%1").arg(i % 100000));
            Database::run(insert);
        }
        t.commit();
    }
}

qsizetype readScreen(const TableWindowModel& m, int firstRow)
{
    qsizetype chars = 0;
    for (int r = firstRow; r < firstRow + ScreenRows && r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            chars += m.data(m.index(r, c)).toString().size();
    return chars;
}

QueryFields peopleFields()
{
    TableFields f;
    f.names = QStringList{"编号", "姓名", "名称", "单价"};
    f.typeNames = QStringList{"ftAutoInc", "ftString", "ftString", "ftFloat"};
    return QueryFields::ofTable(g_db->dialect(), QStringLiteral("人员"), f);
}

// --- 10,000,000 rows ---------------------------------------------------------------

void BM_BigFirstScreen(benchmark::State& state)
{
    for (auto _ : state) {
        TableWindowModel m(*g_db);
        m.setCountLater(true);
        m.setSource(QStringLiteral("大表"));
        benchmark::DoNotOptimize(readScreen(m, 0));
    }
}

void BM_BigBareCount(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_db->scalar(QStringLiteral("SELECT COUNT(*) FROM 大表")).toLongLong());
}

void BM_BigTenSortedWindows(benchmark::State& state)
{
    int fetches = 0;
    for (auto _ : state) {
        TableWindowModel m(*g_db);
        m.setSource(QStringLiteral("大表"), {}, QStringLiteral("单价"));
        const int rows = m.rowCount();
        for (int i = 1; i <= 10; ++i)
            benchmark::DoNotOptimize(readScreen(m, int(qint64(rows - ScreenRows) * i / 10)));
        fetches = m.windowFetchCount();
    }
    state.counters["window_reads"] = fetches;
}

// One sort of the column, read through to the end (the key comes along, as it must
// to tell tied rows apart).
void BM_BigBareSort(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q = g_db->query(QStringLiteral("SELECT 编号 FROM 大表 ORDER BY 单价, 编号"));
        qint64 sum = 0;
        while (q.next())
            sum += q.value(0).toLongLong();
        benchmark::DoNotOptimize(sum);
    }
}

// --- 1,000,000 rows ----------------------------------------------------------------

const QString LikeCondition = QStringLiteral("名称 like '%商品99%'");

void BM_SingleItemLikeQuery(benchmark::State& state)
{
    const QueryFields f = peopleFields();
    for (auto _ : state) {
        TableWindowModel m(*g_db);
        m.setCountLater(true);
        m.setSource(QStringLiteral("人员"),
                    QueryCondition::comparison(g_db->dialect(), f.field(2), QueryCondition::Op::Like,
                                               QStringLiteral("商品99")),
                    QStringLiteral("编号 ASC"));
        benchmark::DoNotOptimize(readScreen(m, 0));
        m.finishCount(); // the status text follows
        benchmark::DoNotOptimize(m.rowCount());
    }
}

void BM_BareCountAndPageLike(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_db->scalar(QStringLiteral("SELECT COUNT(*) FROM 人员 WHERE ") + LikeCondition).toLongLong());
        QSqlQuery q = g_db->query(QStringLiteral("SELECT * FROM 人员 WHERE ") + LikeCondition + QStringLiteral(" LIMIT 100"));
        qsizetype chars = 0;
        while (q.next())
            for (int c = 0; c < 4; ++c)
                chars += q.value(c).toString().size();
        benchmark::DoNotOptimize(chars);
    }
}

// Arg 0: the grid in key order (the automatic number, the usual default order), walked
// by key from each find; arg 1: sorted by an unindexed column, walked by the keys read
// once in that order (the one sort scrolling needs too is part of the figure).
void BM_FirstLetterSearch(benchmark::State& state)
{
    const QueryFields f = peopleFields();
    const QString order = state.range(0) == 0 ? QStringLiteral("编号 ASC") : QStringLiteral("单价");
    int found = 0;
    for (auto _ : state) {
        TableWindowModel m(*g_db);
        m.setCountLater(true);
        m.setSource(QStringLiteral("人员"), {}, order);
        RowSearch search(*g_db, m, {f.columns.at(1)},
                         PinyinInitials::condition(g_db->dialect(), f.columns.at(1), QStringLiteral("ZX")));
        found = 0;
        for (int i = 0; i < 11; ++i) {
            const auto row = search.next();
            if (!row)
                break;
            benchmark::DoNotOptimize(readScreen(m, *row));
            ++found;
        }
    }
    state.counters["found"] = found;
}

void BM_BareLikeScan(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            g_db->scalar(QStringLiteral("SELECT COUNT(*) FROM 人员 WHERE 姓名 LIKE '%张小%'")).toLongLong());
}

// The sorted variants' own floor: one sort of the column, read through with the key.
void BM_BareSortPeople(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q = g_db->query(QStringLiteral("SELECT 编号 FROM 人员 ORDER BY 单价, 编号"));
        qint64 sum = 0;
        while (q.next())
            sum += q.value(0).toLongLong();
        benchmark::DoNotOptimize(sum);
    }
}

const QString LateName = QStringLiteral("商品995000");

// Arg 0: the grid in key order; arg 1: sorted by an unindexed column.
void BM_LocateLate(benchmark::State& state)
{
    const QueryFields f = peopleFields();
    const QString order = state.range(0) == 0 ? QStringLiteral("编号 ASC") : QStringLiteral("单价");
    int landed = -1;
    for (auto _ : state) {
        TableWindowModel m(*g_db);
        m.setCountLater(true);
        m.setSource(QStringLiteral("人员"), {}, order);
        const auto row = locateRow(*g_db, m, f, {{2, LateName}, {1, QString()}});
        landed = row.value_or(-1);
        m.finishCount();
        benchmark::DoNotOptimize(readScreen(m, landed));
    }
    state.counters["row"] = landed;
}

void BM_BareLookup(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q = g_db->prepare(QStringLiteral("SELECT 编号 FROM 人员 WHERE 名称 = ? LIMIT 1"));
        q.bindValue(0, LateName);
        Database::run(q);
        benchmark::DoNotOptimize(q.next() ? q.value(0).toInt() : 0);
    }
}

void BM_ValueList(benchmark::State& state)
{
    const QueryFields f = peopleFields();
    for (auto _ : state)
        benchmark::DoNotOptimize(valueList(*g_db, f, 2).size());
}

void BM_BareDistinct(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q = g_db->query(QStringLiteral("SELECT DISTINCT 名称 FROM 人员"));
        int n = 0;
        while (q.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(BM_BigFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigBareCount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BigTenSortedWindows)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BigBareSort)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SingleItemLikeQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareCountAndPageLike)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstLetterSearch)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);
BENCHMARK(BM_BareLikeScan)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareSortPeople)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LocateLate)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);
BENCHMARK(BM_BareLookup)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ValueList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareDistinct)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (const int rows = qEnvironmentVariableIntValue("KESTO_BENCH_BIG_ROWS"); rows > 0)
        g_bigRows = rows;
    return kesto::bench::runOnSqliteFile(argc, argv, QStringLiteral("kesto_query_bench.db"), g_db, build);
}
