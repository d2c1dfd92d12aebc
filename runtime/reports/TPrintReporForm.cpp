/*
 * Implements the report-template print preview. The report is rendered once, on the first show,
 * and each page is written as a QPicture file into a temporary folder. The preview then loads one
 * page file at a time into a PreviewPage widget sized by PreviewZoom. Pages are numbered from 1,
 * and current_ stays 0 until a page is shown. Printing reads the page files again through
 * printPages, with one job per page on a real printer and a question before each page. The
 * QPrinter is created on first use, and its paper is set from the template's page size.
 */
#include "runtime/reports/TPrintReporForm.h"

#include "core/SourceText.h"
#include "controls/Messenger.h"
#include "core/Error.h"
#include "reportdesigner/render/PageSink.h"
#include "reportdesigner/render/ReadSnapshot.h"
#include "reportdesigner/render/ReportRenderer.h"
#include "reportdesigner/template/TemplateFile.h"
#include "reportdesigner/template/TemplateLimits.h"
#include "runtime/reports/TProgressForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kesto {
namespace report {

// The page as the preview shows it: white, the page stretched over it, a border and a
// shadow to the right and below.
class PreviewPage : public QWidget {
public:
    using QWidget::QWidget;
    // The page being shown. showPage() sets its bounding rect to the template's page size.
    QPicture picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width(), h = height();
        // White inside the border, leaving a 2-pixel strip on the right and at the bottom for the
        // shadow.
        p.fillRect(QRect(QPoint(1, 1), QPoint(w - 3, h - 3)), Qt::white);
        const QRect bounds = picture.boundingRect();
        // With no page loaded the bounding rect is empty, and only the blank sheet is drawn. For
        // example, a widget 397 pixels wide for a 794-pixel page scales the drawing by 0.5.
        if (!bounds.isEmpty()) {
            p.save();
            p.scale(double(w) / bounds.width(), double(h) / bounds.height());
            // The picture's own resolution scaling is cancelled, so only the widget's scale
            // applies.
            drawPicturePage(p, picture);
            p.restore();
        }
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(0, 0), QPoint(w - 3, h - 3)));
        // The two black strips are the shadow on the right and at the bottom.
        p.fillRect(QRect(w - 2, 2, 2, h - 2), Qt::black);
        p.fillRect(QRect(2, h - 2, w - 2, 2), Qt::black);
    }
};

} // namespace report

namespace {
} // namespace

TPrintReporForm::TPrintReporForm(Database& db, QString templatePath, report::ReportSource source, QString dataFolder,
                                 QWidget* parent)
    : QDialog(parent), db_(db), templatePath_(std::move(templatePath)), source_(std::move(source)),
      dataFolder_(std::move(dataFolder))
{
    setFont(QFont(s("宋体"), 9));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    // Slots can be member function pointers on this dialog or lambdas. The action is returned in
    // case the caller needs it.
    auto add = [&](const char* hint, auto slot) {
        QAction* a = bar->addAction(s(hint));
        a->setToolTip(s(hint));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("等高显示", &TPrintReporForm::fitPage);
    add("100%显示", [this] { setZoom(100); });
    add("等宽显示", &TPrintReporForm::fitWidth);
    auto* zoomMenu = new QMenu(this);
    for (int z : {10, 25, 50, 75, 100, 150, 200, 500})
        connect(zoomMenu->addAction(QString::number(z) + QLatin1Char('%')), &QAction::triggered, this, [this, z] { setZoom(z); });
    auto* zoomButton = new QToolButton(bar);
    zoomButton->setText(QStringLiteral("%"));
    zoomButton->setMenu(zoomMenu);
    zoomButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(zoomButton);
    add("第一页", &TPrintReporForm::firstPage);
    add("上一页", &TPrintReporForm::priorPage);
    add("下一页", &TPrintReporForm::nextPage);
    add("最后页", &TPrintReporForm::lastPage);
    add("打印设置", &TPrintReporForm::printSetup);
    add("打印", &TPrintReporForm::print);
    add("退出", &QDialog::close);
    layout->addWidget(bar);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    image_ = new report::PreviewPage;
    scroll_->setWidget(image_);
    layout->addWidget(scroll_);
    // Before generation the title shows 0 pages and page 0.
    updateCaption();
    layOutImage();
    // The preview takes the whole screen, as every page view of the program does.
    setWindowState(windowState() | Qt::WindowMaximized);
}

TPrintReporForm::~TPrintReporForm() = default; // the temporary folder goes with its pages

void TPrintReporForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Generation runs after the first show, so the dialog and its progress form are visible while
    // the report is rendered. generated_ keeps any later show from rendering again.
    generate();
}

void TPrintReporForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The zoom is fitted again to the new viewport on every resize, and layOutImage() also scrolls
    // back to the top-left.
    zoom_.refit(scroll_->viewport()->size(), pageSize());
    layOutImage();
}

void TPrintReporForm::generate()
{
    if (generated_)
        return;
    // The flag is set before the work, so a failed generation is not retried on a later show.
    generated_ = true;
    try {
        const report::ReportTemplate t = report::readTemplateFile(templatePath_, report::ReadPurpose::Print);
        // Every report names its table: a file without one is no report template.
        if (t.tableName.trimmed().isEmpty())
            throw Error(s("“%1”不是报表模板文件。  ").arg(QFileInfo(templatePath_).fileName()));
        // Only the first out-of-range key is named in the message.
        if (const QList<report::OutOfRange> bad = report::outOfRangeKeys(t); !bad.isEmpty())
            throw Error(s("报表模板的尺寸超出范围，不能打印：") + bad.first().text());
        // The template's page size is stored here. showPage() uses it as the bounding rect of
        // every page picture.
        pageWidth_ = t.page.width;
        pageHeight_ = t.page.height;
        const QString caption = s("正在生成报表，请稍后......");
        TProgressForm progress(caption, this);
        progress.show();
        progress.step(0, caption);
        // The snapshot lives until the end of the try block, so it spans the whole render.
        const report::ReadSnapshot snapshot(db_);
        report::ReportRenderer renderer(db_, t, source_, dataFolder_);
        progress.setMaximum(renderer.masterRowCount());
        // Both passes run the bar over the master rows; the caption names the next page.
        renderer.setProgress([&](int, int pages, int rowsDone) {
            progress.step(rowsDone, s("正在生成报表，请稍后... 第") + QString::number(pages + 1) + s("页"));
        });
        // The sink writes each page file into the temporary folder, and render() returns the
        // number of pages.
        report::PictureFolderSink sink(pages_.path());
        pageCount_ = renderer.render(sink);
    } catch (const Error& e) {
        pageCount_ = 0;
        // On error the page files written so far are removed, so printRange's existence check
        // finds none of them.
        QDir dir(pages_.path());
        for (const QString& f : dir.entryList(QDir::Files))
            dir.remove(f);
        Messenger::current().error(e.message(), s("错误   "));
    }
    // A printer made before this point gets the paper of the template's now-known size.
    if (printer_)
        setPrinterPage(*printer_, pageSize());
    // current_ is still 0 here, so showPage(1) passes its same-page check.
    if (pageCount_ > 0)
        showPage(1);
    updateCaption();
    layOutImage();
}

void TPrintReporForm::showPage(int page)
{
    // Page numbers outside 1..pageCount_ and the page already shown are ignored. For example,
    // priorPage() on page 1 asks for 0 and nothing happens.
    if (page < 1 || page > pageCount_ || page == current_)
        return;
    current_ = page;
    image_->picture = QPicture();
    image_->picture.load(report::PictureFolderSink::pageFile(pages_.path(), page));
    // The bounding rect is forced to the template's page size, so PreviewPage scales the whole
    // page to the widget and not just the extent of what was drawn.
    image_->picture.setBoundingRect(QRect(0, 0, pageWidth_, pageHeight_));
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
    image_->update();
    updateCaption();
}

