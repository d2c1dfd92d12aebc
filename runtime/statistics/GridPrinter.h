#pragma once

#include "reportdesigner/render/ListReport.h"

#include <memory>

namespace kesto {

class Database;
class FooterGrid;
class SqlReportRows;

// The grid printer of the summary report and the chart: page header and footer texts in
// three places each, their fonts, the content font, "%[Today]" for today's date.
struct GridPrintSettings {
    report::ThreeTexts header{QString(), QStringLiteral("数据报表"), QString()};
    report::ThreeTexts footer;
    QFont headerFont;
    QFont footerFont;
    QString contentFamily = QStringLiteral("宋体");
};

// The grid's rows as a printed list, read a page at a time in the grid's order, its
// column widths fitted to the page width and the footer sums after the last row.
std::shared_ptr<report::PagedDocument> gridDocument(Database& db, const FooterGrid& grid, const GridPrintSettings& settings);
// The printed rows of the grid, each cell as the grid shows it.
std::shared_ptr<SqlReportRows> gridRows(Database& db, const FooterGrid& grid);

} // namespace kesto
