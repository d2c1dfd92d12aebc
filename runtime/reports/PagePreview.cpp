/*
 * Implements the page preview dialog: a button bar and a zoom box above a scroll area whose label
 * shows a single page drawn into an image. The document is asked for its page count once, at
 * construction. showPage() clamps the index, render() draws only that page at the size PreviewZoom
 * gives, and updateCaption() writes the position into the title and the label. The fitting zooms
 * are computed again on every viewport resize through the event filter. Printing goes through
 * printDocument and printPages, and saving goes through report::writePdf; errors from either are
 * shown in a message box.
 */
#include "runtime/reports/PagePreview.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "reportdesigner/render/ListReport.h"
#include "runtime/reports/PrintPages.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kesto {

PagePreview::PagePreview(std::shared_ptr<report::PagedDocument> document, const QString& caption, QWidget* parent)
    : QDialog(parent), document_(std::move(document)), caption_(caption)
{
    setObjectName(QStringLiteral("PagePreview"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Each button is parented to the dialog, and its clicked signal is connected to the given
    // lambda.
    auto button = [&](const QString& text, const char* name, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("首页"), "firstButton", [this] { firstPage(); });
    button(QStringLiteral("上页"), "priorButton", [this] { priorPage(); });
    button(QStringLiteral("下页"), "nextButton", [this] { nextPage(); });
    button(QStringLiteral("末页"), "lastButton", [this] { lastPage(); });
    auto* zoomBox = zoomBox_ = new QComboBox(this);
    zoomBox->setObjectName(QStringLiteral("zoomBox"));
    zoomBox->addItems({QStringLiteral("整页"), QStringLiteral("页宽"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    // activated is emitted only when the user picks an item, so the setCurrentIndex calls in
    // setZoom, fitPage and fitWidth do not come back here. From index 2 on, the percentage is read
    // from the text: "75%" is chopped to "75", which gives 75.
    connect(zoomBox, &QComboBox::activated, this, [this, zoomBox](int i) {
        if (i == 0)
            fitPage();
        else if (i == 1)
            fitWidth();
        else
            setZoom(zoomBox->itemText(i).chopped(1).toInt());
    });
    // Index 4 is "100%", which matches the setFixed(100) below.
    zoomBox->setCurrentIndex(4); // 100%
    bar->addWidget(zoomBox);
    button(QStringLiteral("打印"), "printButton", [this] { print(); });
    button(QStringLiteral("保存PDF"), "pdfButton", [this] { saveAsPdf(); });
    button(QStringLiteral("关闭"), "closeButton", [this] { close(); });
    pageLabel_ = new QLabel(this);
    bar->addWidget(pageLabel_);
    bar->addStretch();
    layout->addLayout(bar);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    image_ = new QLabel;
    image_->setObjectName(QStringLiteral("pageImage"));
    scroll_->setWidget(image_);
    layout->addWidget(scroll_);
    // The fitting zooms follow the view's own size: the dialog's is ahead of it while the
    // dialog is first laid out.
    scroll_->viewport()->installEventFilter(this);

    // pageCount() can raise kesto::Error. On failure the cursor is restored before the message
    // box, and the preview opens with zero pages.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        pageCount_ = document_->pageCount();
    } catch (const Error& e) {
        QApplication::restoreOverrideCursor();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        pageCount_ = 0;
    }
    // On the error path the cursor has already been restored, so this check skips a second restore
    // when no override cursor is left.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    zoom_.setFixed(100);
    // This also runs with zero pages: render() paints a blank white page and the caption reads
    // "没有可打印的内容".
    showPage(0);
}

PagePreview::~PagePreview() = default;

void PagePreview::updateCaption()
{
    // current_ is 0-based and shown plus one. For example, current_ 2 with 10 pages reads
    // "第3页，共10页".
    const QString where = pageCount_ > 0 ? QStringLiteral("第%1页，共%2页").arg(current_ + 1).arg(pageCount_)
                                         : QStringLiteral("没有可打印的内容");
    setWindowTitle(caption_ + QStringLiteral(" - ") + where);
    pageLabel_->setText(where);
}

void PagePreview::showPage(int index)
{
    // Out-of-range requests are pulled back inside. With 5 pages, nextPage() on index 4 asks for
    // 5, is clamped to 4, and simply redraws the same page. With no pages, current_ stays 0.
    if (pageCount_ > 0)
        current_ = std::clamp(index, 0, pageCount_ - 1);
    render();
    updateCaption();
}

void PagePreview::render()
{
    const QSize page = document_->pageSize();
    // The image takes the zoomed size, and the painter is scaled so the document draws in its own
    // page coordinates. For example, a 397-pixel-wide image for a 794-pixel page gives a scale of
    // 0.5.
    const QSize size = zoom_.imageSize(page);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (pageCount_ > 0) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(double(size.width()) / page.width(), double(size.height()) / page.height());
        try {
            document_->drawPage(p, current_);
        } catch (const Error& e) {
            // The painter is ended before the modal message. Whatever was drawn before the error
            // stays in the image that is shown below.
            p.end();
            Messenger::current().error(e.message(), QStringLiteral("错误   "));
        }
    }
    image_->setPixmap(QPixmap::fromImage(img));
    image_->resize(size);
}

void PagePreview::setZoom(int percent)
{
    // Keeps the box in step with the zoom. A percentage not in the list, such as 120, leaves the
    // box's current item unchanged.
    const int item = zoomBox_->findText(QString::number(percent) + QLatin1Char('%'));
    if (item >= 0)
        zoomBox_->setCurrentIndex(item);
    // The image is drawn again only when setFixed returns true.
    if (zoom_.setFixed(percent))
        render();
}

void PagePreview::fitPage()
{
    // The box is set here as well, so it shows the mode when fitPage() is called from code rather
    // than from the box.
    zoomBox_->setCurrentIndex(0);
    zoom_.fitPage(scroll_->viewport()->size(), document_->pageSize());
    render();
}

void PagePreview::fitWidth()
{
    zoomBox_->setCurrentIndex(1);
    zoom_.fitWidth(scroll_->viewport()->size(), document_->pageSize());
    render();
}

bool PagePreview::eventFilter(QObject* watched, QEvent* e)
{
    // Only the fitting modes follow the viewport; a fixed zoom keeps the image size when the
    // dialog is resized.
    if (watched == scroll_->viewport() && e->type() == QEvent::Resize && zoom_.mode != report::ZoomMode::Fixed) {
        zoom_.refit(scroll_->viewport()->size(), document_->pageSize());
        render();
    }
    // The event is passed on, never consumed here.
    return QDialog::eventFilter(watched, e);
}

void printDocument(report::PagedDocument& document, QPrinter& printer, int from, int to)
{
    const QSize page = document.pageSize();
    setPrinterPage(printer, page);
    // printPages numbers pages as it is given them, from 1, while the document counts from 0,
    // hence number - 1. No asking callback is passed, and the whole range is one job.
    printPages(printer, page, from, to, [&](QPainter& p, int number, const QRectF&) { document.drawPage(p, number - 1); });
}

void PagePreview::printTo(QPrinter& printer, int from, int to)
{
    if (pageCount_ == 0)
        return;
    // The range is clipped to 1..pageCount. For example, 0..99 with 10 pages prints 1..10. A range
    // that is still reversed after clipping prints nothing.
    printDocument(*document_, printer, std::max(1, from), std::min(pageCount_, to));
}

void PagePreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // With no pages the dialog still gets the range 1..1, and printTo() then returns without
    // printing.
    dialog.setMinMax(1, std::max(1, pageCount_));
    dialog.setFromTo(1, std::max(1, pageCount_));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool range = printer.printRange() == QPrinter::PageRange;
    try {
        // Any print range other than a page range prints every page. Errors from the printer or
        // the document end up in the message box below.
        printTo(printer, range ? printer.fromPage() : 1, range ? printer.toPage() : pageCount_);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

void PagePreview::saveAsPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存PDF"), QString(),
                                                      QStringLiteral("PDF文件 (*.pdf)"));
    // Cancelling the file dialog gives an empty path, and nothing is written.
    if (!path.isEmpty())
        savePdf(path);
}

void PagePreview::savePdf(const QString& path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        report::writePdf(*document_, path);
    } catch (const Error& e) {
        // The cursor is restored before the message box, and the return skips the second restore
        // below.
        QApplication::restoreOverrideCursor();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return;
    }
    QApplication::restoreOverrideCursor();
}

} // namespace kesto
