/*
 * A paint device whose engine draws nothing but records texts and lines, so replaying a QPicture
 * through a QPainter onto it yields what a page draws. Lines are mapped through the last transform
 * the painter reported to the engine. Texts are kept in drawing order, and pieces that continue
 * one another are merged. linesOf and textsOf each make a fresh capture, replay the picture at the
 * origin, end the painter and return one of the two lists.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPicture>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextItem>
#include <QTransform>

namespace kesto::test {

// A paint device that keeps the texts and lines drawn on it, in order: replaying a page
// file into it shows what the page says.
class TextCapture : public QPaintDevice {
public:
    QStringList texts;
    // Texts are stored as strings only, with no position; lines keep their mapped endpoints.
    QList<QLineF> lines; // in page coordinates

    static QList<QLineF> linesOf(const QPicture& page)
    {
        TextCapture capture;
        QPainter p(&capture);
        p.drawPicture(0, 0, page);
        // Ending the painter before returning makes sure every drawing call has reached the
        // engine.
        p.end();
        return capture.lines;
    }

    QPaintEngine* paintEngine() const override { return &engine_; }

    static QStringList textsOf(const QPicture& page)
    {
        TextCapture capture;
        QPainter p(&capture);
        p.drawPicture(0, 0, page);
        p.end();
        return capture.texts;
    }

protected:
    // Fixed size, resolution and depth, so text layout does not depend on the screen the tests run
    // on.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 2000;
        case PdmHeight: return 3000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // The scaled ratio is the fixed-point scale factor times a ratio of 1.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextCapture* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            // Only the transform is tracked; pen, brush and font changes are ignored.
            if (state.state() & DirtyTransform)
                transform_ = state.transform();
        }
        void drawLines(const QLineF* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                owner_->lines << transform_.map(lines[i]);
        }
        void drawLines(const QLine* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                owner_->lines << transform_.map(QLineF(lines[i]));
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // A line may also arrive as a two-point polyline or path (stroked emulation).
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
        {
            // Other polygons and polylines are not recorded.
            if (count == 2 && mode == PolylineMode)
                owner_->lines << transform_.map(QLineF(points[0], points[1]));
        }
        void drawPath(const QPainterPath& path) override
        {
            if (path.elementCount() == 2 && path.elementAt(0).isMoveTo() && path.elementAt(1).isLineTo())
                owner_->lines << transform_.map(QLineF(path.elementAt(0), path.elementAt(1)));
        }
        // One text may arrive in pieces (a run per script); pieces that continue each
        // other on one line are joined again.
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // A piece is joined to the previous text when it starts within half a unit of where
            // that text ended on the same baseline. For example, a piece at (10, 20) with width 30
            // ends at (40, 20), so a piece starting at (40, 20) is appended to it. These positions
            // are compared without the transform.
            if (!owner_->texts.isEmpty() && qAbs(p.y() - end_.y()) < 0.5 && qAbs(p.x() - end_.x()) < 0.5)
                owner_->texts.last() += item.text();
            else
                owner_->texts << item.text();
            end_ = QPointF(p.x() + item.width(), p.y());
        }
        Type type() const override { return User; }

    private:
        TextCapture* owner_;
        QPointF end_;
        QTransform transform_;
    };
    // mutable because paintEngine is const but must return a non-const engine.
    mutable Engine engine_{this};
};

} // namespace kesto::test
