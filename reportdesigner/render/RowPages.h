#pragma once

#include "reportdesigner/render/Pagination.h"

namespace kesto::report {

// The pages of a report whose records all have one height and no detail tables (the
// printed lists and grid printouts), found by arithmetic: page p is laid out without
// laying out the pages before it, so the last page of a million rows comes as fast as
// the first. Breaks fall where Paginator puts them.
class RowPages {
public:
    // `heights.detail` must be present and above 0; `heights.tables` is ignored.
    RowPages(PageHeights heights, int rows);
    int pageCount() const { return pageCount_; }
    // Page `index` (0-based); empty past the end.
    Page page(int index) const;
    // The first record on page `index` and how many it holds.
    int firstRow(int index) const;
    int rowsOn(int index) const;

private:
    int bodyTop(int pageNumber) const;
    int capacity(int pageNumber) const;

    PageHeights h_;
    int rows_;
    int footerTop_ = 0;
    int firstCapacity_ = 1;
    int capacity_ = 1;
    int recordPages_ = 0;   // pages holding records
    bool summaryOwnPage_ = false;
    int pageCount_ = 0;
};

} // namespace kesto::report