void TPrintReporForm::firstPage() { showPage(1); }
void TPrintReporForm::priorPage() { showPage(current_ - 1); }
void TPrintReporForm::nextPage() { showPage(current_ + 1); }
void TPrintReporForm::lastPage() { showPage(pageCount_); }

void TPrintReporForm::fitPage()
{
    zoom_.fitPage(scroll_->viewport()->size(), pageSize());
    layOutImage();
}

void TPrintReporForm::fitWidth()
{
    zoom_.fitWidth(scroll_->viewport()->size(), pageSize());
    layOutImage();
}

void TPrintReporForm::setZoom(int percent)
{
    // The page is laid out again only when setFixed returns true.
    if (zoom_.setFixed(percent))
        layOutImage();
}

QPrinter& TPrintReporForm::printer()
{
    // The printer is made on first use. Its paper comes from pageSize() at that moment, and
    // generate() sets it again when rendering finishes.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        setPrinterPage(*printer_, pageSize());
    }
    return *printer_;
}

void TPrintReporForm::printSetup()
{
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void TPrintReporForm::print()
{
    if (pageCount_ == 0)
        return;
    QPrinter& target = printer();
    // Copies are collated, so each copy holds the pages in order.
    target.setCollateCopies(true);
    QPrintDialog dialog(&target, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, pageCount_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Any print range other than a page range prints every page.
    if (target.printRange() == QPrinter::PageRange)
        printRange(target.fromPage(), target.toPage());
    else
        printRange(1, pageCount_);
}

PrintOutcome TPrintReporForm::printRange(int first, int last)
{
    if (pageCount_ == 0)
        return {};
    bool stopped = false;
    // Once a page has been refused or found missing, `stopped` makes every later page return
    // false. The rest of the range is skipped and no further job starts.
    auto ask = [&](int page) {
        if (stopped)
            return false;
        // A missing page file stops the print after an information message.
        if (!QFile::exists(report::PictureFolderSink::pageFile(pages_.path(), page))) {
            Messenger::current().info(s("没有该页  "), s("没有该页名   "));
            stopped = true;
            return false;
        }
        const QString question = s("共") + QString::number(pageCount_) + s("页，") + s("现在要打印第")
            + QString::number(page) + s("页");
        // Any answer other than Yes stops the whole remaining range, not just this page.
        if (Messenger::current().question(question, s("警告  "), Messenger::Buttons::YesNo) != Messenger::Answer::Yes) {
            stopped = true;
            return false;
        }
        return true;
    };
    auto draw = [&](QPainter& painter, int page, const QRectF&) {
        const QString file = report::PictureFolderSink::pageFile(pages_.path(), page);
        QPicture picture;
        // An unreadable page file raises an error. printPages ends the open job and rethrows, and
        // the catch below shows the message.
        if (!picture.load(file))
            throw Error(QStringLiteral("cannot read the page file %1").arg(file));
        drawPicturePage(painter, picture);
    };
    try {
        // With PerPageOnPrinter each confirmed page is its own job on a printer, and the whole
        // range is one job when printing to a file.
        return printPages(printer(), pageSize(), first, last, draw, ask, PrintJobs::PerPageOnPrinter);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), s("错误   "));
    }
    // After an error the returned outcome is empty, even when some pages were already printed.
    return {};
}

void TPrintReporForm::layOutImage()
{
    // The widget takes the zoomed size, and PreviewPage stretches the page over it.
    image_->resize(zoom_.imageSize(pageSize()));
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
}

void TPrintReporForm::updateCaption()
{
    // Before any page is shown, current_ is 0 and the title reads 现在是0页.
    setWindowTitle(s("打印预览，共") + QString::number(pageCount_) + s("页，") + s("现在是") + QString::number(current_)
                   + s("页"));
}

} // namespace kesto
