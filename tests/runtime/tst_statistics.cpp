/*
 * Tests the statistics commands of the main form's query system: menu routing, general statistics,
 * plain and master-detail print layouts, grouped summaries, charts by month and year, the
 * field-choosing grid and page previews. init starts a session and cleanup ends it around every
 * test. The tests drive form_ over db_ and count what messenger_ recorded. openQuery attaches the
 * statistics commands, opens a table, enters the query system and clears earlier messages, so
 * counts start at zero. Results are read back from grid cells, footers, saved ini entries,
 * exported workbook and document parts, and generated documents. The screenshots test only runs
 * when KESTO_SCREENSHOT_DIR is set.
 */
#include "core/config/ConfigFile.h"
#include "core/grid/TableWindowModel.h"
#include "core/statistics/PrintFields.h"
#include "runtime/reports/PagePreview.h"
#include "runtime/shell/MainMenus.h"
#include "core/statistics/ReportRows.h"
#include "runtime/statistics/GridPrinter.h"
#include "runtime/statistics/MainFormStatistics.h"
#include "runtime/statistics/PickGrid.h"
#include "runtime/statistics/StatisticsWidgets.h"
#include "runtime/statistics/SummaryPanel.h"
#include "runtime/statistics/TChartForm.h"
#include "runtime/statistics/TComForm.h"
#include "runtime/statistics/TPrintForm.h"
#include "runtime/statistics/TSumRepForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QListWidget>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include "core/exchange/ZipParts.h"
#include "support/MainFormSession.h"

using namespace kesto;

class TestStatistics : public QObject, protected test::MainFormSession {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void commandsNeedTheQuerySystem();
    void menuCommandsOpenTheirDialogs_data();
    void menuCommandsOpenTheirDialogs();
    void generalStatisticsFillsTheGrid();
    void pickGridRules();
    void plainReportPagesAndLayout();
    void masterDetailReportLayouts();
    void summaryReportGroupsAndTotals();
    void dropDownListsCloseAndLeaveTheWindowWorking();
    void summaryNumbersShowAsTheGridsDo();
    void chartByMonth();
    void demoOutboundOrdersSpreadOverMonthsAndYears_data();
    void demoOutboundOrdersSpreadOverMonthsAndYears();
    void chartGridHasRoomForRows();
    void previewFitsThePageOnceShown();
    void screenshots();

private:
    void openQuery(const char* table)
    {
        // The statistics commands are attached before the table opens and before any menu command
        // is triggered; every test using openQuery starts this way.
        statistics_ = new MainFormStatistics(*form_);
        form_->openTableItem(QString::fromUtf8(table));
        form_->enterQuerySystem();
        // Opening a table and entering the query system may post messages; clearing them lets
        // tests assert exact counts.
        messenger_.shown.clear();
    }
    // The plain print form's source comes from whatever table the form currently shows.
    TPrintForm::Source printSource() { return MainFormStatistics::listSource(*form_); }
    MainFormStatistics* statistics_ = nullptr;
};

void TestStatistics::init()
{
    startSession();
}

void TestStatistics::cleanup()
{
    endSession();
}

void TestStatistics::commandsNeedTheQuerySystem()
{
    statistics_ = new MainFormStatistics(*form_);
    form_->openTableItem(QStringLiteral("商品"));
    // The entry system, not the query system: both commands must refuse, each with its own message
    // in trigger order.
    form_->enterEntrySystem();
    messenger_.shown.clear();
    form_->menus().action(QStringLiteral("统计报表/一般统计"))->trigger();
    form_->menus().action(QStringLiteral("统计报表/普通报表"))->trigger();
    QCOMPARE(messenger_.shown.size(), 2);
    QCOMPARE(messenger_.shown[0].text, QStringLiteral("查询状态才能统计！  "));
    QCOMPARE(messenger_.shown[1].text, QStringLiteral("查询状态才能打印！  "));
}

