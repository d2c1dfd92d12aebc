#pragma once

#include <QPainter>
#include <QString>
#include <memory>

class QPdfWriter;
class QPicture;

namespace kesto::report {

// Where the drawn pages go. Pages are drawn in pixels at 96 dots per inch.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual QPainter& beginPage(int width, int height) = 0;
    virtual void endPage() = 0;
};

// Each page as a picture file "1.trp", "2.trp", ... in `folder`.
class PictureFolderSink : public PageSink {
public:
    explicit PictureFolderSink(QString folder);
    ~PictureFolderSink() override;
    QPainter& beginPage(int width, int height) override;
    void endPage() override; // raises kesto::Error when the file cannot be written
    static QString pageFile(const QString& folder, int page);

private:
    QString folder_;
    int pages_ = 0;
    std::unique_ptr<QPicture> picture_;
    QPainter painter_;
};

// All pages in one PDF file.
class PdfSink : public PageSink {
public:
    explicit PdfSink(const QString& path);
    ~PdfSink() override;
    QPainter& beginPage(int width, int height) override;
    void endPage() override {}
    // Ends the document; raises kesto::Error when it could not be written.
    void finish();

private:
    QString path_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    bool started_ = false;
};

} // namespace kesto::report
