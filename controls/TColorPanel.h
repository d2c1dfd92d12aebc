#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QRect>

namespace kesto {

// One band of a gradient: the span [from, to) along the gradient's direction and its colour.
struct GradientBand {
    int from = 0;
    int to = 0;
    QColor color;
    bool operator==(const GradientBand&) const = default;
};

// The 256 bands that run from `start` to `end` over `extent` pixels. Position and
// channels advance in floating point; each band's edges and colour are rounded.
QList<GradientBand> gradientBands(int extent, const QColor& start, const QColor& end);

// The rectangle (as its pen's centre line) of a flat panel's border of pen width `w`
// around a `size` panel.
QRect gradientBorderRect(const QSize& size, int w);

// A panel filled with a colour gradient, used for window headers.
class TColorPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QColor StartColor READ startColor WRITE setStartColor)
    Q_PROPERTY(QColor EndColor READ endColor WRITE setEndColor)
    Q_PROPERTY(Orientation Orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(QColor BorderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(int BorderWidth READ borderWidth WRITE setBorderWidth)
    Q_PROPERTY(bool Ctl3D READ is3D WRITE set3D)
public:
    // Landscape: bands run left to right across the width; portrait: top to bottom.
    enum class Orientation { Landscape, Portrait };
    Q_ENUM(Orientation)

    explicit TColorPanel(QWidget* parent = nullptr);

    QColor startColor() const { return start_; }
    void setStartColor(const QColor& c);
    QColor endColor() const { return end_; }
    void setEndColor(const QColor& c);
    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation o);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& c);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int w);
    bool is3D() const { return threeD_; }
    void set3D(bool on);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void updateFrame();

    QColor start_;
    QColor end_;
    Orientation orientation_ = Orientation::Landscape;
    QColor borderColor_;
    int borderWidth_ = 0;
    bool threeD_ = false;
};

} // namespace kesto
