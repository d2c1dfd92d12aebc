/*
 * Helpers that put pages laid out in 96-dpi pixels onto a printer. setPrinterPage sizes the paper
 * from the page's pixel size. printedSize converts page pixels into device dots. drawPicturePage
 * cancels the resolution scaling that QPicture applies by itself. printPages walks a page range,
 * starts a painter job only when a page is about to be printed, scales the painter once per page
 * and hands it to the caller's draw callback. Failures to start, advance or finish a job are
 * raised as kesto::Error.
 */
#include "runtime/reports/PrintPages.h"

#include "core/Error.h"

#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <cmath>

namespace kesto {
namespace {

// The resolution of page pixels. Divided into 25.4 mm per inch, it gives the paper size in
// millimetres.
constexpr double Dpi = 96.0;

QString printerName(const QPrinter& printer)
{
    // Output to a file is named by its path, and output to a printer by the printer's name.
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

// A failed end() means the job could not be finished, which is raised as an error.
void endJob(QPainter& painter, const QPrinter& printer)
{
    if (!painter.end())
        throw Error(QStringLiteral("printing on %1 failed").arg(printerName(printer)));
}

} // namespace

QSize printedSize(QSize pageSize, int dpiX, int dpiY)
{
    // For example, 794 x 1123 at 600 dpi gives 4962.5, rounded to 4962 (the even neighbour), and
    // 7018.75, rounded to 7019.
    return QSize(int(std::nearbyint(pageSize.width() * dpiX / Dpi)), int(std::nearbyint(pageSize.height() * dpiY / Dpi)));
}

void setPrinterPage(QPrinter& printer, QSize pageSize)
{
    // A square page counts as portrait.
    const bool landscape = pageSize.width() > pageSize.height();
    const QSize portrait = landscape ? pageSize.transposed() : pageSize;
    // For example, a width of 794 px gives 794 x 25.4 / 96, about 210.1 mm, so the page is given
    // in portrait and turned by the orientation.
    printer.setPageSize(QPageSize(QSizeF(portrait.width() * 25.4 / Dpi, portrait.height() * 25.4 / Dpi),
                                  QPageSize::Millimeter));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A full page with zero margins puts the painter's (0, 0) at the corner of the paper.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void drawPicturePage(QPainter& painter, const QPicture& picture)
{
    const QPaintDevice* device = painter.device();
    painter.save();
    // For example, a picture recorded at 96 logical dpi drawn on a 600-dpi device is scaled by
    // 0.16 first, which cancels the scaling drawPicture applies.
    painter.scale(double(picture.logicalDpiX()) / device->logicalDpiX(),
                  double(picture.logicalDpiY()) / device->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

PrintOutcome printPages(QPrinter& printer, QSize pageSize, int first, int last, const DrawPage& draw,
                        const AskPage& ask, PrintJobs jobs)
{
    // Jobs are split per page only for a real printer. With an output file set, the whole range
    // stays one job.
    const bool jobPerPage = jobs == PrintJobs::PerPageOnPrinter && printer.outputFileName().isEmpty();
    PrintOutcome outcome;
    // An empty page size returns a zero outcome before any job starts. It would also make the
    // scale below divide by zero.
    if (pageSize.isEmpty())
        return outcome;
    QPainter painter;
    try {
        for (int page = first; page <= last; ++page) {
            // A skipped page neither starts a job nor counts in the outcome.
            if (ask && !ask(page))
                continue;
            // A job starts at the first page that is really printed, so a range where every page
            // is skipped starts none. After a per-page endJob the painter is inactive again, so
            // the next page begins a new job.
            if (!painter.isActive()) {
                if (!painter.begin(&printer))
                    throw Error(QStringLiteral("cannot start printing on %1").arg(printerName(printer)));
                ++outcome.jobs;
            } else if (!printer.newPage()) {
                throw Error(QStringLiteral("printing on %1 failed").arg(printerName(printer)));
            }
            // The one scaling from page pixels to the printer's dots.
            const QSize target = printedSize(pageSize, painter.device()->logicalDpiX(), painter.device()->logicalDpiY());
            painter.save();
            // The scale is set inside save/restore, so it is set afresh for each page and never
            // compounds across pages.
            painter.scale(double(target.width()) / pageSize.width(), double(target.height()) / pageSize.height());
            draw(painter, page, QRectF(QPointF(0, 0), QSizeF(pageSize)));
            painter.restore();
            ++outcome.pages;
            if (jobPerPage)
                endJob(painter, printer);
        }
        // Finishes the one open job, or the last page's job when an error has not ended it
        // already.
        if (painter.isActive())
            endJob(painter, printer);
    } catch (...) {
        // The outcome counted so far is lost. Only the exception reaches the caller.
        if (painter.isActive())
            painter.end(); // what was drawn of the job goes out; the error is the caller's to show
        throw;
    }
    return outcome;
}

} // namespace kesto
