/*
 * Lays report bands onto pages using only their heights and the row counts. nextPage first places
 * the fixed bands: the page header, the title on page one, the column header when it is due, and
 * the page footer at the bottom. It then lets layOutBody walk the master rows, each row's detail
 * band and each detail table's header, rows and footer until one does not fit. The cursor fields
 * row_, table_ and rowsDone_ and the done flags carry where a page stopped into the next call, and
 * resumePoint and resumeFrom copy exactly those. paginate calls nextPage until atEnd.
 */
#include "reportdesigner/render/Pagination.h"

namespace kesto::report {
namespace {

bool present(int height) { return height != AbsentBand; }

} // namespace

Paginator::Paginator(PageHeights heights, int masterRows, DetailCount detailCount)
    : h_(std::move(heights)), masterRows_(masterRows), detailCount_(std::move(detailCount))
{
    // An absent summary counts as done from the start, so atEnd turns true right after the last
    // master row.
    summaryDone_ = !present(h_.summary);
}

bool Paginator::atEnd() const
{
    // An empty result makes no pages, not even a summary.
    return masterRows_ <= 0 || (row_ >= masterRows_ && summaryDone_);
}

bool Paginator::fits(int height) const
{
    // A page whose body is still empty takes any band, so each page places at least one band and
    // pagination cannot run forever. Otherwise the band must end at or above footerTop_: with
    // footerTop_ 1045 and y_ 1000, a band 45 high still fits.
    return y_ == bodyTop_ || y_ + height <= footerTop_;
}

void Paginator::place(PlacedPart part, int height, int table, int detailRow)
{
    page_.append(Placement{part, y_, row_, table, detailRow});
    y_ += height;
}

Page Paginator::nextPage()
{
    page_.clear();
    if (atEnd())
        return page_;
    ++pageNumber_;
    y_ = h_.topMargin;
    // Fixed bands record the master row the page starts with, not the row that is current when the
    // page ends.
    const int masterRow = row_;
    auto fixed = [&](PlacedPart part, int height) {
        if (present(height)) {
            page_.append(Placement{part, y_, masterRow, -1, -1});
            y_ += height;
        }
    };
    if (pageNumber_ > 1 || h_.firstPageHeader)
        fixed(PlacedPart::PageHeader, h_.pageHeader);
    if (pageNumber_ == 1)
        fixed(PlacedPart::Title, h_.title);
    if (!columnHeaderDone_) {
        fixed(PlacedPart::ColumnHeader, h_.columnHeader);
        columnHeaderDone_ = true;
    }
    // The page footer is placed before the body, at footerTop_ = pageHeight - bottomMargin -
    // footer. With the defaults and a footer 40 high that is 1123 - 38 - 40 = 1045.
    const int footer = present(h_.footer) ? h_.footer : 0;
    footerTop_ = h_.pageHeight - h_.bottomMargin - footer;
    if (present(h_.footer))
        page_.append(Placement{PlacedPart::PageFooter, footerTop_, masterRow, -1, -1});
    bodyTop_ = y_;
    // The summary goes on only after layOutBody has finished every master row. If it does not fit,
    // the next page's layOutBody returns true at once and that page's empty body takes it.
    if (layOutBody() && !summaryDone_ && fits(h_.summary)) {
        place(PlacedPart::Summary, h_.summary);
        summaryDone_ = true;
    }
    return page_;
}

bool Paginator::layOutBody()
{
    for (; row_ < masterRows_; ++row_) {
        if (!detailDone_) {
            if (present(h_.detail)) {
                // The detail band must leave DetailReserve pixels spare above the footer. Only a
                // break here asks for the column header again on the next page; breaks inside
                // detail tables do not repeat it.
                if (!fits(h_.detail + DetailReserve)) {
                    columnHeaderDone_ = false;
                    return false;
                }
                place(PlacedPart::Detail, h_.detail);
            }
            // Without a detail band the row is marked done at once, and only its detail tables
            // print.
            detailDone_ = true;
        }
        for (; table_ < h_.tables.size(); ++table_) {
            const DetailTableHeights& t = h_.tables[table_];
            const int rows = detailCount_(row_, table_);
            // A table with no rows for this master row places nothing, not even its header or
            // footer.
            if (rows > 0) {
                // headerDone_ keeps the header from being printed again when a table's rows
                // continue on the next page; footerDone_ does the same for the footer.
                if (present(t.header) && !headerDone_) {
                    if (!fits(t.header))
                        return false;
                    place(PlacedPart::DetailHeader, t.header, table_);
                    headerDone_ = true;
                }
                for (; rowsDone_ < rows; ++rowsDone_) {
                    if (!fits(t.row))
                        return false;
                    place(PlacedPart::DetailRow, t.row, table_, rowsDone_);
                }
                if (present(t.footer) && !footerDone_) {
                    if (!fits(t.footer))
                        return false;
                    place(PlacedPart::DetailFooter, t.footer, table_);
                    footerDone_ = true;
                }
            }
            // Resets the per-table progress so the next table starts with its header and its first
            // row.
            rowsDone_ = 0;
            headerDone_ = footerDone_ = false;
        }
        table_ = 0;
        detailDone_ = false;
    }
    return true;
}

// y_, bodyTop_, footerTop_ and page_ are rebuilt by every nextPage, so only the cursor and the
// flags need to be kept.
Paginator::ResumePoint Paginator::resumePoint() const
{
    return ResumePoint{pageNumber_, row_, table_, rowsDone_, columnHeaderDone_,
                       detailDone_, headerDone_, footerDone_, summaryDone_};
}

void Paginator::resumeFrom(const ResumePoint& p)
{
    pageNumber_ = p.pageNumber;
    row_ = p.row;
    table_ = p.table;
    rowsDone_ = p.rowsDone;
    columnHeaderDone_ = p.columnHeaderDone;
    detailDone_ = p.detailDone;
    headerDone_ = p.headerDone;
    footerDone_ = p.footerDone;
    summaryDone_ = p.summaryDone;
}

QList<Page> paginate(const PageHeights& heights, int masterRows, const DetailCount& detailCount)
{
    QList<Page> pages;
    Paginator p(heights, masterRows, detailCount);
    while (!p.atEnd())
        pages.append(p.nextPage());
    return pages;
}

} // namespace kesto::report
