// Importing a CSV file of 8 columns, and a workbook (.xlsx) of the same rows as Excel
// writes it (texts in the shared strings, the date as a styled number), through the real path (the streaming reader, the
// value checks, the prepared statement or COPY in one transaction) beside the database's
// own loader of the same file into the same schema, in one run: the sqlite3 shell's
// ".import" and psql's "\copy" (on the server named by KESTO_TEST_PG_HOST, as the tests
// use it). Arguments: rows.
//
// The files live in the temporary folder (kesto_import_bench_*.csv, built once). Memory
// counters are in MB: peak_growth_MB is the highest resident size above the start of
// that benchmark. cpu_s is this process's CPU time per run; a loader run as a program of
// its own reports its CPU time as child_cpu_s (a server's own work is in neither).
// Times and rows_per_s are wall-clock: a loader's work is in another process.

#include "BenchMain.h"
#include "core/db/Database.h"
#include "core/importing/CsvSource.h"
#include "core/importing/ImportWriter.h"
#include "core/importing/XlsxSource.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <memory>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <sys/resource.h>

using namespace kesto;
using kesto::bench::MemoryWatch;

namespace {

const QString Table = QStringLiteral("货物");
const QString Names = QStringLiteral("货号, 品名, 规格, 数量, 单价, 金额, 日期, 备注");
const QString Columns = QStringLiteral("货号 Varchar(20), 品名 Varchar(40), 规格 Varchar(20), 数量 Integer, "
                                       "单价 Double Precision, 金额 Double Precision, 日期 Varchar(10), 备注 Varchar(40)");
const QString PgSchema = QStringLiteral("kesto_import_bench");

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

void zipEntry(QuaZip& zip, const QString& name, const QByteArray& bytes)
{
    QuaZipFile f(&zip);
    f.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
    f.write(bytes);
    f.close();
}

// The CSV file's rows as a workbook.
QString xlsxFile(qint64 rows)
{
    const QString path = QDir::temp().filePath(QStringLiteral("kesto_import_bench_%1.xlsx").arg(rows));
    if (QFile::exists(path))
        return path;
    QuaZip zip(path);
    zip.open(QuaZip::mdCreate);
    zipEntry(zip, QStringLiteral("xl/workbook.xml"),
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
             "<sheet name=\"货物\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zipEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"),
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    zipEntry(zip, QStringLiteral("xl/styles.xml"),
             "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs count=\"2\">"
             "<xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>");
    QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    QHash<QByteArray, int> index;
    const auto shared = [&](const QByteArray& text) {
        auto it = index.find(text);
        if (it == index.end()) {
            it = index.insert(text, int(index.size()));
            strings += "<si><t>" + text + "</t></si>";
        }
        return QByteArray::number(*it);
    };
    QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const char* letters = "ABCDEFGH";
    const QList<QByteArray> heads = QByteArray("货号,品名,规格,数量,单价,金额,日期,备注").split(',');
    sheet += "<row r=\"1\">";
    for (int c = 0; c < 8; ++c)
        sheet += QByteArray("<c r=\"") + letters[c] + "1\" t=\"s\"><v>" + shared(heads.at(c)) + "</v></c>";
    sheet += "</row>";
    for (qint64 i = 0; i < rows; ++i) {
        const QByteArray r = QByteArray::number(i + 2);
        const auto cell = [&](int c, const QByteArray& attrs, const QByteArray& v) {
            sheet += QByteArray("<c r=\"") + letters[c] + r + "\"" + attrs + "><v>" + v + "</v></c>";
        };
        sheet += "<row r=\"" + r + "\">";
        cell(0, " t=\"s\"", shared("H" + QByteArray::number(i)));
        cell(1, " t=\"s\"", shared("螺丝, 十字"));
        cell(2, " t=\"s\"", shared("M" + QByteArray::number(i % 20)));
        cell(3, "", QByteArray::number(i % 1000));
        cell(4, "", QByteArray::number(1.25 + double(i % 100)));
        cell(5, "", QByteArray::number(double(i % 1000) * 1.25));
        cell(6, " s=\"1\"", QByteArray::number(QDate(1899, 12, 30).daysTo(QDate(2024, 1 + i % 12, 1 + i % 28))));
        cell(7, " t=\"s\"", shared("第" + QByteArray::number(i) + "批"));
        sheet += "</row>";
    }
    zipEntry(zip, QStringLiteral("xl/sharedStrings.xml"), strings + "</sst>");
    zipEntry(zip, QStringLiteral("xl/worksheets/sheet1.xml"), sheet + "</sheetData></worksheet>");
    zip.close();
    return path;
}

// CPU seconds of this process (self) or of its finished children.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Process and child CPU per run over one benchmark.
class CpuWatch {
public:
    CpuWatch() : self_(cpuSeconds(RUSAGE_SELF)), children_(cpuSeconds(RUSAGE_CHILDREN)) {}
    void report(benchmark::State& state) const
    {
        const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["cpu_s"] = (cpuSeconds(RUSAGE_SELF) - self_) / runs;
        state.counters["child_cpu_s"] = (cpuSeconds(RUSAGE_CHILDREN) - children_) / runs;
    }

private:
    double self_, children_;
};

// The shell fills columns by position, so its table has no key column in front.
std::unique_ptr<Database> freshSqlite(const QString& name, bool withKey = true)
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

// A fresh schema with the table on the test server, or nullptr without one.
std::unique_ptr<Database> freshPostgres()
{
    const QString host = qEnvironmentVariable("KESTO_TEST_PG_HOST");
    if (host.isEmpty())
        return nullptr;
    ConnectionSettings s;
    s.kind = DbKind::PostgreSQL;
    s.host = host;
    s.databaseName = qEnvironmentVariable("KESTO_TEST_PG_DB", QStringLiteral("kesto_test"));
    s.userName = qEnvironmentVariable("KESTO_TEST_PG_USER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("KESTO_TEST_PG_PASSWORD");
    auto db = Database::open(s);
    db->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(PgSchema));
    db->exec(QStringLiteral("CREATE SCHEMA %1").arg(PgSchema));
    db->exec(QStringLiteral("SET search_path TO %1").arg(PgSchema));
    db->exec(QStringLiteral("CREATE TABLE %1(编号 SERIAL PRIMARY KEY, %2)").arg(Table, Columns));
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

// The file's columns onto the fields of the same name.
const ImportMapping Mapping{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}};

void importInto(benchmark::State& state, const std::function<std::unique_ptr<Database>()>& fresh, bool workbook = false)
{
    const qint64 rows = state.range(0);
    const QString csv = workbook ? xlsxFile(rows) : csvFile(rows);
    const MemoryWatch memory;
    const CpuWatch cpu;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = fresh();
        if (!db) {
            state.SkipWithError("no PostgreSQL server (KESTO_TEST_PG_HOST)");
            return;
        }
        state.ResumeTiming();
        std::unique_ptr<ImportSource> source;
        if (workbook)
            source = std::make_unique<XlsxSource>(csv);
        else
            source = std::make_unique<CsvSource>(csv);
        ImportWriter writer(*db, Table, fields());
        const ImportResult r = writer.run(*source, Mapping);
        if (r.rows != rows) {
            state.SkipWithError("rows missing");
            break;
        }
        db.reset(); // closing is part of the import (the WAL is written back)
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    memory.report(state);
    cpu.report(state);
}

void BM_ImportCsvSqlite(benchmark::State& state)
{
    importInto(state, [] { return freshSqlite(QStringLiteral("kesto_import_bench.db")); });
}

void BM_ImportXlsxSqlite(benchmark::State& state)
{
    importInto(state, [] { return freshSqlite(QStringLiteral("kesto_import_bench.db")); }, true);
}

// The readers alone, every value of every row, no database.
void readAll(benchmark::State& state, bool workbook)
{
    const qint64 rows = state.range(0);
    const QString path = workbook ? xlsxFile(rows) : csvFile(rows);
    for (auto _ : state) {
        std::unique_ptr<ImportSource> source;
        if (workbook)
            source = std::make_unique<XlsxSource>(path);
        else
            source = std::make_unique<CsvSource>(path);
        QVariantList row;
        qint64 n = 0;
        while (source->next(row))
            ++n;
        if (n != rows)
            state.SkipWithError("rows missing");
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadCsv(benchmark::State& state)
{
    readAll(state, false);
}

void BM_ReadXlsx(benchmark::State& state)
{
    readAll(state, true);
}

void BM_ImportCsvPostgres(benchmark::State& state)
{
    importInto(state, [] { return freshPostgres(); });
}

// Runs a loader program per iteration; `prepare` makes its empty table first.
void runLoader(benchmark::State& state, const QString& program, const QStringList& arguments,
               const std::function<bool()>& prepare, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    const qint64 rows = state.range(0);
    if (program.isEmpty()) {
        state.SkipWithError("loader program not found");
        return;
    }
    const CpuWatch cpu;
    for (auto _ : state) {
        state.PauseTiming();
        if (!prepare()) {
            state.SkipWithError("no database for the loader");
            return;
        }
        state.ResumeTiming();
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        p.waitForFinished(-1);
        if (p.exitCode() != 0 || !p.readAllStandardError().isEmpty()) {
            state.SkipWithError("the loader failed");
            break;
        }
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    cpu.report(state);
}

// The baseline: the shell's own CSV import into the same schema (in WAL mode, as ours).
void BM_SqliteShellImport(benchmark::State& state)
{
    const QString csv = csvFile(state.range(0));
    const QString file = QDir::temp().filePath(QStringLiteral("kesto_import_bench_shell.db"));
    runLoader(state, QStandardPaths::findExecutable(QStringLiteral("sqlite3")),
              {file, QStringLiteral("PRAGMA journal_mode=WAL;"), QStringLiteral(".import --csv --skip 1 %1 %2").arg(csv, Table)},
              [] {
                  freshSqlite(QStringLiteral("kesto_import_bench_shell.db"), false).reset();
                  return true;
              });
}

// The baseline: psql's "\copy" of the file into the same table on the same server.
void BM_PsqlCopy(benchmark::State& state)
{
    const QString csv = csvFile(state.range(0));
    const QString server = qEnvironmentVariable("KESTO_TEST_PG_HOST");
    const QString host = server.section(QLatin1Char(':'), 0, 0);
    const QString port = server.section(QLatin1Char(':'), 1, 1);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=%1").arg(PgSchema));
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-h"), host, QStringLiteral("-U"),
                     qEnvironmentVariable("KESTO_TEST_PG_USER", QStringLiteral("postgres")), QStringLiteral("-d"),
                     qEnvironmentVariable("KESTO_TEST_PG_DB", QStringLiteral("kesto_test")), QStringLiteral("-c"),
                     QStringLiteral("\\copy %1(%2) FROM '%3' WITH (FORMAT csv, HEADER true)").arg(Table, Names, csv)};
    if (!port.isEmpty())
        args << QStringLiteral("-p") << port;
    runLoader(state, QStandardPaths::findExecutable(QStringLiteral("psql")), args, [] { return freshPostgres() != nullptr; },
              env);
}

BENCHMARK(BM_ImportCsvSqlite)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ImportXlsxSqlite)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadCsv)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadXlsx)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SqliteShellImport)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ImportCsvPostgres)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PsqlCopy)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
