#pragma once

#include "reportdesigner/DesignGeometry.h"

#include <QList>
#include <QWidget>
#include <optional>

namespace kesto::report {

class TBuildReportForm;

// The page on its rulers: millimetre ticks along the top and left, and the band strips
// stacked from (31, 31), each a caption over the band's drawing, then the bottom
// splitter. Mouse work on the strips goes to the form.
class TRulerPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int Origin = 31;
    static constexpr int CaptionHeight = 15;
    static constexpr int SplitterHeight = 15;
    static constexpr int MinStripHeight = 25;

    explicit TRulerPanel(TBuildReportForm* form);

    struct Strip {
        int bandId = 0;
        int top = 0;    // of the caption, in this widget
        int height = 0; // caption and drawing: band height + 16
    };
    QList<Strip> strips() const;
    QRect captionRect(int bandId) const;
    QRect imageRect(int bandId) const; // band height + 1 high
    QRect splitterRect() const;
    // Where a point of a band lies in this widget.
    QPoint toPanel(int bandId, QPoint inBand) const;
    void relayout();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    struct Hit {
        int bandId = 0;
        bool caption = false;
        bool splitter = false;
        QPoint inBand;
    };
    std::optional<Hit> hitAt(QPoint p) const;
    void paintRulers(QPainter& p);
    int contentWidth() const;

    TBuildReportForm* form_;
    // Dragging a strip border: the band above it, and where the mouse was.
    int heightBand_ = 0;
    int lastY_ = 0;
    // Dragging an element.
    int dragBand_ = 0;
    Handle handle_ = Handle::None;
    QPoint last_;
    std::optional<QRect> rubberBand_;
};

} // namespace kesto::report
