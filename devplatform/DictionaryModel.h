#pragma once

#include "core/metadata/FieldEntry.h"

#include <QAbstractTableModel>
#include <QList>

namespace kesto {

// The rows of one field dictionary as the platform's grids edit them. Which dictionary
// columns are shown, their captions and whether they can be edited is chosen per grid.
// The model holds the rows only; its owner stores them (rowsEdited tells when).
class DictionaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ID, FName, DType, FSize, CType, FStyle, FSelect, FKey };
    struct ColumnSpec {
        Column column;
        QString caption;
        int width;
    };

    DictionaryModel(QList<ColumnSpec> columns, bool editable, QObject* parent = nullptr);

    const QList<ColumnSpec>& columnSpecs() const { return columns_; }
    int indexOf(Column c) const;

    void setRows(const QList<FieldEntry>& rows);
    const QList<FieldEntry>& rows() const { return rows_; }
    FieldEntry& row(int r) { return rows_[r]; }
    void insertEntry(int at, const FieldEntry& e);
    void removeEntry(int at);
    void swapEntries(int a, int b);
    // Rewrites one row and tells the views.
    void replaceEntry(int at, const FieldEntry& e);

    static QVariant value(const FieldEntry& e, Column c);
    static void setValue(FieldEntry& e, Column c, const QVariant& v);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A cell was edited in a grid: row `row` changed.
    void rowEdited(int row);

private:
    QList<ColumnSpec> columns_;
    bool editable_;
    QList<FieldEntry> rows_;
};

} // namespace kesto
