/*
 * Keeps a table whose name column is filled by picking from a list of offered names, through one
 * combo box that floats over the pressed name cell. A press places the box, and activating an
 * entry goes through choose. choose asks pickField whether the pick is accepted, a duplicate or
 * dropped, then writes the row number into column 0 and the name, and lets the filler fill the
 * other columns. setOffered must come first: it loads the box and sizes the grid to one row per
 * name. deleteRow and selectAll keep the rows packed from the top and renumbered.
 */
#include "runtime/statistics/PickGrid.h"

#include "controls/Messenger.h"
#include "core/statistics/PickRows.h"

#include <QComboBox>
#include <QHeaderView>

namespace kesto {

PickGrid::PickGrid(const QStringList& headers, int nameColumn, QWidget* parent)
    : QTableWidget(0, int(headers.size()), parent), nameColumn_(nameColumn)
{
    setHorizontalHeaderLabels(headers);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    box_ = new QComboBox(viewport());
    box_->hide();
    connect(this, &QTableWidget::cellPressed, this, &PickGrid::placeBox);
    // The row comes from the last placeBox, not from the current cell, so the pick lands on the
    // row the box was shown over.
    connect(box_, &QComboBox::activated, this, [this](int index) {
        const int row = boxRow_;
        box_->hide();
        choose(row, index);
    });
}

void PickGrid::setOffered(const QStringList& names)
{
    offered_ = names;
    box_->clear();
    box_->addItems(names);
    // The row count follows the offered names, so the grid never holds more picks than there are
    // names. clearRows then blanks every cell, including text left from an earlier list.
    setRowCount(int(names.size()));
    clearRows();
}

QString PickGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* i = item(row, column);
    return i ? i->text() : QString();
}

void PickGrid::setCellText(int row, int column, const QString& text)
{
    QTableWidgetItem* i = item(row, column);
    if (!i) {
        i = new QTableWidgetItem;
        setItem(row, column, i);
    }
    i->setText(text);
}

void PickGrid::placeBox(int row, int column)
{
    // Presses outside the name column only hide the box, so only names can be picked.
    if (column != nameColumn_) {
        box_->hide();
        return;
    }
    const QRect r = visualRect(model()->index(row, column));
    box_->setGeometry(r.adjusted(0, 0, 5, 5));
    // indexOf gives -1 for an empty or unknown cell, which leaves the box with no current entry.
    box_->setCurrentIndex(int(offered_.indexOf(cellText(row, column))));
    boxRow_ = row;
    box_->show();
}

QStringList PickGrid::filledNames() const
{
    QStringList out;
    for (int r = 0; r < rowCount(); ++r) {
        // Stops at the first empty name, so rows below a gap are not counted; this relies on the
        // rows staying packed from the top.
        const QString n = cellText(r, nameColumn_);
        if (n.isEmpty())
            break;
        out << n;
    }
    return out;
}

int PickGrid::filledRows() const
{
    return int(filledNames().size());
}

void PickGrid::choose(int row, int index)
{
    // Out-of-range rows or entries are ignored, for example index 0 when nothing is offered.
    if (row < 0 || row >= rowCount() || index < 0 || index >= offered_.size())
        return;
    // pickField gets every row's current name, empty ones included, along with the target row and
    // the new name.
    QStringList names;
    for (int r = 0; r < rowCount(); ++r)
        names << cellText(r, nameColumn_);
    switch (pickField(names, row, offered_.at(index))) {
    case PickResult::Dropped:
        return;
    case PickResult::Duplicate:
        // A duplicate empties only the target row's name and warns; the other columns of that row
        // keep their text.
        setCellText(row, nameColumn_, QString());
        Messenger::current().warning(QStringLiteral("此字段已被设置！  "), QStringLiteral("警告  "));
        return;
    case PickResult::Accepted:
        break;
    }
    // Column 0 takes the 1-based row number, so row 2 shows "3".
    setCellText(row, 0, QString::number(row + 1));
    setCellText(row, nameColumn_, offered_.at(index));
    if (filler_)
        filler_(row, index);
}

void PickGrid::clearRows()
{
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            setCellText(r, c, QString());
}

void PickGrid::deleteRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Shifts every column except 0 up one row from `row` down, and the last row takes empty text.
    // For example, with names A, B, C, deleting row 0 leaves B, C and an empty third row.
    for (int r = row; r < rowCount(); ++r)
        for (int c = 1; c < columnCount(); ++c)
            setCellText(r, c, r + 1 < rowCount() ? cellText(r + 1, c) : QString());
    // Renumbers afterwards: each row with a name shows r+1, and empty rows lose their number.
    for (int r = 0; r < rowCount(); ++r)
        setCellText(r, 0, cellText(r, nameColumn_).isEmpty() ? QString() : QString::number(r + 1));
}

void PickGrid::selectAll()
{
    // Picks entry i into row i for each offered name, in order; each pick still passes through
    // pickField and the filler.
    clearRows();
    for (int i = 0; i < offered_.size() && i < rowCount(); ++i)
        choose(i, i);
}

} // namespace kesto