void TestStatistics::menuCommandsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dialog");
    // Rows are named by menu path; 文件/打印 reaches the same TPrintForm as 统计报表/普通报表.
    for (const auto& [path, dialog] : {std::pair{"统计报表/一般统计", "TComForm"}, {"统计报表/普通报表", "TPrintForm"},
                                       {"文件/打印", "TPrintForm"}, {"统计报表/汇总报表", "TSumRepForm"},
                                       {"统计报表/图表分析", "TChartForm"}})
        QTest::newRow(path) << QString::fromUtf8(path) << QString::fromUtf8(dialog);
}

// The menu hands these commands on by their path; each must reach its dialog.
void TestStatistics::menuCommandsOpenTheirDialogs()
{
    QFETCH(QString, path);
    QFETCH(QString, dialog);
    openQuery("商品");
    // Exactly one dialog, the expected one, opens, and no message is shown.
    QCOMPARE(dialogsOpenedBy(path), QStringList{dialog});
    QVERIFY(messenger_.shown.isEmpty());
}

void TestStatistics::generalStatisticsFillsTheGrid()
{
    openQuery("商品");
    // The condition limits the query to 食品 rows, so every figure below comes from that subset.
    form_->runQuery(QStringLiteral("类别 = '食品'"), {});
    const QueryFields fields = QueryFields::ofTable(db_->dialect(), form_->currentTable(), form_->fields());
    // The dialog gets the query's FROM text and condition, so it counts the same rows the form
    // shows.
    TComForm dialog(*db_, fields, form_->dataModel()->fromText(), form_->dataModel()->condition());
    // 单价 and 库存数量 are the numeric fields.
    QCOMPARE(dialog.grid()->rowCount(), 2);
    // Nothing chosen: only the count runs and no row changes.
    dialog.compute();
    QVERIFY(dialog.grid()->cellText(0, 2).isEmpty());
    // choose(row, index) puts offered field 1, 库存数量, into row 0. Columns 2, 3 and 5 of that row
    // then read 2, 420 and 300.
    dialog.grid()->choose(0, 1);
    dialog.compute();
    QCOMPARE(dialog.grid()->cellText(0, 1), QStringLiteral("库存数量"));
    QCOMPARE(dialog.grid()->cellText(0, 2), QStringLiteral("2"));
    QCOMPARE(dialog.grid()->cellText(0, 3), QStringLiteral("420"));
    QCOMPARE(dialog.grid()->cellText(0, 5), QStringLiteral("300"));
    // Choosing all fields fills rows in offered order: 单价 in row 0 and 库存数量 in row 1, which keeps
    // its 420 in column 3.
    dialog.allFields()->setChecked(true);
    dialog.compute();
    QCOMPARE(dialog.grid()->cellText(0, 1), QStringLiteral("单价"));
    QCOMPARE(dialog.grid()->cellText(0, 4), QStringLiteral("36.75"));
    QCOMPARE(dialog.grid()->cellText(1, 3), QStringLiteral("420"));
    QCOMPARE(dialog.table().size(), 3);
    QVERIFY(messenger_.shown.isEmpty());
    // Shown, the last column ends inside the grid's view, beside its scroll bar.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int last = dialog.grid()->columnCount() - 1;
    // The right edge of the last column must not pass the viewport's width, so no column hides
    // under the scroll bar.
    QVERIFY(dialog.grid()->columnViewportPosition(last) + dialog.grid()->columnWidth(last)
            <= dialog.grid()->viewport()->width());

    // "数据统计表" in a workbook and a document, read back.
    QTemporaryDir dir;
    QVERIFY(dialog.exportTo(dir.filePath(QStringLiteral("s.xlsx"))));
    QVERIFY(dialog.exportTo(dir.filePath(QStringLiteral("s.docx"))));
    // Each export is a zip; the sheet and document parts are unpacked as text to look for the
    // title, a field name and a value.
    const QString sheet = test::zipPart(dir.filePath(QStringLiteral("s.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString doc = test::zipPart(dir.filePath(QStringLiteral("s.docx")), QStringLiteral("word/document.xml"));
    for (const QString& part : {sheet, doc}) {
        QVERIFY(part.contains(QStringLiteral("数据统计表")));
        QVERIFY(part.contains(QStringLiteral("库存数量")));
        QVERIFY(part.contains(QStringLiteral("36.75")));
    }
    // A file that cannot be written is reported and leaves nothing behind.
    QVERIFY(!dialog.exportTo(dir.filePath(QStringLiteral("missing/s.docx"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing/s.docx"))));
    QCOMPARE(messenger_.shown.size(), 1);
}

void TestStatistics::pickGridRules()
{
    PickGrid grid({QStringLiteral("序号"), QStringLiteral("字段名"), QStringLiteral("宽度"), QStringLiteral("字段号")}, 1);
    grid.setOffered({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The filler writes each chosen field's offered index into column 3 of its row.
    grid.setFiller([&](int row, int index) { grid.setCellText(row, 3, QString::number(index)); });
    grid.choose(1, 0); // below an empty row: dropped silently
    QVERIFY(grid.filledNames().isEmpty());
    QVERIFY(messenger_.shown.isEmpty());
    grid.choose(0, 0);
    // Index 0 was already placed in row 0, so placing it again in row 1 is refused with one
    // message.
    grid.choose(1, 0); // twice
    QCOMPARE(messenger_.shown.size(), 1);
    QCOMPARE(messenger_.shown[0].text, QStringLiteral("此字段已被设置！  "));
    grid.selectAll();
    QCOMPARE(grid.filledNames(), (QStringList{"a", "b", "c"}));
    // "删除" closes the gap: the rows below are still printed and saved.
    grid.setCurrentCell(0, 1);
    grid.deleteRow(0);
    QCOMPARE(grid.filledNames(), (QStringList{"b", "c"}));
    QCOMPARE(grid.cellText(0, 0), QStringLiteral("1"));
    QCOMPARE(grid.cellText(0, 3), QStringLiteral("1"));
}

void TestStatistics::plainReportPagesAndLayout()
{
    openQuery("商品");
    {
        TPrintForm dialog(*db_, printSource());
        // With no field chosen, preview shows the message and builds nothing.
        dialog.preview(); // no field: refused
        QCOMPARE(messenger_.shown.size(), 1);
        QCOMPARE(messenger_.shown[0].text, QStringLiteral("没有设置打印字段！  "));
        dialog.grid()->selectAll();
        // selectAll fills rows 0 to 6 and more; removing 备注 at row 6 leaves 6 filled rows before
        // the layout is saved.
        dialog.grid()->deleteRow(6); // 备注
        dialog.saveLayout();
        auto doc = dialog.document();
        QVERIFY(doc);
        QCOMPARE(doc->pageCount(), 1);
        PagePreview preview(doc, QStringLiteral("打印预览"));
        QCOMPARE(preview.pageCount(), 1);
        QTemporaryDir dir;
        preview.savePdf(dir.filePath(QStringLiteral("plain.pdf")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("plain.pdf"))).size() > 1000);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        // Prints through a QPrinter set to PDF output; a file over 1000 bytes shows that a page
        // was drawn.
        preview.printTo(printer, 1, 1);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("printed.pdf"))).size() > 1000);
    }
    // Reopening restores the saved columns and widths.
    TPrintForm again(*db_, printSource());
    QCOMPARE(again.grid()->filledRows(), 6);
    QCOMPARE(again.grid()->cellText(5, 1), QStringLiteral("库存数量"));
    const ConfigFile ini(Folders::programIniPath());
    // Under 商品Printm1 the key 6 reads 5: the sixth row, 0-based row 5, holds offered field 5,
    // 库存数量.
    QCOMPARE(ini.readString(QStringLiteral("商品Printm1"), QStringLiteral("6")), QStringLiteral("5"));
}

void TestStatistics::masterDetailReportLayouts()
{
    openQuery("商品");
    // A plain table yields no master-detail source, so the plain print form is used.
    QVERIFY(!MainFormStatistics::masterDetailSource(*form_)); // a plain table
    form_->openTableItem(QStringLiteral("入库单主从表"));
    form_->enterQuerySystem();
    const auto source = MainFormStatistics::masterDetailSource(*form_);
    QVERIFY(source);
    QCOMPARE(source->detailTable, QStringLiteral("入库明细"));
    {
        TPrintForm dialog(*db_, *source);
        QVERIFY(dialog.detailGrid());
        dialog.grid()->choose(0, 0);
        dialog.grid()->choose(1, 1);
        dialog.detailGrid()->choose(0, 2);
        dialog.detailGrid()->choose(1, 5);
        dialog.saveLayout();
        auto doc = dialog.document();
        QVERIFY(doc);
        QCOMPARE(doc->pageCount(), 1);
        // Draws the single page onto a white image of the page's size.
        QImage page(doc->pageSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        doc->drawPage(p, 0);
    }
    // Each detail table of a master keeps its own layout.
    const ConfigFile ini(Folders::programIniPath());
    // The section name joins master and detail table. Detail key 2 reads 5, the field chosen in
    // row 1, and master key 1 reads 0, the field chosen in row 0.
    QCOMPARE(ini.readString(QStringLiteral("入库单入库明细Printd1"), QStringLiteral("2")), QStringLiteral("5"));
    QCOMPARE(ini.readString(QStringLiteral("入库单入库明细Printm1"), QStringLiteral("1")), QStringLiteral("0"));
    TPrintForm again(*db_, *source);
    QCOMPARE(again.detailGrid()->filledNames(), (QStringList{"商品名称", "金额"}));
}

void TestStatistics::summaryReportGroupsAndTotals()
{
    openQuery("商品");
    TSumRepForm dialog(*db_, form_->currentSystem());
    QVERIFY(dialog.panel()->tableBox()->findText(QStringLiteral("入库明细")) >= 0);
    dialog.panel()->chooseTable(QStringLiteral("入库明细"));
    // Choosing 入库明细 ticks its three numeric fields as sums without further input.
    QCOMPARE(dialog.panel()->sums()->checkedItems(), (QStringList{"数量", "单价", "金额"}));
    dialog.run(); // grouping without group fields: nothing
    // With grouping chosen but no group field, run builds no statement.
    QVERIFY(dialog.grid()->statement().isEmpty());
    dialog.panel()->groups()->setChecked(QStringLiteral("单号"), true);
    dialog.run();
    QCOMPARE(dialog.grid()->model()->rowCount(), 2);
    QCOMPARE(dialog.grid()->footer().value(0), QStringLiteral("合计"));
    QCOMPARE(dialog.grid()->footer().value(3), QStringLiteral("1216")); // 金额总和
    // Not grouped, with a condition: every column, sums under the ticked ones.
    dialog.groupingBox()->setCurrentIndex(1);
    dialog.panel()->conditions()->setRow(0, QStringLiteral("商品名称"), 0, QStringLiteral("方便面"));
    dialog.run();
    QCOMPARE(dialog.grid()->model()->rowCount(), 1);
    QCOMPARE(dialog.grid()->footer().value(5), QStringLiteral("546"));
    auto doc = dialog.document();
    QVERIFY(doc);
    QCOMPARE(doc->pageCount(), 1);
    QTemporaryDir dir;
    QVERIFY(dialog.exportTo(dir.filePath(QStringLiteral("r.xlsx"))));
    QVERIFY(test::zipPart(dir.filePath(QStringLiteral("r.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"))
                .contains(QStringLiteral("方便面")));
    // A value the column cannot take is reported and leaves the grid empty.
    dialog.panel()->conditions()->setRow(1, QStringLiteral("数量"), 0, QStringLiteral("x"));
    dialog.run();
    QVERIFY(!messenger_.shown.isEmpty());
    QVERIFY(dialog.grid()->statement().isEmpty());
}

// A ticked field's list closes on a click outside it and on Escape, writing the ticked
// names; the window then takes clicks again: "开始汇总" runs the summary.
void TestStatistics::dropDownListsCloseAndLeaveTheWindowWorking()
{
    openQuery("商品");
    TSumRepForm dialog(*db_, form_->currentSystem());
    dialog.panel()->chooseTable(QStringLiteral("入库明细"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CheckListEdit* groups = dialog.panel()->groups();
    groups->showList();
    QVERIFY(groups->listShown());
    const QList<QListWidgetItem*> found = groups->list()->findItems(QStringLiteral("单号"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.first()->setCheckState(Qt::Checked);
    // Through the window system, as a real click outside reaches the open popup.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, QPoint(dialog.width() - 5, dialog.height() - 5));
    // QTRY_VERIFY polls, because the list may close only after the event loop runs.
    QTRY_VERIFY(!groups->listShown());
    // Closing writes the ticked names into the edit; with one tick, the text is just 单号.
    QCOMPARE(groups->text(), QStringLiteral("单号"));

    CheckListEdit* sums = dialog.panel()->sums();
    sums->showList();
    QVERIFY(sums->listShown());
    QTest::keyClick(sums->list(), Qt::Key_Escape);
    QTRY_VERIFY(!sums->listShown());

    QToolButton* start = nullptr;
    // Finds the tool button by its caption; if several matched, the last would be used.
    for (QToolButton* b : dialog.findChildren<QToolButton*>())
        if (b->text() == QStringLiteral("开始汇总"))
            start = b;
    QVERIFY(start);
    QTest::mouseClick(start, Qt::LeftButton);
    // The click runs the summary grouped by 单号, as ticked above: 2 rows and the 1216 total again.
    QCOMPARE(dialog.grid()->model()->rowCount(), 2);
    QCOMPARE(dialog.grid()->footer().value(3), QStringLiteral("1216"));
}

// Sums of floating values show in the "0.##" style in the cells, the footer and the
// printout, not as the raw double 0.30000000000000004.
void TestStatistics::summaryNumbersShowAsTheGridsDo()
{
    openQuery("商品");
    // Two lines on order Z9 priced 0.1 and 0.2, whose sum as a double is 0.30000000000000004.
    for (double price : {0.1, 0.2})
        db_->insertRow(QStringLiteral("入库明细"), {QStringLiteral("单号"), QStringLiteral("单价")}, {QStringLiteral("Z9"), price});
    TSumRepForm dialog(*db_, form_->currentSystem());
    dialog.panel()->chooseTable(QStringLiteral("入库明细"));
    dialog.panel()->groups()->setChecked(QStringLiteral("单号"), true);
    dialog.run();
    TableWindowModel* model = dialog.grid()->model();
    // Column of the 单价 sum. It must be past column 0, which holds the group value.
    const int price = int(model->columnNames().indexOf(QStringLiteral("单价总和")));
    QVERIFY(price > 0);
    int z9 = -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == QStringLiteral("Z9"))
            z9 = r;
    QVERIFY(z9 >= 0);
    QCOMPARE(model->index(z9, price).data().toString(), QStringLiteral("0.3"));
    // At most two decimals, optionally negative, e.g. 0.3 or 1216; 0.30000000000000004 fails.
    const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d{1,2})?$"));
    const QStringList footer = dialog.grid()->footer();
    // Column 0 is skipped because it holds the row label rather than a number.
    for (int c = 1; c < footer.size(); ++c)
        QVERIFY2(footer[c].isEmpty() || number.match(footer[c]).hasMatch(), qPrintable(footer[c]));
    // The printed rows for Z9 must show the same 0.3 as the grid cell.
    const QList<QStringList> printed = gridRows(*db_, *dialog.grid())->rows(0, 100);
    bool found = false;
    for (const QStringList& row : printed)
        if (row.value(0) == QStringLiteral("Z9")) {
            found = true;
            QCOMPARE(row.value(price), QStringLiteral("0.3"));
        }
    QVERIFY(found);
}

void TestStatistics::chartByMonth()
{
    openQuery("商品");
    TChartForm dialog(*db_, form_->currentSystem());
    dialog.panel()->chooseTable(QStringLiteral("入库单"));
    dialog.panel()->groups()->setChecked(QStringLiteral("日期"), true);
    dialog.setTimeGroup(SummaryStatement::TimeGroup::Month);
    dialog.analyse();
    const BarChartData& data = dialog.chart()->data();
    QCOMPARE(data.title, QStringLiteral("入库单拄状分析图"));
    QVERIFY(!data.labels.isEmpty());
    // The first bar's label is year and month, e.g. 2026-12.
    QCOMPARE(data.labels.first(), QStringLiteral("2026-12"));
    QCOMPARE(data.series.size(), 1);
    QCOMPARE(data.series[0].title, QStringLiteral("合计金额"));
    QTemporaryDir dir;
    QVERIFY(saveChartPng(data, dir.filePath(QStringLiteral("chart.png"))));
    QVERIFY(!QImage(dir.filePath(QStringLiteral("chart.png"))).isNull());

    // Another table: its own columns; staff by the year they joined, in year order.
    dialog.panel()->chooseTable(QStringLiteral("员工"));
    dialog.panel()->groups()->setChecked(QStringLiteral("入职时间"), true);
    dialog.setTimeGroup(SummaryStatement::TimeGroup::Year);
    dialog.analyse();
    // Labels run in ascending year order, and the grid's footer sums the 工资 column to 21500.
    QCOMPARE(dialog.chart()->data().labels, (QStringList{"2010", "2012", "2015"}));
    QCOMPARE(dialog.chart()->data().series.first().title, QStringLiteral("工资"));
    QCOMPARE(dialog.grid()->footer().value(1), QStringLiteral("21500"));
    // A condition value the column cannot take: the message, an empty grid and chart.
    dialog.panel()->conditions()->setRow(0, QStringLiteral("工资"), 0, QStringLiteral("many"));
    dialog.analyse();
    QCOMPARE(messenger_.shown.size(), 1);
    QVERIFY(dialog.chart()->data().labels.isEmpty());
    QVERIFY(dialog.grid()->statement().isEmpty());
}

// The demo's outbound orders reach back over years: both time groupings show several
// bars, ordered by year and month as numbers.
void TestStatistics::demoOutboundOrdersSpreadOverMonthsAndYears_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("year") << int(SummaryStatement::TimeGroup::Year) << QStringList{"2024", "2025", "2026"};
    QTest::newRow("month") << int(SummaryStatement::TimeGroup::Month)
                           << QStringList{"2024-10", "2025-9", "2026-1", "2026-5", "2026-8", "2026-10", "2026-11", "2026-12"};
}

void TestStatistics::demoOutboundOrdersSpreadOverMonthsAndYears()
{
    QFETCH(int, time);
    QFETCH(QStringList, labels);
    openQuery("商品");
    TChartForm dialog(*db_, form_->currentSystem());
    dialog.panel()->chooseTable(QStringLiteral("出库单"));
    dialog.panel()->groups()->setChecked(QStringLiteral("日期"), true);
    dialog.setTimeGroup(SummaryStatement::TimeGroup(time));
    dialog.analyse();
    QCOMPARE(dialog.chart()->data().labels, labels);
    // The grid lists the groups in the bars' order.
    QStringList rows;
    // Column 0 of each grid row must repeat the chart labels in the same order.
    for (int r = 0; r < dialog.grid()->model()->rowCount(); ++r)
        rows << dialog.grid()->model()->index(r, 0).data().toString();
    QCOMPARE(rows, labels);
}

// The result grid gets a fair share of the window beside the chart: several rows show
// at the window's first size.
void TestStatistics::chartGridHasRoomForRows()
{
    openQuery("商品");
    TChartForm dialog(*db_, form_->currentSystem());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QTableView* view = dialog.grid()->view();
    // The viewport must fit at least four rows of the default height, e.g. 120 px for 30 px rows.
    QVERIFY2(view->viewport()->height() >= 4 * view->verticalHeader()->defaultSectionSize(),
             qPrintable(QString::number(view->viewport()->height())));
    QVERIFY(dialog.chart()->height() >= dialog.grid()->height());
}

// A fitting zoom chosen before the window shows fits the view it gets, not the view's
// size before the first layout.
void TestStatistics::previewFitsThePageOnceShown()
{
    BarChartData data;
    data.labels = {QStringLiteral("2026")};
    PagePreview preview(chartDocument(data), QStringLiteral("打印图表"));
    // The fitting zoom is chosen before show, while the view still has its size from before the
    // first layout.
    preview.fitPage();
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    const QWidget* view = preview.findChild<QScrollArea*>()->viewport();
    const QLabel* page = preview.findChild<QLabel*>(QStringLiteral("pageImage"));
    QVERIFY(page->width() <= view->width() && page->height() <= view->height());
    // The page must also fill over 90% of one viewport dimension, e.g. over 720 px of an 800 px
    // width, so it was not fitted to a smaller earlier size.
    QVERIFY2(page->width() > view->width() * 9 / 10 || page->height() > view->height() * 9 / 10,
             qPrintable(QStringLiteral("%1x%2").arg(page->width()).arg(page->height())));
    // The zoom box names the fitting zoom 整页.
    QCOMPARE(preview.findChild<QComboBox*>(QStringLiteral("zoomBox"))->currentText(), QStringLiteral("整页"));
}

void TestStatistics::screenshots()
{
    const QString out = qEnvironmentVariable("KESTO_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("KESTO_SCREENSHOT_DIR not set");
    openQuery("商品");
    // Shows the widget, waits until it is exposed plus 200 ms, and saves its grab as out/name.png.
    const auto shoot = [&](QWidget& w, const QString& name) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(200);
        QVERIFY(w.grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    {
        const QueryFields fields = QueryFields::ofTable(db_->dialect(), form_->currentTable(), form_->fields());
        TComForm dialog(*db_, fields, form_->dataModel()->fromText(), {});
        dialog.allFields()->setChecked(true);
        dialog.compute();
        shoot(dialog, QStringLiteral("general-statistics"));
    }
    {
        TPrintForm dialog(*db_, printSource());
        dialog.grid()->selectAll();
        dialog.closingEdit()->setText(QStringLiteral("制表：张伟"));
        dialog.pageNumberBox()->setChecked(true);
        shoot(dialog, QStringLiteral("print-form"));
        PagePreview preview(dialog.document(), QStringLiteral("打印预览"));
        shoot(preview, QStringLiteral("print-preview"));
    }
    {
        TSumRepForm dialog(*db_, form_->currentSystem());
        dialog.panel()->chooseTable(QStringLiteral("入库明细"));
        dialog.panel()->groups()->setChecked(QStringLiteral("商品名称"), true);
        dialog.run();
        shoot(dialog, QStringLiteral("summary-report"));
        // The open field list is a window of its own: the screen shows both.
        dialog.panel()->sums()->showList();
        QTest::qWait(200);
        // The open list is a window of its own, so the whole screen is grabbed to show it with the
        // dialog. It is hidden again before the preview.
        QVERIFY(dialog.screen()->grabWindow(0).save(out + QStringLiteral("/summary-report-list.png")));
        dialog.panel()->sums()->hideList();
        PagePreview preview(dialog.document(), QStringLiteral("打印预览"));
        shoot(preview, QStringLiteral("summary-preview"));
    }
    {
        TChartForm dialog(*db_, form_->currentSystem());
        dialog.panel()->chooseTable(QStringLiteral("入库明细"));
        dialog.panel()->groups()->setChecked(QStringLiteral("商品名称"), true);
        dialog.analyse();
        shoot(dialog, QStringLiteral("chart"));
        dialog.panel()->chooseTable(QStringLiteral("员工"));
        dialog.panel()->groups()->setChecked(QStringLiteral("入职时间"), true);
        dialog.setTimeGroup(SummaryStatement::TimeGroup::Year);
        dialog.analyse();
        shoot(dialog, QStringLiteral("chart-by-year"));
        dialog.panel()->chooseTable(QStringLiteral("出库单"));
        dialog.panel()->groups()->setChecked(QStringLiteral("日期"), true);
        dialog.setTimeGroup(SummaryStatement::TimeGroup::Month);
        dialog.analyse();
        shoot(dialog, QStringLiteral("chart-by-month"));
        PagePreview preview(chartDocument(dialog.chart()->data()), QStringLiteral("打印图表"));
        preview.fitPage();
        shoot(preview, QStringLiteral("chart-preview"));
    }
    {
        form_->openTableItem(QStringLiteral("入库单主从表"));
        form_->enterQuerySystem();
        // masterDetailReportLayouts shows this table has a master-detail source, so it is
        // dereferenced directly.
        TPrintForm dialog(*db_, *MainFormStatistics::masterDetailSource(*form_));
        dialog.grid()->selectAll();
        dialog.detailGrid()->selectAll();
        dialog.pageNumberBox()->setChecked(true);
        shoot(dialog, QStringLiteral("master-detail-form"));
        PagePreview preview(dialog.document(), QStringLiteral("打印预览"));
        shoot(preview, QStringLiteral("master-detail-preview"));
    }
}

// One QApplication runs all the slots, each between init and cleanup.
QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
