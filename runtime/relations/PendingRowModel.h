#pragma once

#include "core/grid/TableWindowModel.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QVariantMap>

namespace kesto {

// A level grid's rows: the table's rows as its windowed model reads them, plus at most
// one new row that lives here until "写入" stores it ("增加" puts it last, "插入"
// before the current row). The stored rows are never changed here.
class PendingRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PendingRowModel(QObject* parent = nullptr);

    void setSource(TableWindowModel* source);
    TableWindowModel* source() const { return source_; }

    // Starts a new row at `row` (clamped to the end) holding `values` by field name.
    void startPending(int row, const QVariantMap& values);
    void dropPending();
    bool hasPending() const { return pendingRow_ >= 0; }
    int pendingRow() const { return pendingRow_; }
    const QVariantMap& pendingValues() const { return pending_; }
    void setPendingValue(const QString& field, const QVariant& value);

    // The source row of a row of this model; -1 for the new row or out of range.
    int sourceRow(int row) const;
    // Stored or pending values of a row, by field name.
    QVariantMap rowValues(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QPointer<TableWindowModel> source_;
    int pendingRow_ = -1;
    QVariantMap pending_;
};

} // namespace kesto
