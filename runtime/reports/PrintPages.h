#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <functional>

class QPainter;
class QPicture;
class QPrinter;

namespace kesto {

// Printing pages laid out in 96-dpi pixels (the unit of every printed thing here) on any
// printer. The painter handed to the drawing callback is scaled to the printer once, so
// a page drawn as 794 x 1123 comes out as A4 on paper at any resolution.

// Draws page `page` with coordinates in the page's own 96-dpi pixels; `pageRect` is the
// whole page in them.
using DrawPage = std::function<void(QPainter& painter, int page, const QRectF& pageRect)>;
// Asked before each page; false skips that page.
using AskPage = std::function<bool(int page)>;

enum class PrintJobs {
    One,              // the whole range is one job
    PerPageOnPrinter, // each page its own job on a printer; one job when printing to a file,
                      // where a job per page would leave only the last page in the file
};

struct PrintOutcome {
    int pages = 0; // pages printed
    int jobs = 0;  // jobs started
};

// Prints pages first … last (numbered as the caller numbers them) of `pageSize` pixels.
// Raises kesto::Error when the printer or its file cannot be started or finished; the
// pages printed before stay printed.
PrintOutcome printPages(QPrinter& printer, QSize pageSize, int first, int last, const DrawPage& draw,
                        const AskPage& ask = {}, PrintJobs jobs = PrintJobs::One);

// The printer's paper: the page's size (A4, A3, A5 when it is one of them), its
// orientation, and no margins of the printer's own, so (0, 0) is the paper's corner.
void setPrinterPage(QPrinter& printer, QSize pageSize);

// Where a page of `pageSize` pixels lands on a device of the given resolution: each side
// times dpi / 96, rounded to the nearest integer, halves to the even neighbour.
QSize printedSize(QSize pageSize, int dpiX, int dpiY);

// Draws a recorded page at the painter's coordinates. Drawing a picture scales it by
// itself from the resolution it was recorded at to the target's; this undoes that, so
// a painter already scaled to the target does not scale the page twice.
void drawPicturePage(QPainter& painter, const QPicture& picture);

} // namespace kesto
