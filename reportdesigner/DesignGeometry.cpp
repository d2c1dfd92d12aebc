/*
 * Converts between designer pixels and the centimetre texts of the property panel, and applies a
 * handle drag through the shared movedBy once the handle and mouse position pass the checks.
 */
#include "reportdesigner/DesignGeometry.h"

#include "reportdesigner/template/ReportTemplate.h"

#include <QList>
#include <QString>
#include <cmath>
#include <optional>

namespace kesto::report {

Edges dragged(const Edges& e, Handle h, QPoint delta, QPoint mouse)
{
    if (h == Handle::None)
        return e;
    if (h != Handle::Inside && (mouse.x() < e.left + 5 || mouse.y() < e.top + 5))
        return e;
    return movedBy(e, h, delta);
}

QString centimetres(int pixels)
{
    return QString::number(pixels / PixelsPerCentimetre, 'f', 2);
}

std::optional<int> pixelsFromCentimetres(const QString& text)
{
    bool ok = false;
    const double cm = text.trimmed().toDouble(&ok);
    // Text that is not a number, infinities, and values beyond ±10000 cm are refused before
    // scaling and rounding.
    if (!ok || !std::isfinite(cm) || std::abs(cm) > 10000)
        return std::nullopt;
    return int(std::lround(cm * PixelsPerCentimetre));
}

} // namespace kesto::report
