#pragma once

#include "reportdesigner/render/PreviewZoom.h"
#include "reportdesigner/render/SqlReportData.h"
#include "runtime/reports/PrintPages.h"

#include <QDialog>
#include <QPicture>
#include <QTemporaryDir>

class QAction;
class QPrinter;
class QScrollArea;

namespace kesto {

class Database;

namespace report {
class PreviewPage;
}

// "打印预览": the report's pages, generated once into a private temporary folder that
// goes when the window closes, shown one at a time at a chosen zoom.
class TPrintReporForm : public QDialog {
    Q_OBJECT
public:
    TPrintReporForm(Database& db, QString templatePath, report::ReportSource source, QString dataFolder,
                    QWidget* parent = nullptr);
    ~TPrintReporForm() override;

    // Generates the pages in one read-only snapshot of the data, with the progress window;
    // done on the first showing, later calls do nothing. An error removes the pages made
    // so far, is shown once, and leaves an empty preview.
    void generate();
    int pageCount() const { return pageCount_; }
    int currentPage() const { return current_; }
    const report::PreviewZoom& zoom() const { return zoom_; }
    QString pageFolder() const { return pages_.path(); }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void fitPage();
    void fitWidth();
    void setZoom(int percent);

    // "打印": the print dialog, then the pages it names.
    void print();
    // "打印设置": the printer set-up dialog.
    void printSetup();
    // Prints pages first … last, asking before each; "否" or a missing page file stops
    // the rest. One job per page on a printer, one for the range into a file. Errors are
    // shown; nothing happens without pages.
    PrintOutcome printRange(int first, int last);
    // The printer "打印" and "打印设置" use, set to the report's paper.
    QPrinter& printer();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void showPage(int page);
    void layOutImage();
    void updateCaption();
    QSize pageSize() const { return QSize(pageWidth_, pageHeight_); }

    Database& db_;
    QString templatePath_;
    report::ReportSource source_;
    QString dataFolder_;
    QTemporaryDir pages_;
    bool generated_ = false;
    int pageCount_ = 0;
    int current_ = 0;
    int pageWidth_ = 794;
    int pageHeight_ = 1123;
    report::PreviewZoom zoom_;
    QScrollArea* scroll_ = nullptr;
    report::PreviewPage* image_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace kesto
