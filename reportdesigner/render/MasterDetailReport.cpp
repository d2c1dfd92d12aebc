/*
 * Lays out and draws master-detail reports, whose page breaks depend on how many detail lines each
 * master row has. A Paginator, given the band heights and a detail-count callback, walks the pages
 * forward once and records a resume point for each page. To draw page n, a fresh Paginator resumes
 * from point n and lays out only that page again. Master rows are read in blocks and detail lines
 * are cached per master row, both with bounded caches. fitColumns scales both column sets into the
 * content width at construction.
 */
#include "reportdesigner/render/MasterDetailReport.h"

#include "core/statistics/ReportRows.h"

#include <QPainter>

namespace kesto::report {

namespace {
// The size of a master-row read block, and also the limit on cached detail lists.
constexpr int Block = 200;
}

QList<ListColumn> fitColumns(QList<ListColumn> columns, int contentWidth)
{
    if (columns.isEmpty())
        return columns;
    const int from = columns.first().left;
    const int right = columns.last().left + columns.last().width;
    // Returns the columns unchanged when they fit, or when the column span or the available width
    // from the first left edge is zero or negative.
    if (right <= contentWidth || right <= from || contentWidth <= from)
        return columns;
    // Positions and widths shrink alike from the first column's left, which stays.
    const double factor = double(contentWidth - from) / double(right - from);
    for (ListColumn& c : columns) {
        const int r = from + int((c.left + c.width - from) * factor);
        c.left = from + int((c.left - from) * factor);
        c.width = std::max(1, r - c.left);
    }
    return columns;
}

MasterDetailReport::MasterDetailReport(ListReportSettings settings, QList<ListColumn> masterColumns,
                                       QList<ListColumn> detailColumns, int detailHeight,
                                       std::shared_ptr<ReportRows> masterRows, DetailRows detailRows)
    : s_(std::move(settings)), detailHeight_(std::max(1, detailHeight)), rows_(std::move(masterRows)),
      detailRows_(std::move(detailRows))
{
    // Columns laid from fixed positions may run past the right margin: they are fitted
    // to the page rather than cut.
    const int content = s_.page.width() - s_.margins.left() - s_.margins.right();
    master_ = fitColumns(std::move(masterColumns), content);
    detail_ = fitColumns(std::move(detailColumns), content);
}

PageHeights MasterDetailReport::heights() const
{
    PageHeights h;
    h.pageHeight = s_.page.height();
    h.topMargin = s_.margins.top();
    h.bottomMargin = s_.margins.bottom();
    h.title = s_.title.isEmpty() ? AbsentBand : s_.titleHeight;
    h.columnHeader = s_.columnTitleHeight;
    h.detail = std::max(1, s_.recordHeight);
    const int footer = (s_.closing.isEmpty() ? 0 : s_.closingHeight) + (s_.pageNumber ? s_.pageNumberHeight : 0);
    h.footer = footer > 0 ? footer : AbsentBand;
    // A single detail table: its header uses the column title height and each of its lines uses
    // detailHeight_.
    h.tables = {DetailTableHeights{s_.columnTitleHeight, detailHeight_, AbsentBand}};
    return h;
}

QStringList MasterDetailReport::masterRow(int row)
{
    // The block reloads when the row falls outside it, and blocks start at multiples of Block. For
    // example, row 437 loads rows 400 to 599 and is read as block_[37]. A row past the end comes
    // back as an empty list.
    if (blockFirst_ < 0 || row < blockFirst_ || row >= blockFirst_ + block_.size()) {
        blockFirst_ = row - row % Block;
        block_ = rows_->rows(blockFirst_, Block);
    }
    return block_.value(row - blockFirst_);
}

const QList<QStringList>& MasterDetailReport::details(int row)
{
    auto it = details_.find(row);
    if (it == details_.end()) {
        // Clearing every entry at Block entries keeps the cache bounded; an evicted row is fetched
        // again through detailRows_ if it is asked for.
        if (details_.size() >= Block)
            details_.clear(); // a page holds far fewer master rows
        // The link value is the text just after the printed master columns, at index
        // master_.size().
        it = details_.insert(row, detailRows_(masterRow(row).value(int(master_.size()))));
    }
    return *it;
}

Paginator MasterDetailReport::newPaginator()
{
    // The row count is read once and shared by every paginator made later.
    if (rowCount_ < 0)
        rowCount_ = rows_->count();
    // The table index is ignored because there is only one detail table.
    return Paginator(heights(), rowCount_, [this](int row, int) { return int(details(row).size()); });
}

bool MasterDetailReport::layOutTo(int index)
{
    if (!paginator_)
        paginator_ = std::make_unique<Paginator>(newPaginator());
    // Each resume point is stored before its page is laid out, so starts_[i] is where page i
    // begins. Each call carries on from where the previous one stopped.
    while (starts_.size() <= index && !paginator_->atEnd()) {
        starts_.append(paginator_->resumePoint());
        paginator_->nextPage();
    }
    return index < starts_.size();
}

int MasterDetailReport::pageCount()
{
    // Lays out every page not yet laid out, so the count is the whole report's.
    layOutTo(std::numeric_limits<int>::max() - 1);
    return int(starts_.size());
}

void MasterDetailReport::drawPage(QPainter& p, int index)
{
    // An index past the last page draws nothing.
    if (!layOutTo(index))
        return;
    const int left = s_.margins.left();
    const int width = s_.page.width() - s_.margins.left() - s_.margins.right();
    const int serialLeft = s_.serial ? s_.serialLeft : -1;
    // A fresh paginator resumed at the page's start rebuilds that page's placements without
    // keeping any other page's layout.
    Paginator again = newPaginator();
    again.resumeFrom(starts_.at(index));
    const Page page = again.nextPage();
    p.setPen(QPen(Qt::black, 1));
    // A master line under a detail block closes that block with its own top rule.
    PlacedPart previous = PlacedPart::ColumnHeader;
    for (const Placement& pl : page) {
        switch (pl.part) {
        case PlacedPart::Title:
            p.setFont(s_.titleFont);
            p.drawText(QRect(left, pl.top, width, s_.titleHeight), int(s_.titleAlign | Qt::AlignVCenter), s_.title);
            break;
        case PlacedPart::ColumnHeader: {
            p.setFont(s_.columnTitleFont);
            QStringList titles;
            for (const ListColumn& c : master_)
                titles << c.title;
            drawFramedLine(p, left, pl.top, s_.columnTitleHeight, true, serialLeft, s_.serialWidth, QStringLiteral("序号"),
                           master_, titles);
            break;
        }
        case PlacedPart::Detail:
            p.setFont(s_.recordFont);
            drawFramedLine(p, left, pl.top, s_.recordHeight, previous == PlacedPart::DetailRow, serialLeft,
                           s_.serialWidth, QString::number(pl.masterRow + 1), master_, masterRow(pl.masterRow));
            break;
        case PlacedPart::DetailHeader: {
            p.setFont(s_.columnTitleFont);
            QStringList titles;
            for (const ListColumn& c : detail_)
                titles << c.title;
            // Detail lines have no serial cell, hence -1.
            drawFramedLine(p, left, pl.top, s_.columnTitleHeight, true, -1, 0, {}, detail_, titles);
            break;
        }
        case PlacedPart::DetailRow:
            p.setFont(s_.recordFont);
            // value() gives an empty list past the end, which prints blank cells.
            drawFramedLine(p, left, pl.top, detailHeight_, false, -1, 0, {}, detail_, details(pl.masterRow).value(pl.detailRow));
            break;
        case PlacedPart::PageFooter: {
            int y = pl.top;
            if (!s_.closing.isEmpty()) {
                p.setFont(s_.closingFont);
                p.drawText(QRect(left, y, width, s_.closingHeight), int(s_.closingAlign | Qt::AlignVCenter),
                           s_.closing + QStringLiteral("   "));
                y += s_.closingHeight;
            }
            if (s_.pageNumber) {
                p.setFont(s_.pageNumberFont);
                p.drawText(QRect(left, y, width, s_.pageNumberHeight), int(s_.pageNumberAlign | Qt::AlignVCenter),
                           QString::number(index + 1));
            }
            break;
        }
        default:
            break;
        }
        previous = pl.part;
    }
}

} // namespace kesto::report
