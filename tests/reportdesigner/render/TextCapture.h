#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPicture>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextItem>

namespace kesto::test {

// A paint device that keeps the texts drawn on it, in order: replaying a page file
// into it shows what the page says.
class TextCapture : public QPaintDevice {
public:
    QStringList texts;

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
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 2000;
        case PdmHeight: return 3000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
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
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        // One text may arrive in pieces (a run per script); pieces that continue each
        // other on one line are joined again.
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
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
    };
    mutable Engine engine_{this};
};

} // namespace kesto::test
