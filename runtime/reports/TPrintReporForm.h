#pragma once

#include "reportdesigner/render/PreviewZoom.h"
#include "reportdesigner/render/ReportData.h"

#include <QDialog>
#include <QPicture>
#include <QTemporaryDir>

class QAction;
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

    // Generates the pages; done on the first showing, later calls do nothing. An error
    // removes the pages made so far, is shown once, and leaves an empty preview.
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
};

} // namespace kesto
