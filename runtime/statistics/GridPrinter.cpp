/*
 * Turns a statistics grid into a printable list report. gridDocument fills the page settings,
 * fonts and footer sums and places each column on the page. gridRows rereads the grid's rows
 * through its own statement, in the grid's order, with each column's kind so cells print as the
 * grid shows them.
 */
#include "runtime/statistics/GridPrinter.h"

#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/statistics/ReportRows.h"
#include "runtime/statistics/StatisticsWidgets.h"

#include <QDate>
#include <QLocale>
#include <QTableView>

namespace kesto {

std::shared_ptr<report::PagedDocument> gridDocument(Database& db, const FooterGrid& grid, const GridPrintSettings& g)
{
    TableWindowModel* model = grid.model();
    const QStringList names = model->columnNames();

    report::ListReportSettings s;
    s.serial = false;
    s.title.clear();
    s.header = g.header;
    s.headerFont = g.headerFont;
    s.footer = g.footer;
    s.footerFont = g.footerFont;
    QFont content(g.contentFamily);
    content.setPointSize(9);
    s.columnTitleFont = content;
    s.recordFont = content;
    s.columnTitleHeight = 24;
    s.recordHeight = 22;
    s.sums = grid.footer();
    s.today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);

    // Each column as wide as in the grid, all of them scaled down to the page width.
    QList<int> widths;
    int total = 0;
    for (int c = 0; c < names.size(); ++c) {
        // A column narrower than 30, including a hidden one of width 0, still gets 30 on paper.
        widths << std::max(30, grid.view()->columnWidth(c));
        total += widths.last();
    }
    // The 10 covers the 5 that x starts at on the left and an equal gap on the right.
    const int printable = s.page.width() - s.margins.left() - s.margins.right() - 10;
    QList<report::ListColumn> list;
    int x = 5;
    for (int c = 0; c < names.size(); ++c) {
        // Columns shrink in proportion only when they overflow the page: widths 300 and 500 (total
        // 800) on 600 printable become 225 and 375. Integer division can leave a point or two
        // unused.
        const int w = total > printable ? widths[c] * printable / total : widths[c];
        list.append({names[c], x, w});
        x += w;
    }
    return std::make_shared<report::ListReport>(s, list, gridRows(db, grid));
}

std::shared_ptr<SqlReportRows> gridRows(Database& db, const FooterGrid& grid)
{
    // Each column printed as the grid shows it: numbers in its number style, not as the
    // database's raw text.
    const Dialect& d = db.dialect();
    TableWindowModel* model = grid.model();
    const QStringList names = model->columnNames();
    QList<SqlReportRows::Column> columns;
    for (int c = 0; c < names.size(); ++c)
        columns.append({d.ident(names[c]), model->columnKind(c)});
    // The grid's statement is wrapped as a derived table named kesto_grid, so the quoted column
    // names select from whatever joins or expressions that statement holds.
    return std::make_shared<SqlReportRows>(db, QStringLiteral("(") + grid.statement() + QStringLiteral(") kesto_grid"),
                                           QString(), model->effectiveOrder(), columns);
}

} // namespace kesto
