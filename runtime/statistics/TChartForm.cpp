/*
 * Provides the chart dialog and its bar chart outputs. The panel's choices become a ChartRequest
 * and SummaryStatement::chart builds the SQL. The FooterGrid shows the resulting rows with sums,
 * and readBarChart reads the same statement into the data the ChartView paints. The same
 * paintBarChart call draws on screen, into a one-page document for preview and PDF, and into a PNG
 * image. Printing the report does nothing until an analysis has succeeded, since it checks the
 * grid's statement.
 */
#include "runtime/statistics/TChartForm.h"

#include "controls/Messenger.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/reports/PagePreview.h"
#include "runtime/statistics/StatisticsWidgets.h"
#include "runtime/statistics/SummaryPanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace kesto {

// --- ChartView ---

ChartView::ChartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chartView"));
    setMinimumHeight(160);
    // The default data carries only a title, which is painted until the first analysis.
    data_.title = QStringLiteral("数据图表");
}

void ChartView::setData(BarChartData data)
{
    data_ = std::move(data);
    // update only schedules a repaint; paintEvent draws the stored data.
    update();
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBarChart(p, data_, rect());
}

void ChartView::mousePressEvent(QMouseEvent* e)
{
    // Any press emits clicked; the chart form uses it to close the panel's open lists.
    Q_EMIT clicked();
    QWidget::mousePressEvent(e);
}

namespace {

class ChartDocument : public report::PagedDocument {
public:
    explicit ChartDocument(BarChartData data) : data_(std::move(data)) {}
    int pageCount() override { return 1; }
    QSize pageSize() const override { return QSize(1123, 794); }
    // One page of fixed 1123 by 794 units, drawn inside a 38-unit margin on every side.
    void drawPage(QPainter& p, int) override { paintBarChart(p, data_, QRectF(38, 38, 1123 - 76, 794 - 76)); }

private:
    BarChartData data_;
};

} // namespace

std::shared_ptr<report::PagedDocument> chartDocument(const BarChartData& data)
{
    // The document holds its own copy of the data, so it is unaffected by later analyses.
    return std::make_shared<ChartDocument>(data);
}

bool saveChartPng(const BarChartData& data, const QString& path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The white fill comes first, since an RGB32 image starts uninitialised.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintBarChart(p, data, QRectF(QPointF(0, 0), size));
    // The painter is ended before saving so all drawing has reached the image.
    p.end();
    // The image is saved as PNG whatever the path's extension, and the result is false when the
    // write fails.
    return image.save(path, "PNG");
}

// --- TChartForm ---

TChartForm::TChartForm(Database& db, const QString& system, QWidget* parent) : QDialog(parent), db_(db)
{
    setObjectName(QStringLiteral("TDBChartForm"));
    setWindowTitle(QStringLiteral("统计分析图表"));
    resize(900, 760);
    // The header, footer and fonts apply to the printed grid report from printReport.
    print_.header = {QString(), QStringLiteral("数据报表"), QString()};
    print_.footer = {QStringLiteral("左"), QString(), QStringLiteral("右")};
    print_.headerFont = QFont(QStringLiteral("宋体"), 12);
    print_.footerFont = QFont(QStringLiteral("宋体"), 9);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("开始分析"), this, [this] { analyse(); });
    bar->addAction(QStringLiteral("打印报表"), this, [this] { printReport(); });
    bar->addAction(QStringLiteral("打印图表"), this, [this] { printChart(); });
    bar->addAction(QStringLiteral("保存图表"), this, [this] { saveChart(); });
    bar->addAction(QStringLiteral("退出"), this, &QDialog::close);
    layout->addWidget(bar);

    panel_ = new SummaryPanel(db, system, this);
    auto* box = new QGroupBox(QStringLiteral("按时间汇总"), this);
    auto* row = new QHBoxLayout(box);
    const char* names[] = {"年", "月", "日"};
    for (int i = 0; i < 3; ++i) {
        time_[i] = new QRadioButton(QString::fromUtf8(names[i]), box);
        row->addWidget(time_[i]);
    }
    // "日" is the default, and timeGroup maps it to None, meaning no time grouping.
    time_[2]->setChecked(true);
    panel_->extra()->addWidget(box);
    layout->addWidget(panel_);

    auto* split = new QSplitter(Qt::Vertical, this);
    chart_ = new ChartView(split);
    grid_ = new FooterGrid(db, split);
    split->addWidget(chart_);
    split->addWidget(grid_);
    // The chart over the larger part, the grid with room for several rows below it.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({300, 200});
    layout->addWidget(split, 1);
    // A click on the chart closes the group and sum lists if they are open.
    connect(chart_, &ChartView::clicked, panel_, &SummaryPanel::hideLists);
}

