/*
 * Presents a table model's rows with at most one extra row spliced in at pendingRow_, mapping
 * every other row to the source by shifting the indices after it. setSource rewires this model to
 * the source's signals; startPending and dropPending insert and remove the extra row. data,
 * rowValues and headerData answer either from the pending map, by column name, or from the mapped
 * source row. Any insert, removal or reset in the source resets this model wholesale, and
 * pendingRow_ keeps its index through it.
 */
#include "runtime/relations/PendingRowModel.h"

#include "core/grid/TableWindowModel.h"

#include <QSqlRecord>

namespace kesto {

PendingRowModel::PendingRowModel(QObject* parent) : QAbstractTableModel(parent) {}

void PendingRowModel::setSource(TableWindowModel* source)
{
    // The reset wraps the swap, so views never see the old source's pending row against the new
    // source.
    beginResetModel();
    // Only this model's own connections to the old source are cut.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    pendingRow_ = -1;
    pending_.clear();
    if (source_) {
        // The windowed model resets on every re-read: so does this one.
        const auto reset = [this] {
            beginResetModel();
            endResetModel();
        };
        connect(source_, &QAbstractItemModel::modelReset, this, reset);
        connect(source_, &QAbstractItemModel::rowsInserted, this, reset);
        connect(source_, &QAbstractItemModel::rowsRemoved, this, reset);
        // Any change in the source is reported as the whole grid changed, because a pending row
        // shifts the source's rows against this model's.
        connect(source_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex&, const QModelIndex&) {
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        });
        connect(source_, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    endResetModel();
}

void PendingRowModel::startPending(int row, const QVariantMap& values)
{
    // Only one new row at a time: an earlier one is dropped, with its values, before the next goes
    // in.
    dropPending();
    const int stored = source_ ? source_->rowCount() : 0;
    // Example: with 5 stored rows, row -1 or 7 gives 5 (last); row 2 puts the new row before
    // stored row 2.
    const int at = row < 0 || row > stored ? stored : row;
    beginInsertRows({}, at, at);
    pendingRow_ = at;
    pending_ = values;
    endInsertRows();
}

void PendingRowModel::dropPending()
{
    if (pendingRow_ < 0)
        return;
    beginRemoveRows({}, pendingRow_, pendingRow_);
    pendingRow_ = -1;
    pending_.clear();
    endRemoveRows();
}

void PendingRowModel::setPendingValue(const QString& field, const QVariant& value)
{
    if (pendingRow_ < 0)
        return;
    pending_.insert(field, value);
    Q_EMIT dataChanged(index(pendingRow_, 0), index(pendingRow_, columnCount() - 1));
}

int PendingRowModel::sourceRow(int row) const
{
    if (row < 0 || row == pendingRow_ || row >= rowCount())
        return -1;
    // Example: with the pending row at 2, row 3 maps to source row 2, row 1 to 1, and row 2 gives
    // -1.
    return pendingRow_ >= 0 && row > pendingRow_ ? row - 1 : row;
}

QVariantMap PendingRowModel::rowValues(int row) const
{
    // The row >= 0 test keeps row -1 from matching pendingRow_ when there is no pending row.
    if (row >= 0 && row == pendingRow_)
        return pending_;
    QVariantMap out;
    const int s = sourceRow(row);
    if (!source_ || s < 0)
        return out;
    const QSqlRecord r = source_->record(s);
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i), r.value(i));
    return out;
}

int PendingRowModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !source_)
        return 0;
    return source_->rowCount() + (pendingRow_ >= 0 ? 1 : 0);
}

int PendingRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !source_ ? 0 : source_->columnCount();
}

QVariant PendingRowModel::data(const QModelIndex& index, int role) const
{
    if (!source_ || !index.isValid())
        return {};
    if (index.row() == pendingRow_) {
        // The pending row answers only the display and edit roles; any other role comes back
        // empty.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return pending_.value(source_->columnNames().value(index.column()));
    }
    return source_->data(source_->index(sourceRow(index.row()), index.column()), role);
}

QVariant PendingRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!source_)
        return {};
    // Rows have no numbers; only the pending row is marked, with "*".
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section == pendingRow_ ? QStringLiteral("*") : QString()) : QVariant();
    // Columns are the same here and in the source, so column headers pass through.
    return source_->headerData(section, orientation, role);
}

} // namespace kesto
