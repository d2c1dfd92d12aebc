#include "reportdesigner/render/RowPages.h"

#include <algorithm>

namespace kesto::report {
namespace {

bool present(int height) { return height != AbsentBand; }
int orZero(int height) { return present(height) ? height : 0; }

} // namespace

RowPages::RowPages(PageHeights heights, int rows) : h_(std::move(heights)), rows_(std::max(0, rows))
{
    h_.tables.clear();
    footerTop_ = h_.pageHeight - h_.bottomMargin - orZero(h_.footer);
    // A record fits when it and the reserve end above the footer; the first record of a
    // page is always taken.
    const auto fitting = [&](int top) { return std::max(1, (footerTop_ - DetailReserve - top) / h_.detail); };
    firstCapacity_ = fitting(bodyTop(1));
    capacity_ = fitting(bodyTop(2));
    if (rows_ == 0)
        return;
    recordPages_ = rows_ <= firstCapacity_ ? 1 : 1 + (rows_ - firstCapacity_ + capacity_ - 1) / capacity_;
    if (present(h_.summary)) {
        const int last = recordPages_ - 1;
        const int y = bodyTop(recordPages_) + rowsOn(last) * h_.detail;
        summaryOwnPage_ = y + h_.summary > footerTop_;
    }
    pageCount_ = recordPages_ + (summaryOwnPage_ ? 1 : 0);
}

// The page header from page 2 on (or on every page), the title on page 1, and the column
// header on every page that starts with records.
int RowPages::bodyTop(int pageNumber) const
{
    int y = h_.topMargin;
    if (pageNumber > 1 || h_.firstPageHeader)
        y += orZero(h_.pageHeader);
    if (pageNumber == 1)
        y += orZero(h_.title);
    return y + orZero(h_.columnHeader);
}

int RowPages::firstRow(int index) const
{
    if (index <= 0)
        return 0;
    return std::min(rows_, firstCapacity_ + (index - 1) * capacity_);
}

int RowPages::rowsOn(int index) const
{
    if (index < 0 || index >= recordPages_)
        return 0;
    const int first = firstRow(index);
    return std::min(rows_ - first, index == 0 ? firstCapacity_ : capacity_);
}

Page RowPages::page(int index) const
{
    Page out;
    if (index < 0 || index >= pageCount_)
        return out;
    const int number = index + 1;
    const int first = firstRow(index);
    const int master = std::min(first, rows_);
    int y = h_.topMargin;
    auto fixed = [&](PlacedPart part, int height) {
        if (present(height)) {
            out.append(Placement{part, y, master, -1, -1});
            y += height;
        }
    };
    if (number > 1 || h_.firstPageHeader)
        fixed(PlacedPart::PageHeader, h_.pageHeader);
    if (number == 1)
        fixed(PlacedPart::Title, h_.title);
    const bool summaryPage = index == recordPages_; // the summary alone on a page of its own
    if (!summaryPage)
        fixed(PlacedPart::ColumnHeader, h_.columnHeader);
    if (present(h_.footer))
        out.append(Placement{PlacedPart::PageFooter, footerTop_, master, -1, -1});
    const int n = rowsOn(index);
    for (int i = 0; i < n; ++i) {
        out.append(Placement{PlacedPart::Detail, y, first + i, -1, -1});
        y += h_.detail;
    }
    const bool last = summaryPage || (index == recordPages_ - 1 && !summaryOwnPage_);
    if (present(h_.summary) && last)
        out.append(Placement{PlacedPart::Summary, y, rows_, -1, -1});
    return out;
}

} // namespace kesto::report
