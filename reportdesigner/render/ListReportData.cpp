/*
 * Answers a report's data queries from rows held in memory: the master rows, and for each detail
 * table one list of rows per master row. Statistics are computed by RowStats over those same
 * lists. Table index -1 means the master table throughout.
 */
#include "reportdesigner/render/ListReportData.h"

#include "reportdesigner/render/RowStats.h"

namespace kesto::report {

ListReportData::ListReportData(const ReportTemplate& t, Table master, QList<RowValues> rows)
    : t_(t), master_(std::move(master)), rows_(std::move(rows))
{
}

void ListReportData::addDetail(Table table, QList<QList<RowValues>> rows)
{
    details_.append(Detail{std::move(table), std::move(rows)});
}

const RowValues& ListReportData::masterRow(int row)
{
    static const RowValues none;
    // A row out of range gets a shared empty row instead.
    return row >= 0 && row < rows_.size() ? rows_[row] : none;
}

const QList<RowValues>& ListReportData::linked(int row, int table) const
{
    static const QList<RowValues> none;
    const QList<QList<RowValues>>& rows = details_[table].rows;
    // A master row past either the master rows or the table's own lists gets an empty list, so a
    // detail table may list fewer master rows than there are.
    return row >= 0 && row < rows.size() && row < rows_.size() ? rows[row] : none;
}

const RowValues& ListReportData::detailRow(int row, int table, int detailRow)
{
    static const RowValues none;
    const QList<RowValues>& rows = linked(row, table);
    return detailRow >= 0 && detailRow < rows.size() ? rows[detailRow] : none;
}

int ListReportData::column(int table, const QString& field) const
{
    // Returns -1 when the field is not among the table's fields.
    return int(tableOf(table).fields.indexOf(field));
}

FieldKind ListReportData::kindOf(int table, const QString& field)
{
    const Table& t = tableOf(table);
    const qsizetype i = t.fields.indexOf(field);
    // Falls back to String when the field is unknown or when kinds is shorter than fields.
    return i >= 0 && i < t.kinds.size() ? t.kinds[i] : FieldKind::String;
}

StatValues ListReportData::stats(const QList<int>& elements, int table, const QList<RowValues>& rows)
{
    return *RowStats(t_, elements, *this, table).over(rows, false);
}

// Index -1 makes tableOf pick the master table.
StatValues ListReportData::masterStats(const QList<int>& elements) { return stats(elements, -1, rows_); }

StatValues ListReportData::detailStats(const QList<int>& elements, int row, int table)
{
    return stats(elements, table, linked(row, table));
}

} // namespace kesto::report
