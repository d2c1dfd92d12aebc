#pragma once

#include "core/workspace/TableFields.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <functional>

class QTableView;

namespace kesto {

class GridCellDelegate;

// Editing in the cells of the main grid. The grid's model stays the read-only windowed
// view of the table: no cell value is changed in it. In the entry system a cell opens
// its editor (GridCellDelegate) on F2, on typing (what is typed replaces the value), or
// on a click on the cell that is already current; the grid's double-click stays the
// record window. When the editor closes with a new value, cellEdited() hands it on
// after the editor is gone, so a refusal's message box never meets an open editor; the
// receiver writes the one field and has the model read again. Memo and picture cells
// ask for their enlarged window instead (enlargeRequested). In the query system nothing
// opens.
class GridCellEditing : public QObject {
    Q_OBJECT
public:
    explicit GridCellEditing(QTableView* grid, QObject* parent = nullptr);

    GridCellDelegate* delegate() const { return delegate_; }
    void setFields(const TableFields& fields);
    void setChoicesProvider(std::function<QStringList(int field)> provider);

    // Entry system on or off; off closes an open editor without writing it.
    void setEntryMode(bool on);
    bool entryMode() const { return entry_; }

    // Opens the cell's editor (or asks for the enlarged window of a memo or picture
    // cell); false when the cell is not edited in place or the mode forbids it.
    bool editCell(const QModelIndex& index);
    // The open editor, or nullptr.
    QWidget* openEditor() const;
    // Closes the open editor without writing.
    void cancelEdit();

Q_SIGNALS:
    // A cell's new value as typed or picked, after its editor closed.
    void cellEdited(int row, int field, const QVariant& value);
    void enlargeRequested(int row, int field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editorClosed();

    QTableView* grid_;
    GridCellDelegate* delegate_;
    QPersistentModelIndex editing_;
    QPersistentModelIndex pressed_; // a press on the cell that was current
    QTimer clickTimer_;             // a click becomes an edit unless a double-click follows
    bool entry_ = false;
};

} // namespace kesto
