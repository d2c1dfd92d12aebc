#pragma once

#include <QSize>

namespace kesto::report {

enum class ZoomMode { FitPage, FitWidth, Fixed };

// The preview's zoom in percent and the size of the page image it gives. Roundings go to
// the nearest integer, halves to the even neighbour.
struct PreviewZoom {
    int zoom = 100;
    ZoomMode mode = ZoomMode::Fixed;

    static constexpr int Min = 2;
    static constexpr int Max = 2000;

    // The page fills 95% of the view's height or width, whichever is smaller.
    void fitPage(QSize view, QSize page);
    // The page's width fills 90% of the view's width.
    void fitWidth(QSize view, QSize page);
    // A fixed zoom; false (nothing changes) when it equals the current one or lies
    // outside Min … Max.
    bool setFixed(int percent);
    // After the view was resized: the fitting modes fit again.
    void refit(QSize view, QSize page);
    QSize imageSize(QSize page) const;
};

} // namespace kesto::report
