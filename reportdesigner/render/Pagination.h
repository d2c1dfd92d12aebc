#pragma once

#include <QList>
#include <functional>

namespace kesto::report {

// Heights in pixels; a band that is absent has height -1 (a present band may be 0 high).
inline constexpr int AbsentBand = -1;
// Free space the detail band leaves above the page footer.
inline constexpr int DetailReserve = 5;

struct DetailTableHeights {
    int header = AbsentBand;
    int row = 0;
    int footer = AbsentBand;
};

struct PageHeights {
    int pageHeight = 1123;
    int topMargin = 38;
    int bottomMargin = 38;
    bool firstPageHeader = false;
    int pageHeader = AbsentBand;
    int title = AbsentBand;
    int columnHeader = AbsentBand;
    int detail = AbsentBand;
    int summary = AbsentBand;
    int footer = AbsentBand;
    QList<DetailTableHeights> tables;
};

enum class PlacedPart { PageHeader, Title, ColumnHeader, PageFooter, Detail, DetailHeader, DetailRow, DetailFooter, Summary };

// One band put on a page: where, and for which master row, detail table and detail row.
struct Placement {
    PlacedPart part = PlacedPart::Detail;
    int top = 0;
    int masterRow = -1;
    int table = -1;
    int detailRow = -1;
    bool operator==(const Placement&) const = default;
};

using Page = QList<Placement>;
// Rows of detail table `table` linked to master row `masterRow`.
using DetailCount = std::function<int(int masterRow, int table)>;

// Lays the bands out page by page from heights and row counts alone, so the first pass
// (counting pages) and the second (drawing) break pages at the same places. Every band is
// fit-tested before it is placed, except on a page whose body is still empty, which takes
// it anyway (clipped at the footer): generation always ends. Without a detail band the
// master rows still advance, their detail tables printing on their own.
class Paginator {
public:
    Paginator(PageHeights heights, int masterRows, DetailCount detailCount);
    bool atEnd() const;
    // Master rows finished on the pages so far.
    int masterRowsDone() const { return row_; }
    // The next page; empty once at the end.
    Page nextPage();

    // Where the next page starts: a paginator resumed there lays out the same pages from
    // it on, so a long report keeps these instead of its pages.
    struct ResumePoint {
        int pageNumber = 0;
        int row = 0;
        int table = 0;
        int rowsDone = 0;
        bool columnHeaderDone = false;
        bool detailDone = false;
        bool headerDone = false;
        bool footerDone = false;
        bool summaryDone = false;
    };
    ResumePoint resumePoint() const;
    void resumeFrom(const ResumePoint& point);

private:
    bool fits(int height) const;
    void place(PlacedPart part, int height, int table = -1, int detailRow = -1);
    bool layOutBody(); // false when the page ended

    PageHeights h_;
    int masterRows_;
    DetailCount detailCount_;
    Page page_;
    int pageNumber_ = 0;
    int y_ = 0;
    int bodyTop_ = 0;
    int footerTop_ = 0;
    // Where the next page resumes.
    int row_ = 0;
    int table_ = 0;
    int rowsDone_ = 0;
    bool columnHeaderDone_ = false;
    bool detailDone_ = false;
    bool headerDone_ = false;
    bool footerDone_ = false;
    bool summaryDone_ = false;
};

// All pages at once: for tests and small reports.
QList<Page> paginate(const PageHeights& heights, int masterRows, const DetailCount& detailCount);

} // namespace kesto::report
