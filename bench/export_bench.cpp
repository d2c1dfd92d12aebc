// Export of a 1,000,000-row, 8-column table to .xlsx, .docx and CSV through the real exporter,
// and the backup of that database. Baselines, run beside it (figures in the closing
// note): xlsx_baseline (bare libxlsxwriter, constant memory, the same cells),
// `sqlite3 -csv FILE "SELECT * FROM 货物" > out.csv` and `sqlite3 FILE ".backup out.db"`.
// KESTO_BENCH_ROWS sets another row count.

#include "BenchMain.h"

#include "core/exchange/SystemBackup.h"
#include "core/exchange/TableExport.h"

#include <QDate>
#include <QSqlQuery>

#include <QDir>
#include <QFile>

using namespace kesto;

namespace {

// runOnSqliteFile opens and fills this database before any benchmark runs, and resets it after
// they all finish.
std::unique_ptr<Database> db;

// KESTO_BENCH_ROWS overrides the default of 1,000,000. A value that is not a number converts to 0.
qint64 rowCount()
{
    const QByteArray env = qgetenv("KESTO_BENCH_ROWS");
    return env.isEmpty() ? 1000000 : env.toLongLong();
}

// The table is kept when its count already equals rowCount(). Otherwise it is emptied and refilled
// in one transaction, and 编号 is left to AUTOINCREMENT because it is not among the bound columns.
void build(Database& d)
{
    d.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS 货物(编号 INTEGER PRIMARY KEY AUTOINCREMENT, 名称 VARCHAR(20), "
                          "类别 VARCHAR(10), 数量 INTEGER, 单价 FLOAT, 金额 FLOAT, 日期 DATE, 备注 VARCHAR(40))"));
    if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM 货物")).toLongLong() == rowCount())
        return;
    d.exec(QStringLiteral("DELETE FROM 货物"));
    Transaction t(d);
    QSqlQuery insert = d.prepareInsert(QStringLiteral("货物"), {QStringLiteral("名称"), QStringLiteral("类别"),
                                                              QStringLiteral("数量"), QStringLiteral("单价"),
                                                              QStringLiteral("金额"), QStringLiteral("日期"),
                                                              QStringLiteral("备注")});
    // Dates cycle over 9,000 days from 2000-01-01 and are stored as ISO strings. Categories repeat
    // every 17 rows and remarks every 313.
    const QDate start(2000, 1, 1);
    for (qint64 i = 0; i < rowCount(); ++i) {
        insert.bindValue(0, QStringLiteral("商品%1").arg(i));
        insert.bindValue(1, QStringLiteral("类别%1").arg(i % 17));
        insert.bindValue(2, int(i % 1000));
        insert.bindValue(3, double(i % 997) / 7.0);
        insert.bindValue(4, double(i % 991) * 3.25);
        insert.bindValue(5, start.addDays(i % 9000).toString(Qt::ISODate));
        insert.bindValue(6, QStringLiteral("备注文字 %1").arg(i % 313));
        Database::run(insert);
    }
    t.commit();
}

// All eight columns are exported, 编号 included, and each name is passed twice to ExportField.
exchange::ExportSource source()
{
    exchange::ExportSource s;
    s.table = QStringLiteral("货物");
    const QList<std::pair<const char*, FieldKind>> columns{
        {"编号", FieldKind::AutoInc}, {"名称", FieldKind::String}, {"类别", FieldKind::String},
        {"数量", FieldKind::Integer}, {"单价", FieldKind::Float},   {"金额", FieldKind::Float},
        {"日期", FieldKind::Date},    {"备注", FieldKind::String}};
    for (const auto& [name, kind] : columns)
        s.fields << exchange::ExportField{QString::fromUtf8(name), QString::fromUtf8(name), kind};
    return s;
}

// The three export benchmarks differ only in the suffix given here. Items processed is iterations
// × rowCount(), and the output file is removed once the loop ends.
void exportTo(benchmark::State& state, const QString& suffix)
{
    const QString path = QDir::temp().filePath(QStringLiteral("export_bench.") + suffix);
    for (auto _ : state)
        benchmark::DoNotOptimize(exchange::exportRows(*db, source(), path, {false, exchange::DocumentForm::Table}));
    state.SetItemsProcessed(state.iterations() * rowCount());
    QFile::remove(path);
}

void BM_ExportXlsx(benchmark::State& state) { exportTo(state, QStringLiteral("xlsx")); }
void BM_ExportCsv(benchmark::State& state) { exportTo(state, QStringLiteral("csv")); }
void BM_ExportDocx(benchmark::State& state) { exportTo(state, QStringLiteral("docx")); }

// Copies the SQLite file named in the open connection's settings, while that connection stays
// open.
void BM_Backup(benchmark::State& state)
{
    const QString target = QDir::temp().filePath(QStringLiteral("export_bench_backup.db"));
    for (auto _ : state)
        exchange::copySqliteDatabase(db->settings().sqliteFile, target);
    QFile::remove(target);
}

// Iterations(1): each export runs once, over the whole table.
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportDocx)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOnSqliteFile(argc, argv, QStringLiteral("export_bench.db"), db, build);
}