SummaryStatement::TimeGroup TChartForm::timeGroup() const
{
    if (time_[0]->isChecked())
        return SummaryStatement::TimeGroup::Year;
    if (time_[1]->isChecked())
        return SummaryStatement::TimeGroup::Month;
    // The third button, "日", gives None.
    return SummaryStatement::TimeGroup::None;
}

void TChartForm::setTimeGroup(SummaryStatement::TimeGroup t)
{
    time_[t == SummaryStatement::TimeGroup::Year ? 0 : t == SummaryStatement::TimeGroup::Month ? 1 : 2]->setChecked(true);
}

void TChartForm::analyse()
{
    // Closes any open drop-down list before the choices are read.
    panel_->hideLists();
    SummaryStatement::ChartRequest r;
    r.table = panel_->table();
    r.groups = panel_->groups()->checkedItems();
    r.groupKinds = panel_->groupKinds();
    r.fields = panel_->sums()->checkedItems();
    // Nothing runs without a table, at least one group and at least one sum field; the grid and
    // chart keep their previous results.
    if (r.table.isEmpty() || r.groups.isEmpty() || r.fields.isEmpty())
        return;
    r.aggregate = panel_->aggregate();
    r.time = timeGroup();
    // The wait cursor is restored on both the error path and the success path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Read inside the try since building the WHERE text can throw.
        r.condition = panel_->condition();
        const SummaryStatement::ChartStatement s = SummaryStatement::chart(db_.dialect(), r);
        QStringList sums;
        // Value columns come after the group columns, so c minus the group count indexes the sum
        // fields; with 2 groups, result column 3 maps to field 1. Averages get no footer sums.
        for (int c : s.valueColumns)
            if (r.aggregate != SummaryStatement::Aggregate::Avg)
                sums << SummaryStatement::resultName(r.fields.value(c - int(r.groups.size())), r.aggregate);
        grid_->show(s.sql, sums, s.gridOrder);
        // The chart reads the same statement in its own query; its title is the table name plus a
        // fixed suffix.
        chart_->setData(readBarChart(db_, s, r.table + QStringLiteral("拄状分析图")));
    } catch (const Error& e) {
        // On failure both views are emptied, so no stale result stays beside the error, and
        // printReport then does nothing.
        QApplication::restoreOverrideCursor();
        grid_->clear();
        chart_->setData(BarChartData{});
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TChartForm::printReport()
{
    // Does nothing before a successful analysis, because a failure or no run leaves the statement
    // empty.
    if (grid_->statement().isEmpty())
        return;
    PagePreview preview(gridDocument(db_, *grid_, print_), QStringLiteral("打印预览"), this);
    preview.exec();
}

void TChartForm::printChart()
{
    PagePreview preview(chartDocument(chart_->data()), QStringLiteral("打印图表"), this);
    preview.exec();
}

void TChartForm::saveChart()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存图表"), QString(),
                                                      QStringLiteral("PNG图片 (*.png);;PDF文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        // A .pdf ending in any case goes through the one-page chart document; any other path is
        // saved as PNG at saveChartPng's default size.
        if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
            auto doc = chartDocument(chart_->data());
            report::writePdf(*doc, path);
        } else if (!saveChartPng(chart_->data(), path)) {
            // A failed PNG save becomes an Error, so both formats report through the same message
            // below.
            throw Error(QStringLiteral("不能保存文件") + path);
        }
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

} // namespace kesto
