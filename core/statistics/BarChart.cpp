/*
 * Reads a chart statement's groups into BarChartData, computes boxes, ticks and bar rectangles for
 * a given area, and paints them with QPainter. paintBarChart always starts from layOutBarChart, so
 * any other user of the layout sees the same positions that are drawn. readBarChart keeps at most
 * MaxBars groups and flags the rest as cut off.
 */
#include "core/statistics/BarChart.h"

#include "core/db/Database.h"
#include "core/statistics/SummaryStatement.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QSqlQuery>
#include <cmath>

namespace kesto {

QString BarChartData::truncationText() const
{
    return QStringLiteral("分组超过%1个，图中只画出前%1个").arg(MaxBars);
}

BarChartData readBarChart(Database& db, const SummaryStatement::ChartStatement& s, const QString& title)
{
    BarChartData data;
    data.title = title;
    data.footText = s.groupText;
    data.axisTitle = s.axisTitle;
    for (const QString& t : s.seriesTitles)
        data.series.append({t, {}});
    QSqlQuery q = db.query(s.sql, true);
    while (q.next()) {
        // The check comes before a row is added. A 301st row therefore stops the loop with 300
        // labels kept and truncated set, while exactly 300 rows leave truncated false.
        if (data.labels.size() == BarChartData::MaxBars) {
            data.truncated = true;
            break;
        }
        data.labels << q.value(s.labelColumn).toString();
        for (int k = 0; k < data.series.size(); ++k)
            data.series[k].values << q.value(s.valueColumns.value(k)).toDouble();
    }
    return data;
}

namespace {

// 1, 2 or 5 times a power of ten, at least `raw`.
double niceStep(double raw)
{
    // A zero range, as when every value is 0, gives a step of 1.
    if (raw <= 0)
        return 1;
    // For example, raw 37 gives p 10, and 10 and 20 are too small, so the step is 50. Raw 0.3
    // gives p 0.1 and a step of 0.5.
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw)
            return m * p;
    return 10 * p;
}

QColor seriesColor(int k)
{
    static const QColor colors[] = {QColor(220, 60, 60), QColor(60, 110, 200), QColor(240, 180, 40),
                                    QColor(80, 170, 90), QColor(150, 80, 180), QColor(40, 170, 190)};
    // The colours repeat after six series.
    return colors[k % 6];
}

} // namespace

BarChartLayout layOutBarChart(const BarChartData& data, const QRectF& area)
{
    BarChartLayout l;
    const double line = 20;
    l.titleBox = QRectF(area.left(), area.top() + 4, area.width(), line + 4);
    // The notice strip is zero high unless the chart is truncated, so the legend and plot move up.
    l.noticeBox = QRectF(area.left(), l.titleBox.bottom(), area.width(), data.truncated ? line : 0);
    l.legendBox = QRectF(area.left(), l.noticeBox.bottom(), area.width(), line);
    l.footBox = QRectF(area.left(), area.bottom() - line - 4, area.width(), line);
    const double labelHeight = line;
    const double left = area.left() + 80;
    // The plot starts 80 px right of the area's edge to leave room for the tick labels and the
    // axis title. It ends 16 px from the right, and runs down from 8 px below the legend to just
    // above the label row.
    l.plot = QRectF(left, l.legendBox.bottom() + 8, area.right() - 16 - left,
                    l.footBox.top() - labelHeight - 4 - (l.legendBox.bottom() + 8));
    l.axisTitleBox = QRectF(area.left() + 2, l.plot.top(), 20, l.plot.height());

    // lo and hi start at 0, so the axis always includes zero: with only positive values low is 0,
    // and a negative value pulls low below it.
    double lo = 0, hi = 0;
    for (const auto& s : data.series)
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // For example, values from 0 to 437 give raw 87.4, a step of 100, low 0, high 500, and ticks
    // at 0, 100 … 500.
    const double step = niceStep((hi - lo) / 5);
    l.low = std::floor(lo / step) * step;
    // The max keeps high above low when every value is 0 (low 0, high 1), so yOf never divides by
    // zero.
    l.high = std::max(l.low + step, std::ceil(hi / step) * step);
    // The extra half step absorbs rounding in the running sum, so the top tick is not lost.
    for (double t = l.low; t <= l.high + step / 2; t += step)
        l.ticks << t;

    const int n = int(data.labels.size());
    const int series = std::max<int>(1, int(data.series.size()));
    // For example, a plot 400 wide with 4 labels and 2 series gives slots of 100 and bars 40 wide
    // at offsets 10 and 50 within each slot, leaving 10% of the slot free on each side.
    const double slot = n > 0 ? l.plot.width() / n : 0;
    const double barWidth = slot * 0.8 / series;
    auto yOf = [&](double v) { return l.plot.bottom() - (v - l.low) / (l.high - l.low) * l.plot.height(); };
    for (int k = 0; k < data.series.size(); ++k) {
        QList<QRectF> bars;
        for (int i = 0; i < n; ++i) {
            const double v = data.series[k].values.value(i);
            const double x = l.plot.left() + i * slot + slot * 0.1 + k * barWidth;
            // Bars grow from the zero line, upward for positive values and downward for negative
            // ones; min and max keep the rectangle's height positive.
            const double y0 = yOf(0), y1 = yOf(v);
            bars << QRectF(QPointF(x, std::min(y0, y1)), QPointF(x + barWidth, std::max(y0, y1)));
        }
        l.bars << bars;
    }
    for (int i = 0; i < n; ++i)
        l.labelBoxes << QRectF(l.plot.left() + i * slot, l.plot.bottom() + 2, slot, labelHeight);
    return l;
}

