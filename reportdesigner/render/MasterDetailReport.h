#pragma once

#include "reportdesigner/render/ListReport.h"

#include <QHash>
#include <functional>

namespace kesto::report {

// A printed master-detail list: the title, the master column titles on every page, and
// for each master record a line of its values followed by the detail column titles and
// one line per detail record, indented. The page footer carries the closing line and the
// page number. Detail counts vary, so pages are laid out in order (Paginator) as far as
// the page asked for; only where each page starts is kept, and a page is laid out again
// from there to be drawn, so memory does not grow with the master rows.
// Columns whose right edge passes `contentWidth`, shrunk in proportion from the first
// column's left so the last one ends at it; columns that fit come back unchanged.
QList<ListColumn> fitColumns(QList<ListColumn> columns, int contentWidth);

class MasterDetailReport : public PagedDocument {
public:
    // The detail lines of the master row whose link value is `link`.
    using DetailRows = std::function<QList<QStringList>(const QString& link)>;
    // `masterRows` carries the link value as its last text after the printed columns.
    MasterDetailReport(ListReportSettings settings, QList<ListColumn> masterColumns, QList<ListColumn> detailColumns,
                       int detailHeight, std::shared_ptr<ReportRows> masterRows, DetailRows detailRows);
    int pageCount() override;
    QSize pageSize() const override { return s_.page; }
    void drawPage(QPainter& painter, int index) override;
    // Lays out pages until `index` exists or the report ends.
    bool layOutTo(int index);

private:
    PageHeights heights() const;
    QStringList masterRow(int row);
    const QList<QStringList>& details(int row);

    ListReportSettings s_;
    QList<ListColumn> master_, detail_;
    int detailHeight_;
    std::shared_ptr<ReportRows> rows_;
    DetailRows detailRows_;
    Paginator newPaginator();

    std::unique_ptr<Paginator> paginator_;
    QList<Paginator::ResumePoint> starts_; // by page
    int rowCount_ = -1;
    // Master rows are read a block at a time; the details of the last master rows asked
    // for are kept.
    int blockFirst_ = -1;
    QList<QStringList> block_;
    QHash<int, QList<QStringList>> details_;
};

} // namespace kesto::report
