#pragma once

#include "runtime/importing/ImportRun.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kesto {

class MappingGrid;

// "导入Excel文件": the rows of a workbook's sheet (.xls or .xlsx), shown in the grid below
// the mapping, appended from what the grid shows.
class TLoadExcelForm : public QDialog {
    Q_OBJECT
public:
    TLoadExcelForm(ImportTarget target, QWidget* parent = nullptr);

    bool openFile(const QString& path); // "打开" once the file is chosen
    bool setMatching();                 // "设置匹配"
    void clearSheet();                  // "清空"
    qint64 importRows();                // "导入"

    MappingGrid* mappingGrid() const { return grid_; }
    QLineEdit* columnCountBox() const { return count_; }
    QLineEdit* startBox() const { return start_; }
    QLineEdit* endBox() const { return end_; }
    int sheetRows() const;

private:
    ImportTarget target_;
    QLineEdit* count_;
    QLineEdit* start_;
    QLineEdit* end_;
    MappingGrid* grid_;
    QPushButton* importButton_;
};

} // namespace kesto
