#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace kesto {

class Database;
namespace SummaryStatement {
struct ChartStatement;
}

// A bar chart of grouped values: one series per summary column, one group of bars per
// label. Laid out and drawn with QPainter alone, so the same drawing goes to the
// window, a PNG, a PDF and the printer.
struct BarChartData {
    struct Series {
        QString title;
        QList<double> values; // one per label
    };
    QString title;
    QString footText;
    QString axisTitle;
    QStringList labels;
    QList<Series> series;
    bool truncated = false; // more groups than MaxBars: only the first are drawn

    static constexpr int MaxBars = 300;
    // The notice drawn above a truncated chart.
    QString truncationText() const;
};

// Reads the chart statement's result: at most MaxBars groups, and whether there were more.
// Raises DbError when the database refuses it.
BarChartData readBarChart(Database& db, const SummaryStatement::ChartStatement& statement, const QString& title);

struct BarChartLayout {
    QRectF titleBox, noticeBox, plot, footBox, axisTitleBox, legendBox;
    double low = 0;  // value at the plot's bottom
    double high = 1; // value at the plot's top
    QList<double> ticks;
    // bars[series][label]
    QList<QList<QRectF>> bars;
    QList<QRectF> labelBoxes;
};

// Where everything goes in `area`: value axis from 0 (or the lowest negative value) to a
// round top, bars side by side within each label's slot.
BarChartLayout layOutBarChart(const BarChartData& data, const QRectF& area);
void paintBarChart(QPainter& painter, const BarChartData& data, const QRectF& area);

} // namespace kesto
