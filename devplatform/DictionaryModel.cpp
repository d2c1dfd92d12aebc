/*
 * Keeps a list of field-dictionary rows and shows a chosen subset of their columns as a table,
 * with columns_ mapping each view column to a Column value. The owner calls the structural edits,
 * which send the matching model signals. Cell edits from a grid go through setData and are
 * announced with rowEdited.
 */
#include "devplatform/DictionaryModel.h"

namespace kesto {

DictionaryModel::DictionaryModel(QList<ColumnSpec> columns, bool editable, QObject* parent)
    : QAbstractTableModel(parent)
    , columns_(std::move(columns))
    , editable_(editable)
{
}

int DictionaryModel::indexOf(Column c) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].column == c)
            return i;
    // Gives -1 when the grid does not show that dictionary column.
    return -1;
}

void DictionaryModel::setRows(const QList<FieldEntry>& rows)
{
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

void DictionaryModel::insertEntry(int at, const FieldEntry& e)
{
    // An insert position past either end is clamped, so -1 inserts first and any large value
    // appends.
    at = qBound(0, at, int(rows_.size()));
    beginInsertRows({}, at, at);
    rows_.insert(at, e);
    endInsertRows();
}

void DictionaryModel::removeEntry(int at)
{
    // Rows out of range are ignored.
    if (at < 0 || at >= rows_.size())
        return;
    beginRemoveRows({}, at, at);
    rows_.removeAt(at);
    endRemoveRows();
}

void DictionaryModel::swapEntries(int a, int b)
{
    rows_.swapItemsAt(a, b);
    // One dataChanged signal spans every row between the two, across all columns.
    Q_EMIT dataChanged(index(qMin(a, b), 0), index(qMax(a, b), columnCount() - 1));
}

void DictionaryModel::replaceEntry(int at, const FieldEntry& e)
{
    rows_[at] = e;
    Q_EMIT dataChanged(index(at, 0), index(at, columnCount() - 1));
}

QVariant DictionaryModel::value(const FieldEntry& e, Column c)
{
    switch (c) {
    // An entry with no ID gives a null variant, shown as an empty cell.
    case ID: return e.ID ? QVariant(*e.ID) : QVariant();
    case FName: return e.FName;
    case DType: return e.DType;
    case FSize: return e.FSize;
    case CType: return e.CType;
    case FStyle: return e.FStyle;
    case FSelect: return e.FSelect;
    case FKey: return e.FKey;
    }
    return {};
}

void DictionaryModel::setValue(FieldEntry& e, Column c, const QVariant& v)
{
    const QString text = v.toString();
    switch (c) {
    case ID: {
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        // Text that is empty or not a whole number clears the ID: " 12 " gives 12, and "abc" gives
        // none.
        e.ID = ok ? std::optional<int>(id) : std::nullopt;
        break;
    }
    case FName: e.FName = text; break;
    case DType: e.DType = text; break;
    // Size text that is not a number gives 0.
    case FSize: e.FSize = text.trimmed().toInt(); break;
    case CType: e.CType = text; break;
    case FStyle: e.FStyle = text; break;
    case FSelect: e.FSelect = text; break;
    case FKey: e.FKey = text; break;
    }
}

int DictionaryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int DictionaryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DictionaryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const Column c = columns_[index.column()].column;
    // The edit role keeps FSelect's CR LF line breaks, so an editor starts from the stored lines;
    // only the display role joins them.
    QVariant v = value(rows_[index.row()], c);
    if (role == Qt::DisplayRole && c == FSelect) // one line per cell, as a grid shows it
        return v.toString().replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return v;
}

bool DictionaryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A read-only model refuses every edit, and flags adds the editable flag only when editable_
    // is set.
    if (!editable_ || role != Qt::EditRole || !index.isValid())
        return false;
    FieldEntry& e = rows_[index.row()];
    const FieldEntry before = e;
    setValue(e, columns_[index.column()].column, value);
    // An edit that leaves the entry unchanged reports success but sends no signal, so the owner
    // hears only of real changes.
    if (e == before)
        return true;
    Q_EMIT dataChanged(index, index);
    Q_EMIT rowEdited(index.row());
    return true;
}

Qt::ItemFlags DictionaryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DictionaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < columns_.size())
        return columns_[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace kesto
