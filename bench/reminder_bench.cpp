// The reminder check after logon on a 1,000,000-row table with about 1% of the rows
// due (11 days out of three years), beside a bare COUNT(*) over the same date range on
// the same connection. The check's own time is what it adds to the start.
//
// The table is built once and kept in the temporary folder (kesto_reminder_bench.db);
// delete the file to build it again.

#include "bench/BenchMain.h"
#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "core/reminders/Reminders.h"

#include <QDir>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kesto;

namespace {

constexpr int Rows = 1'000'000;
constexpr int SpreadDays = 3 * 365;
constexpr int Day = 10;
const QDate Today(2026, 6, 1);
std::unique_ptr<Database> g_db;
std::unique_ptr<ConfigFile> g_ini;

void build(Database& db)
{
    if (!db.tableExists(QStringLiteral("合同")) || db.scalar(QStringLiteral("SELECT COUNT(*) FROM 合同")).toInt() != Rows) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS 合同"));
        db.exec(QStringLiteral(
            "CREATE TABLE 合同(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 到期 DateTime, 主题 Varchar(40), 金额 Float)"));
        QRandomGenerator rng(5);
        const QDate first = Today.addDays(-SpreadDays / 2);
        Transaction t(db);
        QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO 合同 VALUES(?, ?, ?, ?)"));
        for (int i = 1; i <= Rows; ++i) {
            const QDate d = first.addDays(rng.bounded(SpreadDays));
            insert.bindValue(0, i);
            insert.bindValue(1, (i % 2 ? d.toString(Qt::ISODate)
                                       : d.toString(Qt::ISODate) + QStringLiteral(" %1:00:00").arg(i % 24, 2, 10, QLatin1Char('0'))));
            insert.bindValue(2, QStringLiteral("合同%1").arg(i));
            insert.bindValue(3, rng.bounded(100000) * 0.01);
            Database::run(insert);
        }
        t.commit();
    }
    g_ini = std::make_unique<ConfigFile>(QDir::temp().filePath(QStringLiteral("kesto_reminder_bench.ini")));
    g_ini->update([](IniDocument& doc) {
        doc.setValue(QStringLiteral("SysName"), QStringLiteral("合同管理"), QStringLiteral("合同管理"));
        doc.setValue(QStringLiteral("合同管理Table"), QStringLiteral("合同"), QStringLiteral("合同"));
    });
    Reminders::write(*g_ini, {QStringLiteral("合同"), QStringLiteral("到期"), Day, QStringLiteral("主题"),
                              QStringLiteral("金额")});
}

void BM_ReminderCheck(benchmark::State& state)
{
    int lines = 0;
    for (auto _ : state) {
        const ReminderCheck found = Reminders::check(*g_db, *g_ini, {QStringLiteral("合同管理")}, Today);
        lines = int(found.lines.size());
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
}

void BM_BareRangeCount(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q = g_db->prepare(QStringLiteral("SELECT COUNT(*) FROM 合同 WHERE 到期>=? AND 到期<?"));
        q.addBindValue(Today.toString(Qt::ISODate));
        q.addBindValue(Today.addDays(Day + 1).toString(Qt::ISODate));
        Database::run(q);
        q.next();
        benchmark::DoNotOptimize(q.value(0).toInt());
    }
}

BENCHMARK(BM_ReminderCheck)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareRangeCount)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return kesto::bench::runOnSqliteFile(argc, argv, QStringLiteral("kesto_reminder_bench.db"), g_db, build);
}
