#pragma once

#include "core/importing/ImportMapping.h"
#include "core/workspace/TableFields.h"

#include <QPointer>
#include <QTableWidget>

#include <QComboBox>

namespace kesto {

// The fields the text and workbook dialogs offer: the table's fields as the window
// hands them to its query dialogs, less the picture and file fields, which a piece of
// text can never fill. Positions among the table's fields.
QList<int> textTargets(const TableFields& fields);

// The mapping grid of the import dialogs: one line per source column, holding the
// column's number, the chosen field's display name and its position in the list of
// fields offered (1-based; the position is what the import uses). Lines are rows, or
// for the workbook dialog columns, with the sheet's rows below. Clicking a name cell of
// an unlocked grid puts a drop-down of the offered fields over it; a choice goes
// through choose().
class MappingGrid : public QTableWidget {
    Q_OBJECT
public:
    enum class Kind { Database, Text, Workbook };
    // `offered`: positions among `targets` of the fields the drop-down lists, in order;
    // empty offers them all.
    MappingGrid(Kind kind, TableFields targets, QList<int> offered = {}, QWidget* parent = nullptr);

    // `n` lines, all unmapped; the database dialog names them after the source columns.
    void setLines(int n, const QStringList& sourceNames = {});
    int lineCount() const;
    void setLocked(bool locked) { locked_ = locked; }
    bool isLocked() const { return locked_; }
    // The choice of the `entry`-th offered field (0-based, as the drop-down lists them)
    // for `line`: refused when another line has it ("此字段已被设置！  ") or the field
    // cannot take the column, undone on "否" to the type question; true when the line
    // now maps to it.
    bool choose(int line, int entry);
    // The display names the drop-down lists.
    QStringList offeredNames() const;
    // What the lines stand for, for the refusals of choose().
    void setSourceColumns(QList<SourceColumn> columns, bool fromDatabaseFile)
    {
        columns_ = std::move(columns);
        fromDatabaseFile_ = fromDatabaseFile;
    }
    // "删除": the current line's mapping goes.
    void clearCurrent();
    // "自动匹配": the name cell shows the source column's name, the position cell the
    // field's position.
    void applyAutomatic(const ImportMapping& mapping);
    // Source columns onto positions among the table's fields.
    ImportMapping mapping() const;
    // The drop-down shown over a name cell, or null.
    QComboBox* dropDown() const { return dropDown_; }
    // Which line a cell's name belongs to, or -1.
    int nameLineAt(int row, int column) const;

    // Rows before the sheet's rows (workbook dialog).
    static constexpr int WorkbookHeaderRows = 3;

private:
    QTableWidgetItem* cell(int line, int role); // role 0 number, 1 name, 2 position
    const QTableWidgetItem* cell(int line, int role) const;
    void setCellText(int line, int role, const QString& text);
    void showDropDown(int row, int column);

    Kind kind_;
    TableFields targets_;
    QList<int> offered_;
    bool locked_ = true;
    QPointer<QComboBox> dropDown_;
    QList<SourceColumn> columns_;
    bool fromDatabaseFile_ = false;
};

} // namespace kesto
