/*
 * Computes the preview's zoom percent from the view and page sizes, and remembers which fitting
 * mode chose it so that refit can repeat the fit after a resize. imageSize turns the zoom into
 * pixel dimensions.
 */
#include "reportdesigner/render/PreviewZoom.h"

#include <algorithm>
#include <cmath>

namespace kesto::report {
namespace {

// std::nearbyint under the default rounding mode sends halves to the even neighbour: 50.5 gives 50
// and 51.5 gives 52.
int roundEven(double x) { return int(std::nearbyint(x)); }

} // namespace

void PreviewZoom::fitPage(QSize view, QSize page)
{
    // With a view of 800 x 600 and a page of 794 x 1123, the width gives 95.7, rounded to 96, and
    // the height gives 50.8, rounded to 51. The smaller, 51, is used, and imageSize then gives 405
    // x 573.
    zoom = std::min(roundEven(double(view.width()) / page.width() * 95), roundEven(double(view.height()) / page.height() * 95));
    zoom = std::clamp(zoom, Min, Max);
    mode = ZoomMode::FitPage;
}

void PreviewZoom::fitWidth(QSize view, QSize page)
{
    zoom = std::clamp(roundEven(double(view.width()) / page.width() * 90), Min, Max);
    mode = ZoomMode::FitWidth;
}

bool PreviewZoom::setFixed(int percent)
{
    // A percent equal to the current zoom returns false even in a fitting mode, and that mode
    // stays.
    if (percent == zoom || percent < Min || percent > Max)
        return false;
    zoom = percent;
    mode = ZoomMode::Fixed;
    return true;
}

void PreviewZoom::refit(QSize view, QSize page)
{
    if (mode == ZoomMode::FitPage)
        fitPage(view, page);
    else if (mode == ZoomMode::FitWidth)
        fitWidth(view, page);
}

QSize PreviewZoom::imageSize(QSize page) const
{
    return QSize(roundEven(page.width() / 100.0 * zoom), roundEven(page.height() / 100.0 * zoom));
}

} // namespace kesto::report
