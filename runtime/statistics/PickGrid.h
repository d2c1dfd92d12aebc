#pragma once

#include <QTableWidget>
#include <functional>

class QComboBox;

namespace kesto {

// A grid whose name column is chosen from a drop-down placed over the clicked cell; the
// rows fill from the top without gaps and each name appears once ("此字段已被设置！  ").
// One data row per offered name.
class PickGrid : public QTableWidget {
    Q_OBJECT
public:
    PickGrid(const QStringList& headers, int nameColumn, QWidget* parent = nullptr);
    void setOffered(const QStringList& names);
    const QStringList& offered() const { return offered_; }
    // Called when row `row` takes offered entry `index`: fills the other columns.
    void setFiller(std::function<void(int row, int index)> filler) { filler_ = std::move(filler); }
    // The names of the rows from the top down to the first empty one.
    QStringList filledNames() const;
    int filledRows() const;
    // Chooses offered entry `index` for `row` as the drop-down does.
    void choose(int row, int index);
    void clearRows();
    // Empties `row` and closes the gap.
    void deleteRow(int row);
    void selectAll();
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);

private:
    void placeBox(int row, int column);
    int nameColumn_;
    QStringList offered_;
    QComboBox* box_ = nullptr;
    int boxRow_ = -1;
    std::function<void(int, int)> filler_;
};

} // namespace kesto
