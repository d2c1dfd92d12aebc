#pragma once

#include "reportdesigner/render/Pagination.h"
#include "reportdesigner/render/ReportData.h"
#include "reportdesigner/render/SqlReportData.h"
#include "reportdesigner/template/ReportTemplate.h"

#include <QHash>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace kesto::report {

class PageSink;

// Turns a template and its rows into pages. Pass 1 only paginates (band heights and the
// detail row counts), so the page count is known before pass 2 draws "page x of y".
class ReportRenderer {
public:
    // The rows of the template being printed (the renderer's own copy of it).
    using DataSource = std::function<std::unique_ptr<ReportData>(const ReportTemplate&)>;
    // `folder`: where picture files named without a folder are looked for.
    ReportRenderer(ReportTemplate t, const DataSource& data, QString folder, Clock clock = {});
    // The rows from the database.
    ReportRenderer(Database& db, ReportTemplate t, const ReportSource& source, QString folder,
                   Clock clock = {});
    ~ReportRenderer();

    // Told after each page of either pass: the pass (1 or 2), the pages laid out so far in
    // it and the master rows finished.
    using Progress = std::function<void(int pass, int pages, int masterRowsDone)>;
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    int masterRowCount() const { return data_->masterCount(); }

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
    // Where an element's field is read, worked out once per element (and detail table).
    struct FieldRef {
        bool master = false;
        int table = -2; // the detail table it was worked out for
        int column = -1;
        FieldKind kind = FieldKind::String;
    };
    Paginator paginator();
    const ReportBand* bandOf(const Placement& p) const;
    void drawBand(QPainter& painter, const ReportBand& band, int top, const Context& c);
    void drawFrames(QPainter& painter, const ReportBand& band, int top) const;
    const FieldRef& fieldRef(int element, int table);
    const QVariant* fieldValue(int element, const Context& c, FieldKind* kind = nullptr);
    QString fieldText(int element, const Context& c, bool memo);
    QString sysText(const ReportElement& e, const Context& c) const;
    const QImage& picture(int element, const Context& c);
    int bandWidth(const ReportBand& band) const;

    ReportTemplate t_;
    std::unique_ptr<ReportData> data_;
    QString folder_;
    Clock clock_;
    Progress progress_;
    std::optional<int> pageCount_;
    QString lastTable_;
    // Each band's elements in drawing order, and its Stat elements.
    QHash<int, QList<int>> elementsOfBand_;
    QHash<int, QList<int>> statsOfBand_;
    std::vector<FieldRef> fieldRefs_; // by element
    // Bands other than the page footer are clipped at it. The clip is set only when it
    // changes: a page records every state it is given.
    QRect bodyClip_;
    bool clipped_ = false;
    QHash<int, QImage> filePictures_;
    // Each element's font, made once: a report draws the same few thousands of times.
    QHash<int, QFont> fonts_;
    QImage fieldPicture_;
};

} // namespace kesto::report
