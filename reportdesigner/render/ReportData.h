#pragma once

#include "core/db/DataType.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

namespace kesto::report {

// The statistics of one band: by Stat element index, its value text.
using StatValues = QHash<int, QString>;
// One row's values, in the order of its table's columns (ReportData::column).
using RowValues = QVariantList;

// The rows a designed report prints, as the renderer reads them: the master rows in
// order and, for each, the rows of every detail table linked to it, with the statistics
// of its Stat elements. Rows are asked for page by page, forward, twice over (once to
// count the pages, once to draw them). Fields are looked up once (column), then read by
// position. SqlReportData reads a database; ListReportData holds rows in memory.
class ReportData {
public:
    virtual ~ReportData() = default;

    virtual int masterCount() = 0;
    // No values for a row past the end (the summary's). Valid until a row further on is
    // asked for.
    virtual const RowValues& masterRow(int row) = 0;
    virtual int tableCount() const = 0;
    virtual QString tableName(int table) const = 0;
    // Rows of detail table `table` linked to master row `row`.
    virtual int detailCount(int row, int table) = 0;
    virtual const RowValues& detailRow(int row, int table, int detailRow) = 0;

    // Where `field` sits in the rows of the master table (`table` -1) or of a detail
    // table, and its kind; -1 when the rows do not carry it (it prints empty).
    virtual int column(int table, const QString& field) const = 0;
    virtual FieldKind kindOf(int table, const QString& field) = 0;

    // Values of the Stat elements `elements` (indexes into the template's elements):
    // over all master rows, or over the rows of `table` linked to master row `row`.
    virtual StatValues masterStats(const QList<int>& elements) = 0;
    virtual StatValues detailStats(const QList<int>& elements, int row, int table) = 0;
};

} // namespace kesto::report
