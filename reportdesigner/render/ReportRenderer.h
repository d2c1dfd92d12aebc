#pragma once

#include "reportdesigner/render/Pagination.h"
#include "reportdesigner/render/ReportData.h"
#include "reportdesigner/template/ReportTemplate.h"

#include <QHash>
#include <QImage>
#include <functional>

class QPainter;

namespace kesto::report {

class PageSink;

// Turns a template and its rows into pages. Pass 1 only paginates (band heights and the
// detail row counts), so the page count is known before pass 2 draws "page x of y".
class ReportRenderer {
public:
    // `folder`: where picture files named without a folder are looked for.
    ReportRenderer(Database& db, ReportTemplate t, const ReportSource& source, QString folder,
                   Clock clock = {});
    ~ReportRenderer();

    // Told after each page of either pass: the pass (1 or 2), the pages laid out so far in
    // it and the master rows finished.
    using Progress = std::function<void(int pass, int pages, int masterRowsDone)>;
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    int masterRowCount() const { return data_.masterCount(); }

    // Pass 1: the number of pages.
    int pageCount();
    // Pass 2: draws every page into `sink`; returns the number drawn. Raises kesto::Error
    // (data or file errors) part-way; the caller discards what the sink holds then.
    int render(PageSink& sink);

    // The heights the paginator works on, from the template.
    static PageHeights heightsOf(const ReportTemplate& t);

private:
    struct Context {
        int page = 0;
        int masterRow = -1;
        int table = -1;
        int detailRow = -1;
    };
    Paginator paginator();
    const ReportBand* bandOf(const Placement& p) const;
    void drawBand(QPainter& painter, const ReportBand& band, int top, const Context& c);
    void drawFrames(QPainter& painter, const ReportBand& band, int top) const;
    QString fieldText(const ReportElement& e, const Context& c, bool memo);
    QString sysText(const ReportElement& e, const Context& c) const;
    const QImage& picture(int element, const Context& c);
    int bandWidth(const ReportBand& band) const;

    ReportTemplate t_;
    ReportData data_;
    QString folder_;
    Clock clock_;
    Progress progress_;
    std::optional<int> pageCount_;
    QString lastTable_;
    QHash<int, QList<int>> elementsOfBand_;
    QHash<int, QImage> filePictures_;
    // Each element's font, made once: a report draws the same few thousands of times.
    QHash<int, QFont> fonts_;
    QImage fieldPicture_;
};

} // namespace kesto::report
