#pragma once

#include "core/exchange/OtherTableImport.h"
#include "runtime/importing/ImportRun.h"

#include <QComboBox>
#include <QDialog>
#include <QPointer>

class QListWidget;
class QPushButton;
class QTableWidget;

namespace kesto {

// "从其他数据表中导入数据": rows of another table appended to the open table through a
// column mapping, optionally filtered and sorted by the advanced query.
class TLoadTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoadTableForm(ImportTarget target, QWidget* parent = nullptr);

    QComboBox* systemBox() const { return system_; }
    QComboBox* tableBox() const { return table_; }
    QListWidget* columnList() const { return columns_; }
    QTableWidget* mappingGrid() const { return grid_; }
    QPushButton* conditionButton() const { return condition_; }
    // The drop-down over a "当前数据表字段" cell, or null while none is shown.
    QComboBox* dropDown() const { return dropDown_; }

    // Any click in the column list: the namesakes as sources, no targets.
    void rebuildMapping();
    void automaticMatch();
    void manualMatch();
    // The lines as the grid shows them.
    exchange::MappingLines lines() const;
    // A press on a cell of the grid: over a "当前数据表字段" cell the drop-down shows,
    // anywhere else it hides.
    void pressCell(int row, int column);
    // A field of the open table chosen for `line`: refused when another line has it,
    // undone on "否" to the type question. True when the line now maps to it.
    bool chooseTarget(int line, const QString& field);
    // "导入条件": the advanced query over the open table's columns with the source's values.
    void askCondition();
    void setCondition(const QString& condition, const QString& order);
    // "导入". True when the rows went in (the dialog then closes).
    bool importRows();
    qint64 imported() const { return imported_; }

private:
    void tableChosen(const QString& table);
    void showLines(const exchange::MappingLines& lines);
    QStringList tickedColumns() const;
    void hideDropDown();

    ImportTarget target_;
    QComboBox* system_;
    QComboBox* table_;
    QListWidget* columns_;
    QTableWidget* grid_;
    QPushButton* condition_;
    QPointer<QComboBox> dropDown_;
    QString conditionText_;
    QString orderText_;
    qint64 imported_ = 0;
};

} // namespace kesto
