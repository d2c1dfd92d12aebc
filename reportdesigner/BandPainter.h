#pragma once

#include "reportdesigner/template/ReportTemplate.h"

class QPainter;

namespace kesto::report {

// Draws one band of the design surface at the painter's origin: background, the band's
// elements in their drawing order, the grid dots and the frames.
void paintBand(QPainter& p, const ReportTemplate& t, const ReportBand& band, int width);
// The dotted outline and the eight squares around a selected element.
void paintSelection(QPainter& p, const ReportElement& e);
Qt::PenStyle qtPenStyle(int style);

} // namespace kesto::report
