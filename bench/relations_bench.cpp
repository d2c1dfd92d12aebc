// The relations at work on large tables: one detail line written through the core path
// (the insert, its formula, the stock update and the summation into its order, in one
// transaction)
// beside the bare prepared statements on the same connection; and the level-2 grid
// opened on a master move beside a bare COUNT(*) and one page with the same condition.
//
// A 1,000,000-row detail table (10 lines per order), a 100,000-row order table and a
// 100,000-row stock table are built once in the temporary folder
// (kesto_relations_bench.db); delete the file to build them again. Arg 1 runs with the
// indexes the runtime makes, arg 0 without them.

#include "bench/BenchMain.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/relations/Formulas.h"
#include "core/relations/Indexes.h"
#include "core/relations/LevelLink.h"
#include "core/relations/StockUpdates.h"
#include "core/relations/Summation.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kesto;

namespace {

constexpr int Lines = 1'000'000;
constexpr int Orders = 100'000;
constexpr int Goods = 100'000;

std::unique_ptr<Database> g_db;

QString order(int i) { return QStringLiteral("D%1").arg(i, 6, 10, QLatin1Char('0')); }
QString product(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')); }

void build(Database& db)
{
    if (db.tableExists(QStringLiteral("明细")))
        return;
    // One large load, generated inside SQLite: one statement per table instead of a
    // million bound round trips. The tables are made in the same transaction, so an
    // interrupted load leaves nothing behind and the next run builds again. A rollback
    // journal and a large cache keep the WAL from growing with every spilled page.
    db.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db.exec(QStringLiteral("PRAGMA cache_size=-400000"));
    Transaction t(db);
    db.exec(QStringLiteral("CREATE TABLE 订单(单号 Varchar(20), 合计 Double Precision)"));
    db.exec(QStringLiteral("CREATE TABLE 明细(单号 Varchar(20), 商品 Varchar(20), 数量 Double Precision, 金额 Double Precision)"));
    db.exec(QStringLiteral("CREATE TABLE 库存(编号 Varchar(20), 库存数量 Double Precision)"));
    // Built by concatenation: QString::arg would read printf's "%06d" as a place marker.
    const auto numbers = [](int count) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ")
               + QString::number(count) + QStringLiteral(") ");
    };
    db.exec(numbers(Orders) + QStringLiteral("INSERT INTO 订单(单号, 合计) SELECT printf('D%06d', i), 100.0 FROM n"));
    db.exec(numbers(Goods) + QStringLiteral("INSERT INTO 库存(编号, 库存数量) SELECT printf('P%06d', i), 1000.0 FROM n"));
    db.exec(numbers(Lines) + QStringLiteral("INSERT INTO 明细(单号, 商品, 数量, 金额) SELECT printf('D%06d', i % ")
            + QString::number(Orders) + QStringLiteral("), printf('P%06d', (i * 7) % ") + QString::number(Goods)
            + QStringLiteral("), 1.0, 10.0 FROM n"));
    t.commit();
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void setIndexes(Database& db, bool on)
{
    const QList<std::pair<QString, QString>> wanted{{QStringLiteral("明细"), QStringLiteral("单号")},
                                                    {QStringLiteral("订单"), QStringLiteral("单号")},
                                                    {QStringLiteral("库存"), QStringLiteral("编号")}};
    if (on) {
        for (const auto& [table, field] : wanted)
            Indexes::ensureOnField(db, table, field);
        return;
    }
    QSqlQuery q = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'kx_%'"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    for (const QString& n : names)
        db.exec(QStringLiteral("DROP INDEX ") + n);
}

TableFields lineFields()
{
    TableFields f;
    f.names = QStringList{QStringLiteral("单号"), QStringLiteral("商品"), QStringLiteral("数量"), QStringLiteral("金额")};
    f.aliases = f.names;
    f.typeNames = QStringList{QStringLiteral("ftString"), QStringLiteral("ftString"), QStringLiteral("ftFloat"), QStringLiteral("ftFloat")};
    return f;
}

TableFields orderFields()
{
    TableFields f;
    f.names = QStringList{QStringLiteral("单号"), QStringLiteral("合计")};
    f.aliases = f.names;
    f.typeNames = QStringList{QStringLiteral("ftString"), QStringLiteral("ftFloat")};
    return f;
}

// Each iteration adds a line of the next order, for the next product; the rows added
// are removed afterwards so every run starts from the same tables.
void cleanUp(Database& db)
{
    db.exec(QStringLiteral("DELETE FROM 明细 WHERE 金额 = 12.5"));
}

void BM_LineWriteCorePath(benchmark::State& state)
{
    Database& db = *g_db;
    setIndexes(db, state.range(0) != 0);
    auto orders = std::make_shared<RecordStore>(db, QStringLiteral("订单"), orderFields());
    auto linesStore = std::make_shared<RecordStore>(db, QStringLiteral("明细"), lineFields());
    RecordStore& lines = *linesStore;
    FormulaUpdates formula({{QStringLiteral("金额"), QStringLiteral("数量*6.25")}}, linesStore);
    StockUpdates stock(QList<StockRule>{{AddAllayVariant::Add, QStringLiteral("数量"), QStringLiteral("库存"),
                                         QStringLiteral("库存数量"), QStringLiteral("商品"), QStringLiteral("编号"), {}}});
    SummationUpdates sum(SummationRule{QStringLiteral("订单"), QStringLiteral("单号"), QStringLiteral("明细"), QStringLiteral("单号"),
                                       {{QStringLiteral("金额"), QStringLiteral("合计")}}},
                         orders, std::make_shared<WriteHookChain>());
    WriteHookChain hooks;
    hooks.add(&formula);
    hooks.add(&stock);
    hooks.add(&sum);
    int i = 0;
    for (auto _ : state) {
        ++i;
        lines.insert({{QStringLiteral("单号"), order(i % Orders)}, {QStringLiteral("商品"), product(i % Goods)},
                      {QStringLiteral("数量"), 2.0}},
                     &hooks);
    }
    // After the loop nothing is timed (pausing there aborts the run).
    cleanUp(db);
}

void BM_LineWriteBareStatements(benchmark::State& state)
{
    Database& db = *g_db;
    setIndexes(db, state.range(0) != 0);
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO 明细(单号, 商品, 数量) VALUES(?, ?, ?) RETURNING rowid"));
    QSqlQuery formula = db.prepare(QStringLiteral("UPDATE 明细 SET 金额 = (数量*6.25) WHERE rowid = ?"));
    QSqlQuery stock = db.prepare(QStringLiteral("UPDATE 库存 SET 库存数量 = 库存数量 + ? WHERE 编号 = ?"));
    QSqlQuery sum = db.prepare(QStringLiteral("SELECT SUM(金额) FROM 明细 WHERE 单号 = ?"));
    QSqlQuery master = db.prepare(QStringLiteral("UPDATE 订单 SET 合计 = ? WHERE 单号 = ?"));
    int i = 0;
    for (auto _ : state) {
        ++i;
        Transaction t(db);
        insert.bindValue(0, order(i % Orders));
        insert.bindValue(1, product(i % Goods));
        insert.bindValue(2, 2.0);
        Database::run(insert);
        insert.next();
        const QVariant row = insert.value(0);
        insert.finish();
        formula.bindValue(0, row);
        Database::run(formula);
        stock.bindValue(0, 2.0);
        stock.bindValue(1, product(i % Goods));
        Database::run(stock);
        sum.bindValue(0, order(i % Orders));
        Database::run(sum);
        sum.next();
        const QVariant total = sum.value(0);
        sum.finish();
        master.bindValue(0, total);
        master.bindValue(1, order(i % Orders));
        Database::run(master);
        t.commit();
    }
    // After the loop nothing is timed (pausing there aborts the run).
    cleanUp(db);
}

// A master move: the level-2 grid shows the lines of the next order.
void BM_Level2Open(benchmark::State& state)
{
    Database& db = *g_db;
    setIndexes(db, state.range(0) != 0);
    // The grid is opened once with its table; each move sets the link's condition, as
    // the level grid does.
    TableWindowModel model(db);
    model.setCountLater(true);
    model.setSource(QStringLiteral("明细"), LevelLink::condition(db.dialect(), QStringLiteral("单号"), order(0)));
    int i = 0;
    for (auto _ : state) {
        ++i;
        model.setCondition(LevelLink::condition(db.dialect(), QStringLiteral("单号"), order(i % Orders)));
        benchmark::DoNotOptimize(model.data(model.index(0, 0)));
    }
}

void BM_Level2BareCountAndPage(benchmark::State& state)
{
    Database& db = *g_db;
    setIndexes(db, state.range(0) != 0);
    QSqlQuery count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM 明细 WHERE 单号 = ?"));
    QSqlQuery page = db.prepare(QStringLiteral("SELECT rowid, * FROM 明细 WHERE 单号 = ? ORDER BY rowid LIMIT 200"));
    int i = 0;
    for (auto _ : state) {
        ++i;
        count.bindValue(0, order(i % Orders));
        Database::run(count);
        count.next();
        benchmark::DoNotOptimize(count.value(0));
        count.finish();
        page.bindValue(0, order(i % Orders));
        Database::run(page);
        while (page.next())
            benchmark::DoNotOptimize(page.value(1));
        page.finish();
    }
}

BENCHMARK(BM_LineWriteBareStatements)->Arg(1)->ArgName("indexed")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_LineWriteCorePath)->Arg(1)->ArgName("indexed")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_Level2BareCountAndPage)->Arg(1)->ArgName("indexed")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level2Open)->Arg(1)->ArgName("indexed")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineWriteBareStatements)->Arg(0)->ArgName("indexed")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LineWriteCorePath)->Arg(0)->ArgName("indexed")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Level2BareCountAndPage)->Arg(0)->ArgName("indexed")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Level2Open)->Arg(0)->ArgName("indexed")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return kesto::bench::runOnSqliteFile(argc, argv, QStringLiteral("kesto_relations_bench.db"), g_db, build);
}