void paintBarChart(QPainter& p, const BarChartData& data, const QRectF& area)
{
    const BarChartLayout l = layOutBarChart(data, area);
    p.save();
    p.fillRect(area, Qt::white);
    QFont base(QStringLiteral("宋体"));
    base.setPixelSize(12);
    QFont big = base;
    big.setPixelSize(16);
    big.setBold(true);

    p.setPen(Qt::black);
    p.setFont(big);
    p.drawText(l.titleBox, Qt::AlignCenter, data.title);
    p.setFont(base);
    if (data.truncated) {
        p.setPen(Qt::darkRed);
        p.drawText(l.noticeBox, Qt::AlignCenter, data.truncationText());
        p.setPen(Qt::black);
    }
    // Legend: a swatch and the title of each series.
    double x = l.legendBox.center().x() - 60.0 * data.series.size();
    // The legend entries are 120 px apart, starting half of 120 per series left of the centre so
    // that the row is centred.
    for (int k = 0; k < data.series.size(); ++k) {
        p.fillRect(QRectF(x, l.legendBox.top() + 5, 12, 10), seriesColor(k));
        p.drawText(QRectF(x + 16, l.legendBox.top(), 100, l.legendBox.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   data.series[k].title);
        x += 120;
    }
    // Value axis with its grid lines.
    for (double t : l.ticks) {
        // This is the same value-to-y mapping as yOf in the layout.
        const double y = l.plot.bottom() - (t - l.low) / (l.high - l.low) * l.plot.height();
        p.setPen(QColor(220, 220, 220));
        p.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(l.plot.left() - 54, y - 8, 50, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(t, 'g', 10));
    }
    p.drawLine(l.plot.bottomLeft(), l.plot.topLeft());
    p.drawLine(l.plot.bottomLeft(), l.plot.bottomRight());
    // The rotation is saved and restored so that only the axis title turns. The title is drawn
    // around the box centre at -90 degrees, reading upward.
    p.save();
    p.translate(l.axisTitleBox.center());
    p.rotate(-90);
    p.drawText(QRectF(-l.axisTitleBox.height() / 2, -10, l.axisTitleBox.height(), 20), Qt::AlignCenter, data.axisTitle);
    p.restore();

    // Bars with their values marked above them; labels below when there is room.
    const bool marks = !l.bars.isEmpty() && !l.bars.first().isEmpty() && l.bars.first().first().width() >= 14;
    // Every bar shares one width, so the first bar decides whether the value marks fit.
    for (int k = 0; k < l.bars.size(); ++k) {
        for (int i = 0; i < l.bars[k].size(); ++i) {
            const QRectF& b = l.bars[k][i];
            p.fillRect(b, seriesColor(k));
            p.setPen(seriesColor(k).darker());
            p.drawRect(b);
            if (marks) {
                p.setPen(Qt::black);
                p.drawText(QRectF(b.center().x() - 40, b.top() - 16, 80, 14), Qt::AlignCenter,
                           QString::number(data.series[k].values.value(i), 'g', 12));
            }
        }
    }
    p.setPen(Qt::black);
    // Only every `every`-th label is drawn, giving each about 40 px. Slots 10 px wide give
    // every=4, and each drawn box is widened by 60 px on both sides.
    const int every = l.labelBoxes.isEmpty() ? 1 : std::max(1, int(40 / std::max(1.0, l.labelBoxes.first().width())));
    for (int i = 0; i < l.labelBoxes.size(); i += every)
        p.drawText(l.labelBoxes[i].adjusted(-20 * (every - 1), 0, 20 * (every - 1), 0), Qt::AlignHCenter | Qt::AlignTop,
                   data.labels.value(i));
    p.drawText(l.footBox, Qt::AlignCenter, data.footText);
    p.restore();
}

} // namespace kesto
