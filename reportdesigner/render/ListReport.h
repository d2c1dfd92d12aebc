#pragma once

#include "reportdesigner/render/RowPages.h"

#include <QFont>
#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;

namespace kesto {
class ReportRows;
}

namespace kesto::report {

// Something printable page by page: the preview draws only the pages it shows.
class PagedDocument {
public:
    virtual ~PagedDocument() = default;
    virtual int pageCount() = 0;
    // In pixels at 96 dots per inch.
    virtual QSize pageSize() const = 0;
    // Draws page `index` (0-based) in page pixels.
    virtual void drawPage(QPainter& painter, int index) = 0;
};

// Every page into one PDF file. Raises kesto::Error when it cannot be written.
void writePdf(PagedDocument& document, const QString& path);

// Texts at the left, in the centre and at the right of a band.
struct ThreeTexts {
    QString left, centre, right;
    bool isEmpty() const { return left.isEmpty() && centre.isEmpty() && right.isEmpty(); }
};

// A printed list: a title once, column titles at the top of every page, one framed line a
// record, a page footer, and a closing band after the last record. The record band has
// one height, so any page is laid out and read on its own (RowPages).
struct ListReportSettings {
    QSize page{794, 1123}; // A4 portrait
    QMargins margins{38, 38, 38, 38};

    QString title;
    QFont titleFont;
    Qt::Alignment titleAlign = Qt::AlignHCenter;
    int titleHeight = 40;

    ThreeTexts header; // on every page (grid printouts); none when empty
    QFont headerFont;
    int headerHeight = 40;

    QFont columnTitleFont;
    int columnTitleHeight = 30;
    QFont recordFont;
    int recordHeight = 50;
    bool serial = true; // "序号" column
    int serialLeft = 5;
    int serialWidth = 50;

    bool pageNumber = false;
    QFont pageNumberFont;
    Qt::Alignment pageNumberAlign = Qt::AlignHCenter;
    int pageNumberHeight = 30;
    ThreeTexts footer; // on every page (grid printouts)
    QFont footerFont;
    int footerHeight = 30;

    QString closing; // after the last record; none when empty
    QFont closingFont;
    Qt::Alignment closingAlign = Qt::AlignHCenter;
    int closingHeight = 30;
    QStringList sums; // a totals line after the last record (grid printouts); none when empty

    QString today; // what "%[Today]" in the header and footer texts stands for
};

struct ListColumn {
    QString title;
    int left = 0; // from the band's left edge
    int width = 100;
};

// One line of framed cells (left, right and bottom rules; the top one too for titles):
// the serial cell at `serialLeft` (none when it is below 0), then the columns.
void drawFramedLine(QPainter& p, int left, int top, int height, bool topLine, int serialLeft, int serialWidth,
                    const QString& serial, const QList<ListColumn>& columns, const QStringList& texts);

class ListReport : public PagedDocument {
public:
    ListReport(ListReportSettings settings, QList<ListColumn> columns, std::shared_ptr<ReportRows> rows);
    int pageCount() override;
    QSize pageSize() const override { return s_.page; }
    void drawPage(QPainter& painter, int index) override;
    PageHeights heights() const;
    const ListReportSettings& settings() const { return s_; }

private:
    RowPages& pages();
    void drawTexts(QPainter& p, const QRect& band, const ThreeTexts& texts, const QFont& font, int page);

    ListReportSettings s_;
    QList<ListColumn> columns_;
    std::shared_ptr<ReportRows> rows_;
    std::unique_ptr<RowPages> pages_;
};

} // namespace kesto::report
