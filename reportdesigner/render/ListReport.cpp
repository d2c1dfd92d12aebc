/*
 * Lays out and draws a flat list report. ListReport turns its settings into band heights and
 * passes them, with the row count, to RowPages, which places the bands on each page. Each
 * placement is then drawn from the settings, the column list and only the rows that fall on that
 * page. writePdf feeds any PagedDocument into a PdfSink one page at a time. drawFramedLine draws
 * the ruled cells that the master-detail report also uses. The page layout is built on first use
 * and kept from then on.
 */
#include "reportdesigner/render/ListReport.h"

#include "core/statistics/ReportRows.h"
#include "reportdesigner/render/PageSink.h"

#include <QPainter>

namespace kesto::report {

// The sink hands back the same painter for every page, so save and restore around drawPage keep
// one page's fonts, pens or transforms from carrying into the next.
void writePdf(PagedDocument& document, const QString& path)
{
    PdfSink sink(path);
    const int n = document.pageCount();
    for (int i = 0; i < n; ++i) {
        QPainter& p = sink.beginPage(document.pageSize().width(), document.pageSize().height());
        p.save();
        document.drawPage(p, i);
        p.restore();
        sink.endPage();
    }
    // finish closes the file; a document with no pages still ends as a file with one blank page.
    sink.finish();
}

void drawFramedLine(QPainter& p, int left, int top, int height, bool topLine, int serialLeft, int serialWidth,
                    const QString& serial, const QList<ListColumn>& columns, const QStringList& texts)
{
    // Each cell draws its left, right and bottom rules, so neighbouring cells share edges. The top
    // rule is drawn only when topLine is set, because a body line sits under the bottom rule of
    // the line above it. Text is inset 3 pixels on both sides, kept to one line and centred
    // vertically.
    auto box = [&](const QRect& r, const QString& text, Qt::Alignment align) {
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        if (topLine)
            p.drawLine(r.topLeft(), r.topRight());
        p.drawText(r.adjusted(3, 0, -3, 0), int(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    };
    // Callers pass -1 when the serial column is switched off.
    if (serialLeft >= 0)
        box(QRect(left + serialLeft, top, serialWidth, height), serial, Qt::AlignHCenter);
    // texts.value(c) gives an empty string past the end of texts, so a short row prints blank
    // cells.
    for (int c = 0; c < columns.size(); ++c)
        box(QRect(left + columns[c].left, top, columns[c].width, height), texts.value(c), Qt::AlignLeft);
}

ListReport::ListReport(ListReportSettings settings, QList<ListColumn> columns, std::shared_ptr<ReportRows> rows)
    : s_(std::move(settings)), columns_(std::move(columns)), rows_(std::move(rows))
{
}

// A band with nothing to show reports AbsentBand, so no space is kept for it. For example, page
// numbers on at 30 with empty footer texts gives a footer of 30, and both off gives 0 and so
// AbsentBand. Closing text at 30 plus a sums line at recordHeight 50 gives a summary of 80. The
// record height is raised to at least 1.
PageHeights ListReport::heights() const
{
    PageHeights h;
    h.pageHeight = s_.page.height();
    h.topMargin = s_.margins.top();
    h.bottomMargin = s_.margins.bottom();
    h.firstPageHeader = true;
    h.pageHeader = s_.header.isEmpty() ? AbsentBand : s_.headerHeight;
    h.title = s_.title.isEmpty() ? AbsentBand : s_.titleHeight;
    h.columnHeader = s_.columnTitleHeight;
    h.detail = std::max(1, s_.recordHeight);
    const int footer = (s_.pageNumber ? s_.pageNumberHeight : 0) + (s_.footer.isEmpty() ? 0 : s_.footerHeight);
    h.footer = footer > 0 ? footer : AbsentBand;
    const int summary = (s_.closing.isEmpty() ? 0 : s_.closingHeight) + (s_.sums.isEmpty() ? 0 : s_.recordHeight);
    h.summary = summary > 0 ? summary : AbsentBand;
    return h;
}

RowPages& ListReport::pages()
{
    // The layout is built on the first call and reused afterwards; the row count it uses is read
    // only at that moment.
    if (!pages_)
        pages_ = std::make_unique<RowPages>(heights(), rows_->count());
    return *pages_;
}

int ListReport::pageCount()
{
    return pages().pageCount();
}

namespace {

// Every occurrence of both placeholders is replaced, and page is 1-based as callers pass it; "Page
// %[Page]" on index 2 becomes "Page 3".
QString substitute(QString text, const QString& today, int page)
{
    text.replace(QStringLiteral("%[Today]"), today);
    text.replace(QStringLiteral("%[Page]"), QString::number(page));
    return text;
}

void cell(QPainter& p, const QRect& r, const QString& text, Qt::Alignment align = Qt::AlignLeft)
{
    p.drawText(r.adjusted(3, 0, -3, 0), int(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
}

} // namespace

// All three texts fill the whole band and differ only in horizontal alignment.
void ListReport::drawTexts(QPainter& p, const QRect& band, const ThreeTexts& t, const QFont& font, int page)
{
    p.setFont(font);
    cell(p, band, substitute(t.left, s_.today, page), Qt::AlignLeft);
    cell(p, band, substitute(t.centre, s_.today, page), Qt::AlignHCenter);
    cell(p, band, substitute(t.right, s_.today, page), Qt::AlignRight);
}

void ListReport::drawPage(QPainter& p, int index)
{
    RowPages& rp = pages();
    const Page page = rp.page(index);
    // Only this page's rows are fetched, using the first row and the count that RowPages gives for
    // the page.
    const QList<QStringList> rows = rows_->rows(rp.firstRow(index), rp.rowsOn(index));
    const int left = s_.margins.left();
    const int width = s_.page.width() - s_.margins.left() - s_.margins.right();
    // tableRight is the right edge of the last column, or of the serial cell when there are no
    // columns. It lets the closing rule reach at least the table's edge when the table is wider
    // than the content area.
    const int tableRight = left + (columns_.isEmpty() ? s_.serialLeft + s_.serialWidth
                                                     : columns_.last().left + columns_.last().width);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    auto framed = [&](int top, int height, bool topLine, const QStringList& texts, const QString& serial) {
        drawFramedLine(p, left, top, height, topLine, s_.serial ? s_.serialLeft : -1, s_.serialWidth, serial, columns_, texts);
    };
    for (const Placement& pl : page) {
        switch (pl.part) {
        case PlacedPart::PageHeader: {
            const QRect band(left, pl.top, width, s_.headerHeight);
            // The text area leaves out the band's bottom 6 pixels to make room for the double rule
            // drawn 4 and 1 pixels above the band's bottom edge.
            drawTexts(p, band.adjusted(0, 0, 0, -6), s_.header, s_.headerFont, index + 1);
            p.drawLine(band.left(), band.bottom() - 4, band.right(), band.bottom() - 4);
            p.drawLine(band.left(), band.bottom() - 1, band.right(), band.bottom() - 1);
            break;
        }
        case PlacedPart::Title: {
            p.setFont(s_.titleFont);
            const QRect band(left, pl.top, width, s_.titleHeight);
            p.drawText(band.adjusted(0, 0, 0, -4), int(s_.titleAlign | Qt::AlignVCenter), s_.title);
            p.drawLine(left, band.bottom() - 2, left + width, band.bottom() - 2);
            break;
        }
        case PlacedPart::ColumnHeader: {
            p.setFont(s_.columnTitleFont);
            QStringList titles;
            for (const ListColumn& c : columns_)
                titles << c.title;
            // Column titles draw their top rule because they open the framed table on every page.
            framed(pl.top, s_.columnTitleHeight, true, titles, QStringLiteral("序号"));
            break;
        }
        case PlacedPart::Detail: {
            p.setFont(s_.recordFont);
            // rows holds only this page's rows, so the report-wide masterRow becomes an index into
            // it. For example, master row 41 on a page that starts at row 40 is rows[1], and its
            // serial prints as 42.
            const int i = pl.masterRow - rp.firstRow(index);
            framed(pl.top, s_.recordHeight, false, rows.value(i), QString::number(pl.masterRow + 1));
            break;
        }
        case PlacedPart::PageFooter: {
            int y = pl.top;
            if (!s_.footer.isEmpty()) {
                // Footer texts come first and the page number is stacked below them.
                drawTexts(p, QRect(left, y, width, s_.footerHeight), s_.footer, s_.footerFont, index + 1);
                y += s_.footerHeight;
            }
            if (s_.pageNumber) {
                p.setFont(s_.pageNumberFont);
                p.drawText(QRect(left, y, width, s_.pageNumberHeight), int(s_.pageNumberAlign | Qt::AlignVCenter),
                           QString::number(index + 1));
            }
            break;
        }
        case PlacedPart::Summary: {
            int y = pl.top;
            if (!s_.sums.isEmpty()) {
                p.setFont(s_.recordFont);
                // With the serial column on, the first sum goes into the serial cell and the rest
                // line up with the columns. For example, sums {"Total","12","3.5"} put Total under
                // the serial column and 12 and 3.5 under the first two columns.
                framed(y, s_.recordHeight, false, s_.sums.mid(s_.serial ? 1 : 0), s_.serial ? s_.sums.value(0) : QString());
                y += s_.recordHeight;
            }
            if (!s_.closing.isEmpty()) {
                // The rule is drawn 2 pixels below the sums and spans the wider of the table and
                // the content area. The closing text starts 4 pixels lower, and its trailing
                // spaces keep right-aligned text off the edge.
                p.drawLine(left, y + 2, std::max(tableRight, left + width), y + 2);
                p.setFont(s_.closingFont);
                p.drawText(QRect(left, y + 4, width, s_.closingHeight - 4), int(s_.closingAlign | Qt::AlignVCenter),
                           s_.closing + QStringLiteral("   "));
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace kesto::report
