#pragma once

#include "core/statistics/BarChart.h"
#include "core/statistics/SummaryStatement.h"
#include "runtime/statistics/GridPrinter.h"

#include <QDialog>
#include <QWidget>

class QRadioButton;

namespace kesto {

class Database;
class FooterGrid;
class SummaryPanel;

// The bar chart on screen: the same drawing as the printed and saved chart.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    void setData(BarChartData data);
    const BarChartData& data() const { return data_; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    BarChartData data_;
};

// The chart as one landscape page, for the preview, the printer and PDF.
std::shared_ptr<report::PagedDocument> chartDocument(const BarChartData& data);
// The chart as a picture; false when it cannot be written.
bool saveChartPng(const BarChartData& data, const QString& path, QSize size = QSize(1200, 800));

// "统计分析图表": a table of the current system grouped by chosen columns (a date column
// by year or month if asked), the grouped result in a grid with its footer, and a bar
// chart with one series per summary column.
class TChartForm : public QDialog {
    Q_OBJECT
public:
    TChartForm(Database& db, const QString& system, QWidget* parent = nullptr);
    SummaryPanel* panel() const { return panel_; }
    FooterGrid* grid() const { return grid_; }
    ChartView* chart() const { return chart_; }
    void setTimeGroup(SummaryStatement::TimeGroup t);
    // "开始分析": nothing without a table and both lists; a refused statement leaves the
    // grid and the chart empty.
    void analyse();
    void printReport();
    void printChart();
    void saveChart();

private:
    SummaryStatement::TimeGroup timeGroup() const;
    Database& db_;
    SummaryPanel* panel_ = nullptr;
    QRadioButton* time_[3] = {};
    FooterGrid* grid_ = nullptr;
    ChartView* chart_ = nullptr;
    GridPrintSettings print_;
};

} // namespace kesto
