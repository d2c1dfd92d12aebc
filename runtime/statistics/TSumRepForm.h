#pragma once

#include "runtime/statistics/GridPrinter.h"

#include <QDialog>

class QComboBox;

namespace kesto {

class Database;
class FooterGrid;
class SummaryPanel;

// "数据汇总报表": a table of the current system grouped by chosen columns with sums,
// averages or counts of others (or listed in full), under up to three conditions; the
// result grid with its footer of sums, printed with page header and footer texts.
class TSumRepForm : public QDialog {
    Q_OBJECT
public:
    TSumRepForm(Database& db, const QString& system, QWidget* parent = nullptr);
    SummaryPanel* panel() const { return panel_; }
    FooterGrid* grid() const { return grid_; }
    QComboBox* groupingBox() const { return grouping_; }
    GridPrintSettings& printSettings() { return print_; }
    // "开始汇总": nothing without a table, or with grouping and an empty list.
    void run();
    // The grid as printed pages; nullptr when there is no result.
    std::shared_ptr<report::PagedDocument> document();
    void preview();
    void printNow();
    // "导出": the result rows to a workbook or a document; false (error shown) on failure.
    bool exportTo(const QString& path);
    void exportResult();

private:
    void editText(bool header, int place);
    void chooseFont(QFont& font);
    Database& db_;
    SummaryPanel* panel_ = nullptr;
    QComboBox* grouping_ = nullptr;
    FooterGrid* grid_ = nullptr;
    GridPrintSettings print_;
};

} // namespace kesto
