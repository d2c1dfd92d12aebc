/*
 * Paints a QFrame with a 256-band colour gradient along its width or height, plus an optional flat
 * border. The band layout and border geometry are free functions, so they can be computed without
 * a widget; paintEvent calls them on every repaint with the current size. Setters ignore unchanged
 * values; those touching the border width or 3D state also rerun updateFrame, because a flat panel
 * draws its own border while a 3D one uses QFrame's raised frame.
 */
#include "controls/TColorPanel.h"

#include "core/config/WinColor.h"

#include <QPainter>
#include <cmath>

namespace kesto {
namespace {

// Ties go to the even neighbour (the IEEE default rounding mode).
int roundToInt(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

QList<GradientBand> gradientBands(int extent, const QColor& start, const QColor& end)
{
    constexpr int Bands = 256;
    // Example: an extent of 100 gives a step of 0.390625, so band 0 spans [0,0) and is empty while
    // band 1 spans [0,1); extents above 256 give bands wider than a pixel.
    const double step = double(extent) / Bands;
    // Channels step by a 256th of the difference, so from white to black the last band's colour is
    // (1,1,1).
    const double stepR = double(end.red() - start.red()) / Bands;
    const double stepG = double(end.green() - start.green()) / Bands;
    const double stepB = double(end.blue() - start.blue()) / Bands;

    QList<GradientBand> bands;
    bands.reserve(Bands);
    // Each band's end and the next band's start round the same pos value, so the bands tile the
    // extent with no gaps or overlaps.
    double pos = 0, r = start.red(), g = start.green(), b = start.blue();
    for (int i = 0; i < Bands; ++i) {
        bands.append({roundToInt(pos), roundToInt(pos + step),
                      QColor(roundToInt(r), roundToInt(g), roundToInt(b))});
        pos += step;
        r += stepR;
        g += stepG;
        b += stepB;
    }
    return bands;
}

QRect gradientBorderRect(const QSize& size, int w)
{
    // Example: w 3 on a 100x50 panel gives h 1 and corners (1,1) and (98,48).
    const int h = w / 2;
    // Corners (h, h) and (width - w + 1 + h, height - w + 1 + h), the second exclusive.
    return QRect(QPoint(h, h), QPoint(size.width() - w + h, size.height() - w + h));
}

TColorPanel::TColorPanel(QWidget* parent)
    : QFrame(parent)
    , start_(WinColor{WinColor::White}.toQColor())
    , end_(WinColor{WinColor::SkyBlue}.toQColor())
    , borderColor_(Qt::black)
{
    updateFrame();
}

void TColorPanel::setStartColor(const QColor& c)
{
    if (c == start_)
        return;
    start_ = c;
    update();
}

void TColorPanel::setEndColor(const QColor& c)
{
    if (c == end_)
        return;
    end_ = c;
    update();
}

void TColorPanel::setOrientation(Orientation o)
{
    if (o == orientation_)
        return;
    orientation_ = o;
    update();
}

void TColorPanel::setBorderColor(const QColor& c)
{
    if (c == borderColor_)
        return;
    borderColor_ = c;
    update();
}

void TColorPanel::setBorderWidth(int w)
{
    // A negative width clamps to 0, which draws no border.
    w = qMax(0, w);
    if (w == borderWidth_)
        return;
    borderWidth_ = w;
    updateFrame();
    update();
}

void TColorPanel::set3D(bool on)
{
    if (on == threeD_)
        return;
    threeD_ = on;
    updateFrame();
    update();
}

// A drawn border replaces the panel's own frame only when the panel is flat.
void TColorPanel::updateFrame()
{
    // In 3D mode the frame is a one-pixel raised panel, and borderWidth_ is kept but never drawn.
    if (threeD_) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void TColorPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool landscape = orientation_ == Orientation::Landscape;
    const QList<GradientBand> bands =
        gradientBands(landscape ? width() : height(), start_, end_);
    for (const GradientBand& band : bands) {
        // Skips the empty bands that extents under 256 produce.
        if (band.to <= band.from)
            continue;
        const QRect r = landscape ? QRect(band.from, 0, band.to - band.from, height())
                                  : QRect(0, band.from, width(), band.to - band.from);
        p.fillRect(r, band.color);
    }

    // A flat bordered panel draws its border over the gradient and returns, skipping drawFrame;
    // otherwise drawFrame draws the raised frame, or nothing for NoFrame.
    if (borderWidth_ > 0 && !threeD_) {
        QPen pen(borderColor_, borderWidth_);
        // A miter join keeps the corners of a thick pen square.
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The pen's centre runs from the first corner to the pixel before the second.
        p.drawRect(QRectF(gradientBorderRect(size(), borderWidth_)).adjusted(0, 0, -1, -1));
        return;
    }
    drawFrame(&p);
}

} // namespace kesto
