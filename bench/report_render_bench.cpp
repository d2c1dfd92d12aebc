// Rendering a master-detail report (master rows with three detail rows each) into page
// files, beside the bare work any renderer must do: one query of the master rows, one
// prepared detail query per master row, the same texts and frames drawn with the same
// fonts into pictures with the same page breaks, saved as page files.
// On a shared machine count instructions instead of time (one iteration each):
//   valgrind --tool=callgrind build/bin/report_render_bench --benchmark_filter='^BM_RenderReport/1000$'
//   valgrind --tool=callgrind build/bin/report_render_bench --benchmark_filter='^BM_BareQueryAndDraw/1000$'

#include "bench/BenchMain.h"
#include "core/config/ConfigFile.h"
#include "core/metadata/RelationSections.h"
#include "core/statistics/ReportRows.h"
#include "reportdesigner/render/MasterDetailReport.h"
#include "reportdesigner/render/PageSink.h"
#include "reportdesigner/render/ReadSnapshot.h"
#include "reportdesigner/render/ReportRenderer.h"

#include <QDate>
#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace kesto;
using namespace kesto::report;

namespace {

// Master and detail table names; main writes a relation section linking them by 编号>货号, which is
// what lets the renderer find each master row's lines.
const QString Master = QStringLiteral("货物");
const QString Lines = QStringLiteral("货物明细");
// The order matches the columns of 货物 and the SELECT in bareQueryAndDraw, so there master.value(i)
// is MasterFields[i].
const QStringList MasterFields = {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("规格"),
                                  QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("金额"),
                                  QStringLiteral("日期")};
const QStringList LineFields = {QStringLiteral("货号"), QStringLiteral("品名"), QStringLiteral("件数")};
// 编号 runs from 1 to MaxRows, so each benchmark argument picks the first N master rows through
// condition(). For example, Arg(1000) renders 1,000 masters and 3,000 lines.
constexpr int MaxRows = 100000;
constexpr int LinesPerRow = 3;
// Band heights: page header, title, column header, detail, detail row, detail footer,
// summary, page footer.
constexpr int HeaderH = 30, TitleH = 40, ColumnsH = 24, DetailH = 22, LineH = 18, LineFooterH = 18, SummaryH = 24,
              FooterH = 24;

// Opened by runOnSqliteFile in main and shared by every benchmark below.
std::unique_ptr<Database> g_db;
// Path of the sys.ini written in main; ReportRenderer receives it through ReportSource.
QString g_ini;

// Builds both tables at most once per file, because runOnSqliteFile keeps the database between
// runs.
void build(Database& db)
{
    // Only the detail count is checked: 100,000 × 3 = 300,000 rows means the last run finished.
    // Any other count drops and rebuilds both tables.
    if (db.tableExists(Lines) && db.scalar(QStringLiteral("SELECT COUNT(*) FROM 货物明细")).toInt() == MaxRows * LinesPerRow)
        return;
    db.exec(QStringLiteral("DROP TABLE IF EXISTS 货物"));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS 货物明细"));
    db.exec(QStringLiteral("CREATE TABLE 货物(编号 INTEGER PRIMARY KEY, 名称 Varchar(20), 规格 Varchar(30), 单价 Float, "
                           "数量 Integer, 金额 Float, 日期 Date)"));
    db.exec(QStringLiteral("CREATE TABLE 货物明细(货号 Integer, 品名 Varchar(20), 件数 Integer)"));
    // A single transaction around all 400,000 inserts.
    Transaction t(db);
    QSqlQuery master = db.prepare(QStringLiteral("INSERT INTO 货物 VALUES(?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery line = db.prepare(QStringLiteral("INSERT INTO 货物明细 VALUES(?, ?, ?)"));
    for (int i = 1; i <= MaxRows; ++i) {
        master.addBindValue(i);
        master.addBindValue(QStringLiteral("货物%1").arg(i));
        master.addBindValue(QStringLiteral("规格%1").arg(i % 97));
        // The sample values repeat in cycles. For i = 401: 单价 = 1.25, 数量 = 1, 金额 = 1.25.
        master.addBindValue(1.25 * (i % 400));
        master.addBindValue(i % 50);
        // 金额 is always 单价 × 数量, the column that the summary band sums.
        master.addBindValue(1.25 * (i % 400) * (i % 50));
        // The date cycles through 365 days starting from the first day of the year.
        master.addBindValue(QDate(2026, 1, 1).addDays(i % 365).toString(Qt::ISODate));
        Database::run(master);
        for (int k = 0; k < LinesPerRow; ++k) {
            line.addBindValue(i);
            line.addBindValue(QStringLiteral("零件%1").arg(k));
            line.addBindValue(k + 1);
            Database::run(line);
        }
    }
    t.commit();
    // The index is created after the bulk load, so the inserts do not maintain it.
    // BM_RenderReportWithoutLinkIndex drops it and creates it again.
    db.exec(QStringLiteral("CREATE INDEX 货物明细_货号 ON 货物明细(货号)"));
}

// Adds an element to a band and gives it the column's left edge and width, inset 2 pixels top and
// bottom. A 22-high band gives edges 2 to 20.
ReportElement& text(ReportTemplate& t, ElementKind kind, int band, int left, int width, int height)
{
    ReportElement& e = t.addElement(kind, band, 0, 0, {});
    e.setEdges(left, 2, left + width, height - 2);
    return e;
}

// The report: page x of y in the page header, a title, seven column labels, seven fields
// framed in the detail band, three fields a detail row, a detail-footer sum, a summary
// sum and today's date in the page footer.
ReportTemplate design()
{
    // Every x position here is repeated, offset by the margin l, in bareQueryAndDraw so that both
    // draw the same page.
    ReportTemplate t;
    t.sysName = QStringLiteral("仓库");
    t.tableName = Master;
    // Marks one fixed band present, sets its height, and returns it so the caller can take its id
    // or set its frames.
    auto band = [&](BandKind kind, int height) -> ReportBand& {
        ReportBand& b = t.fixedBand(kind);
        b.present = true;
        b.height = height;
        return b;
    };
    const int header = band(BandKind::PageHeader, HeaderH).id;
    // Page number at x 500 and page count at 600, matching l+500 and l+600 in the baseline.
    ReportElement& page = text(t, ElementKind::SysData, header, 500, 80, HeaderH);
    page.dataType = QStringLiteral("dtPageNumber");
    page.prefix = QStringLiteral("第");
    page.postfix = QStringLiteral("页");
    text(t, ElementKind::SysData, header, 600, 80, HeaderH).dataType = QStringLiteral("dtPageCount");
    text(t, ElementKind::Label, band(BandKind::Title, TitleH).id, 200, 300, TitleH).text = QStringLiteral("货物清单");
    const int columns = band(BandKind::ColumnHeader, ColumnsH).id;
    ReportBand& detail = band(BandKind::Detail, DetailH);
    // These frames correspond to the three drawLine calls for the left, right and bottom edges in
    // the baseline.
    detail.leftFrame = detail.rightFrame = detail.bottomFrame = true;
    for (int i = 0; i < MasterFields.size(); ++i) {
        text(t, ElementKind::Label, columns, i * 100, 96, ColumnsH).text = MasterFields[i];
        ReportElement& f = text(t, ElementKind::Text, detail.id, i * 100, 96, DetailH);
        f.tableName = Master;
        f.fieldName = MasterFields[i];
    }
    // A zero-width vertical line at x 100, matching the baseline's divider at l+100.
    text(t, ElementKind::VLine, detail.id, 100, 0, DetailH);
    // addDetailTable is called once, so the new table is at index 0.
    t.addDetailTable();
    t.detailTables[0].tableName = Lines;
    t.detailTables[0].height = LineH;
    for (int i = 0; i < LineFields.size(); ++i) {
        // Line fields at x 100, 220 and 340, each 110 wide.
        ReportElement& f = text(t, ElementKind::Text, t.detailTables[0].id, 100 + i * 120, 110, LineH);
        f.tableName = Lines;
        f.fieldName = LineFields[i];
    }
    t.addDetailFooter(0);
    t.detailFooters[0].height = LineFooterH;
    // Placed at x 340, under the third line field 件数, which it sums per master row.
    ReportElement& lineSum = text(t, ElementKind::Stat, t.detailFooters[0].id, 340, 110, LineFooterH);
    lineSum.fieldName = QStringLiteral("件数");
    lineSum.statType = QStringLiteral("stSUM");
    // Sums 金额 over the whole report, like the baseline's SUM query.
    ReportElement& sum = text(t, ElementKind::Stat, band(BandKind::Summary, SummaryH).id, 500, 100, SummaryH);
    sum.fieldName = QStringLiteral("金额");
    sum.statType = QStringLiteral("stSUM");
    text(t, ElementKind::SysData, band(BandKind::PageFooter, FooterH).id, 0, 120, FooterH).dataType =
        QStringLiteral("dtDate");
    return t;
}

// Used by the baseline query, the renderer's source and SqlReportRows. For example, 1000 gives "编号
// <= 1000".
QString condition(int rows) { return QStringLiteral("编号 <= %1").arg(rows); }

// Reports the page count of the last iteration. kIsIterationInvariantRate multiplies pages by the
// number of iterations and divides by the total time, giving pages per second. pass1_ms is
// reported only when a first-pass time is given.
void countPages(benchmark::State& state, int pages, double pass1Seconds = 0)
{
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    if (pass1Seconds > 0)
        state.counters["pass1_ms"] = pass1Seconds * 1000;
}

// Baseline: the same drawing without a template, a paginator or statistics queries
// (the detail sums are added up while the rows are drawn).
int bareQueryAndDraw(Database& db, int rows, const QString& folder)
{
    // footerTop = 1123 − 38 − 24 = 1061. Content must end at or above it, and the date is drawn
    // there.
    const int l = 38, pageW = 794, pageH = 1123, top = 38, footerTop = pageH - 38 - FooterH;
    const QFont font(QStringLiteral("宋体"), 9);
    const int flags = Qt::AlignLeft | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextDontClip;
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Prepared once and bound again for each master row.
    QSqlQuery lines = db.prepare(QStringLiteral("SELECT 货号,品名,件数 FROM 货物明细 WHERE 货号 = ?"));
    QSqlQuery master = db.query(QStringLiteral("SELECT 编号,名称,规格,单价,数量,金额,日期 FROM 货物 WHERE ")
                                + condition(rows) + QStringLiteral(" ORDER BY 编号"));
    PictureFolderSink sink(folder);
    // Stays null until the first page; room() uses the null to open page 1.
    QPainter* p = nullptr;
    int page = 0, y = 0;
    // As the report does: no page header on page 1; the column header on page 1 and
    // again after a page that ended at a detail band.
    auto startPage = [&](bool columnHeader) {
        p = &sink.beginPage(pageW, pageH);
        p->fillRect(QRect(0, 0, pageW, pageH), Qt::white);
        p->setFont(font);
        ++page;
        y = top;
        // Page 1 gets the title and no page header; later pages get the header instead.
        if (page > 1) {
            p->drawText(QRect(l + 500, y + 2, 80, HeaderH), flags, QStringLiteral("第%1页").arg(page));
            // The single pass cannot know the total, so the page-count field is drawn as a
            // placeholder.
            p->drawText(QRect(l + 600, y + 2, 80, HeaderH), flags, QStringLiteral("?"));
            y += HeaderH;
        } else {
            p->drawText(QRect(l + 200, y + 2, 300, TitleH), flags, QStringLiteral("货物清单"));
            y += TitleH;
        }
        if (columnHeader) {
            for (int i = 0; i < MasterFields.size(); ++i)
                p->drawText(QRect(l + i * 100 + 2, y + 2, 96, ColumnsH), flags, MasterFields[i]);
            y += ColumnsH;
        }
        // The footer is drawn when the page opens, at the fixed footerTop.
        p->drawText(QRect(l + 2, footerTop + 2, 120, FooterH), flags, today);
    };
    // Opens a page when there is none or the band would cross footerTop. The column header is
    // drawn on page 1 and after a break caused by a detail band. For example, at y = 1050 a detail
    // asks for 27 pixels; 1077 > 1061, so a new page starts with the column header.
    auto room = [&](int height, bool detailBand = false) {
        if (!p || y + height > footerTop) {
            if (p)
                sink.endPage();
            startPage(!p || detailBand);
        }
    };
    while (master.next()) {
        // Asks for DetailH + 5 = 27 pixels, so a detail band also moves to the next page when only
        // 22 to 26 pixels are left.
        room(DetailH + 5, true);
        // Frame lines: the left edge runs one pixel past the bottom, the bottom spans to 718, and
        // the divider at 100 is inset 2 at the top and 1 at the bottom.
        p->drawLine(l, y, l, y + DetailH + 1);
        p->drawLine(l + 717, y, l + 717, y + DetailH);
        p->drawLine(l, y + DetailH, l + 718, y + DetailH);
        p->drawLine(l + 100, y + 2, l + 100, y + DetailH - 1);
        for (int i = 0; i < MasterFields.size(); ++i)
            p->drawText(QRect(l + i * 100 + 2, y + 4, 94, DetailH - 6), flags, master.value(i).toString());
        y += DetailH;
        lines.addBindValue(master.value(0));
        Database::run(lines);
        // Totals column 2 (件数) for this master. With three lines of 1, 2 and 3 it prints 6.
        int sum = 0;
        while (lines.next()) {
            room(LineH);
            for (int i = 0; i < LineFields.size(); ++i)
                p->drawText(QRect(l + 102 + i * 120, y + 4, 108, LineH - 6), flags, lines.value(i).toString());
            sum += lines.value(2).toInt();
            y += LineH;
        }
        room(LineFooterH);
        p->drawText(QRect(l + 342, y + 4, 108, LineFooterH - 6), flags, QString::number(sum));
        y += LineFooterH;
    }
    // Even with no master rows room() opens page 1 here, so p is set before drawing.
    room(SummaryH);
    // The summary comes from its own SUM query with the same condition, not from the drawn rows.
    p->drawText(QRect(l + 502, y + 4, 98, SummaryH - 6), flags, db.scalar(QStringLiteral("SELECT SUM(金额) FROM 货物 WHERE ") + condition(rows)).toString());
    sink.endPage();
    return page;
}

void BM_BareQueryAndDraw(benchmark::State& state)
{
    // Measures memory across the whole loop and reports it after the counters.
    bench::MemoryWatch watch;
    int pages = 0;
    for (auto _ : state) {
        // A fresh folder each iteration; its page files are deleted at the end of the iteration,
        // inside the timed loop.
        QTemporaryDir folder;
        pages = bareQueryAndDraw(*g_db, int(state.range(0)), folder.path());
    }
    countPages(state, pages);
    watch.report(state);
}
BENCHMARK(BM_BareQueryAndDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RenderReport(benchmark::State& state)
{
    // The template is built once, outside the timed loop.
    const ReportTemplate t = design();
    bench::MemoryWatch watch;
    int pages = 0;
    double pass1 = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        // Held for the whole iteration, around both the counting and the drawing pass.
        const ReadSnapshot snapshot(*g_db);
        // Source: the row filter, ordering by 编号, the ini holding the link, and an empty last
        // member.
        ReportRenderer renderer(*g_db, t, ReportSource{condition(int(state.range(0))), QStringLiteral("编号"), g_ini, {}},
                                folder.path());
        // Pass 1 (pageCount) is timed on its own. The value from the last iteration becomes
        // pass1_ms.
        const auto start = std::chrono::steady_clock::now();
        renderer.pageCount();
        pass1 = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        PictureFolderSink sink(folder.path());
        // Returns the page count, which is kept from the last iteration.
        pages = renderer.render(sink);
    }
    countPages(state, pages, pass1);
    watch.report(state);
}
BENCHMARK(BM_RenderReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The detail link without an index: each statement over the detail table scans it, so
// the figure follows the number of detail statements (one per block of master rows,
// not two or three per master row).
void BM_RenderReportWithoutLinkIndex(benchmark::State& state)
{
    // Drops the index, runs the ordinary report benchmark on 300 masters in one iteration, then
    // creates the index again for the benchmarks that follow.
    g_db->exec(QStringLiteral("DROP INDEX IF EXISTS 货物明细_货号"));
    BM_RenderReport(state);
    g_db->exec(QStringLiteral("CREATE INDEX 货物明细_货号 ON 货物明细(货号)"));
}
BENCHMARK(BM_RenderReportWithoutLinkIndex)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

// By hand, for the memory bound: --benchmark_filter=BM_RenderReportLarge
void BM_RenderReportLarge(benchmark::State& state) { BM_RenderReport(state); }
// All 100,000 master rows in one iteration.
BENCHMARK(BM_RenderReportLarge)->Arg(MaxRows)->Iterations(1)->Unit(benchmark::kMillisecond);

// The printed master-detail list (the statistics menu's): every page laid out for the
// page count, then the first and the last page drawn, as the preview does.
void BM_PrintMasterDetailList(benchmark::State& state)
{
    const int rows = int(state.range(0));
    bench::MemoryWatch watch;
    int pages = 0;
    for (auto _ : state) {
        QList<SqlReportRows::Column> columns;
        QList<ListColumn> printed;
        // Printed columns at x 55 + i×100, each 96 wide.
        for (int i = 0; i < MasterFields.size(); ++i) {
            columns.append({MasterFields[i], FieldKind::String});
            printed.append({MasterFields[i], 55 + i * 100, 96});
        }
        // 编号 is added once more as the last column, marked as the link.
        columns.append({QStringLiteral("编号"), FieldKind::String}); // the link
        auto masters = std::make_shared<SqlReportRows>(*g_db, Master, condition(rows), QStringLiteral("编号"), columns);
        QList<ListColumn> detailColumns;
        for (int i = 0; i < LineFields.size(); ++i)
            detailColumns.append({LineFields[i], 100 + i * 120, 110});
        Database* db = g_db.get();
        // Prepares a new statement on each call and returns the three line values as strings. It
        // captures the raw Database pointer, which g_db keeps alive until main returns.
        auto details = [db](const QString& link) {
            QSqlQuery q = db->prepare(QStringLiteral("SELECT 货号, 品名, 件数 FROM 货物明细 WHERE 货号 = ?"));
            q.addBindValue(link);
            Database::run(q);
            QList<QStringList> out;
            while (q.next())
                out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
            return out;
        };
        ListReportSettings settings;
        settings.title = QStringLiteral("货物清单");
        settings.recordHeight = DetailH;
        settings.pageNumber = true;
        MasterDetailReport report(settings, printed, detailColumns, LineH, masters, details);
        // pageCount lays out every page. Only pages 0 and pages − 1 are then drawn into pictures.
        pages = report.pageCount();
        QPicture first, last;
        // Each painter is ended before the next one starts, which finishes its picture.
        QPainter p1(&first);
        report.drawPage(p1, 0);
        p1.end();
        QPainter p2(&last);
        report.drawPage(p2, pages - 1);
        p2.end();
    }
    countPages(state, pages);
    watch.report(state);
}
BENCHMARK(BM_PrintMasterDetailList)->Arg(10000)->Arg(MaxRows)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The directory lives until main returns, so sys.ini exists while every benchmark runs.
    QTemporaryDir ini;
    g_ini = ini.filePath(QStringLiteral("sys.ini"));
    // The system name 仓库 matches the template's sysName. The entry links 货物 to 货物明细 by 编号>货号.
    ConfigFile(g_ini).writeString(RelationSections::assoTable(QStringLiteral("仓库"), Master), Lines,
                                  QStringLiteral("编号>货号"));
    // A QGuiApplication is created, since the benchmarks set fonts and draw with QPainter.
    return bench::runOnSqliteFile<QGuiApplication>(argc, argv, QStringLiteral("kesto_report_render_bench.db"), g_db,
                                                   build);
}
