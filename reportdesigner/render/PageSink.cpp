/*
 * Two page sinks. PictureFolderSink records each page into a QPicture and saves it as a numbered
 * file in a folder. PdfSink draws every page into one PDF, sizing each page from its pixel size.
 * Each sink hands out a single painter, so beginPage and endPage must alternate. PdfSink also
 * needs finish() to complete the file.
 */
#include "reportdesigner/render/PageSink.h"

#include "core/Error.h"
#include "reportdesigner/render/PdfTextLayer.h"

#include <QDir>
#include <QPageSize>
#include <QPdfWriter>
#include <QPicture>

namespace kesto::report {
namespace {

constexpr int Dpi = 96;

QPageSize pageSize(int width, int height)
{
    // Pixels become millimetres at 96 dpi: 794 by 1123 pixels gives about 210.08 by 297.13 mm.
    return QPageSize(QSizeF(width * 25.4 / Dpi, height * 25.4 / Dpi), QPageSize::Millimeter);
}

} // namespace

PictureFolderSink::PictureFolderSink(QString folder) : folder_(std::move(folder)) {}
PictureFolderSink::~PictureFolderSink() = default;

QString PictureFolderSink::pageFile(const QString& folder, int page)
{
    // Page files are numbered from 1, because endPage increments pages_ before naming the file:
    // 1.trp, 2.trp, and so on.
    return QDir(folder).filePath(QString::number(page) + QStringLiteral(".trp"));
}

QPainter& PictureFolderSink::beginPage(int width, int height)
{
    picture_ = std::make_unique<QPicture>();
    picture_->setBoundingRect(QRect(0, 0, width, height));
    painter_.begin(picture_.get());
    return painter_;
}

void PictureFolderSink::endPage()
{
    painter_.end();
    const QString file = pageFile(folder_, ++pages_);
    if (!picture_->save(file))
        throw Error(QStringLiteral("cannot write the page file %1").arg(file));
    picture_.reset();
}

PdfSink::PdfSink(const QString& path) : path_(path), writer_(std::make_unique<QPdfWriter>(path))
{
    writer_->setResolution(Dpi);
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
}

PdfSink::~PdfSink()
{
    if (painter_.isActive())
        painter_.end();
}

QPainter& PdfSink::beginPage(int width, int height)
{
    // The size is set before begin or newPage, so each page can have its own size.
    writer_->setPageSize(pageSize(width, height));
    if (!started_) {
        started_ = true;
        if (!painter_.begin(writer_.get()))
            throw Error(QStringLiteral("cannot write %1").arg(path_));
    } else {
        writer_->newPage();
    }
    return painter_;
}

void PdfSink::finish()
{
    if (!started_) {
        // A report without pages still makes a valid (one blank page) file.
        if (!painter_.begin(writer_.get()))
            throw Error(QStringLiteral("cannot write %1").arg(path_));
    }
    if (!painter_.end())
        throw Error(QStringLiteral("cannot write %1").arg(path_));
    // The writer is released before the file is reworked on disk.
    writer_.reset();
    // The text layer names Chinese characters as drawn, so a reader's search finds them.
    if (unifyRadicalNamesInFile(path_) < 0)
        throw Error(QStringLiteral("cannot write %1").arg(path_));
}

} // namespace kesto::report
