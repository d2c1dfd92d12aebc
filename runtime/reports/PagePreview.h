#pragma once

#include "reportdesigner/render/PreviewZoom.h"

#include <QDialog>
#include <memory>

class QLabel;
class QScrollArea;
class QPrinter;

class QComboBox;

namespace kesto {

namespace report {
class PagedDocument;
}

// The one preview of printed lists, grid printouts and charts: only the page shown is
// drawn, so a list over a million rows opens at its first page at once. Zoom, page
// navigation, printing and saving as PDF.
class PagePreview : public QDialog {
    Q_OBJECT
public:
    PagePreview(std::shared_ptr<report::PagedDocument> document, const QString& caption, QWidget* parent = nullptr);
    ~PagePreview() override;

    int pageCount() const { return pageCount_; }
    int currentPage() const { return current_; }
    const report::PreviewZoom& zoom() const { return zoom_; }
    report::PagedDocument& document() { return *document_; }

    void showPage(int index);
    void firstPage() { showPage(0); }
    void priorPage() { showPage(current_ - 1); }
    void nextPage() { showPage(current_ + 1); }
    void lastPage() { showPage(pageCount_ - 1); }
    void setZoom(int percent);
    void fitPage();
    void fitWidth();
    // Pages from…to (1-based, inclusive) onto `printer`, each scaled to its page.
    void printTo(QPrinter& printer, int from, int to);
    // "打印": the printer dialog, then the pages it names.
    void print();
    // "保存PDF": asks for a file; savePdf() writes it.
    void saveAsPdf();
    void savePdf(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void render();
    void updateCaption();

    std::shared_ptr<report::PagedDocument> document_;
    QString caption_;
    int pageCount_ = 0;
    int current_ = 0;
    report::PreviewZoom zoom_;
    QScrollArea* scroll_ = nullptr;
    QLabel* image_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
};

// Draws every page of `document` from…to onto a printer (or any paged device).
void printDocument(report::PagedDocument& document, QPrinter& printer, int from, int to);

} // namespace kesto
