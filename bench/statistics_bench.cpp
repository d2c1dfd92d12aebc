// Statistics, printed lists and charts over a table of a million rows, each beside the
// bare statement it cannot do without:
//  - general statistics of every numeric field beside a bare COUNT(*);
//  - the first and the last page of a printed list (rows read and drawn) beside the bare
//    query of those rows: the time to a page must not grow with its number;
//  - the month chart statement beside a bare GROUP BY of the same expression.
//
// The table is built once and kept in the temporary folder (kesto_statistics_bench.db);
// delete the file to build it again.

#include "core/db/Database.h"
#include "core/statistics/BarChart.h"
#include "core/statistics/GeneralStatistics.h"
#include "core/statistics/PrintFields.h"
#include "core/statistics/ReportRows.h"
#include "core/statistics/SummaryStatement.h"
#include "reportdesigner/render/ListReport.h"

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kesto;

namespace {

constexpr int TableRows = 1'000'000;
std::unique_ptr<Database> g_db;

void build(Database& db)
{
    if (db.tableExists(QStringLiteral("货物")) && db.scalar(QStringLiteral("SELECT COUNT(*) FROM 货物")).toInt() == TableRows)
        return;
    db.exec(QStringLiteral("DROP TABLE IF EXISTS 货物"));
    db.exec(QStringLiteral("CREATE TABLE 货物(编号 INTEGER PRIMARY KEY, 名称 Varchar(20), 单价 Float, 数量 Integer, "
                           "金额 Money, 日期 Date)"));
    Transaction t(db);
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO 货物 VALUES(?, ?, ?, ?, ?, ?)"));
    const QDate day(2004, 1, 1);
    for (int i = 1; i <= TableRows; ++i) {
        insert.bindValue(0, i);
        insert.bindValue(1, QStringLiteral("商品%1").arg(i));
        insert.bindValue(2, (i % 10007) * 0.37);
        insert.bindValue(3, i % 500);
        insert.bindValue(4, (i % 10007) * 0.37 * (i % 500));
        insert.bindValue(5, day.addDays(i % 7300).toString(Qt::ISODate));
        Database::run(insert);
    }
    t.commit();
}

QueryFields goods()
{
    QueryFields f;
    f.names = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单价"), QStringLiteral("数量"),
               QStringLiteral("金额"), QStringLiteral("日期")};
    f.displayNames = f.names;
    f.typeNames = {QStringLiteral("ftAutoInc"), QStringLiteral("ftString"), QStringLiteral("ftFloat"),
                   QStringLiteral("ftInteger"), QStringLiteral("ftCurrency"), QStringLiteral("ftDate")};
    f.columns = f.names;
    return f;
}

void BM_BareCount(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货物")).toLongLong());
}

void BM_GeneralStatistics(benchmark::State& state)
{
    const QueryFields f = goods();
    for (auto _ : state)
        benchmark::DoNotOptimize(GeneralStatistics::compute(*g_db, f, QStringLiteral("货物"),
                                                            GeneralStatistics::numericFields(f), {}));
}

// A printed list of four columns in the order of 数量 (the key breaking ties): arg 0 the
// first page, arg 1 the last.
std::shared_ptr<report::ListReport> goodsList()
{
    QList<SqlReportRows::Column> data{{QStringLiteral("名称"), FieldKind::String}, {QStringLiteral("单价"), FieldKind::Float},
                                      {QStringLiteral("数量"), FieldKind::Integer}, {QStringLiteral("日期"), FieldKind::Date}};
    auto rows = std::make_shared<SqlReportRows>(*g_db, QStringLiteral("货物"), QString(), QStringLiteral("编号"), data);
    const QList<int> lefts = PrintFields::columnLefts(true, 50, {100, 100, 100, 100}, 5);
    QList<report::ListColumn> columns;
    for (int i = 0; i < 4; ++i)
        columns.append({QStringLiteral("列%1").arg(i), lefts[i], 100});
    report::ListReportSettings s;
    s.title = QStringLiteral("数据表");
    s.pageNumber = true;
    return std::make_shared<report::ListReport>(s, columns, rows);
}

void BM_PlainReportPage(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state) {
        auto report = goodsList();
        pages = report->pageCount();
        QImage image(report->pageSize(), QImage::Format_RGB32);
        QPainter p(&image);
        report->drawPage(p, state.range(0) == 0 ? 0 : pages - 1);
    }
    state.counters["pages"] = pages;
}

void BM_BarePageRows(benchmark::State& state)
{
    const report::RowPages pages(goodsList()->heights(), TableRows);
    const int page = state.range(0) == 0 ? 0 : pages.pageCount() - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_db->scalar(QStringLiteral("SELECT COUNT(*) FROM 货物")).toLongLong());
        QSqlQuery q = g_db->query(QStringLiteral("SELECT 名称, 单价, 数量, 日期 FROM 货物 ORDER BY 编号 LIMIT %1 OFFSET %2")
                                      .arg(pages.rowsOn(page))
                                      .arg(pages.firstRow(page)));
        while (q.next())
            benchmark::DoNotOptimize(q.value(0).toString());
    }
}

void BM_ChartByMonth(benchmark::State& state)
{
    SummaryStatement::ChartRequest r;
    r.table = QStringLiteral("货物");
    r.groups = {QStringLiteral("日期")};
    r.groupKinds = {FieldKind::Date};
    r.fields = {QStringLiteral("数量")};
    r.time = SummaryStatement::TimeGroup::Month;
    const SummaryStatement::ChartStatement s = SummaryStatement::chart(g_db->dialect(), r);
    int bars = 0;
    for (auto _ : state)
        bars = int(readBarChart(*g_db, s, {}).labels.size());
    state.counters["bars"] = bars;
}

void BM_BareGroupBy(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlQuery q = g_db->query(QStringLiteral("SELECT CAST(YEAR(日期) AS TEXT)||'-'||CAST(MONTH(日期) AS TEXT), SUM(数量) "
                                                 "FROM 货物 GROUP BY 1"));
        while (q.next())
            benchmark::DoNotOptimize(q.value(1).toDouble());
    }
}

BENCHMARK(BM_BareCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralStatistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePageRows)->Arg(0)->Arg(1)->ArgName("last")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReportPage)->Arg(0)->Arg(1)->ArgName("last")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartByMonth)->Unit(benchmark::kMillisecond);

} // namespace

// Drawing text needs the GUI application (without a screen).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ConnectionSettings s;
    s.kind = DbKind::SQLite;
    s.sqliteFile = QDir::temp().filePath(QStringLiteral("kesto_statistics_bench.db"));
    s.createIfMissing = true;
    g_db = Database::open(s);
    build(*g_db);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db.reset();
    return 0;
}
