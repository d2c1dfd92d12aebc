#pragma once

#include "reportdesigner/render/ReportData.h"
#include "reportdesigner/template/ReportTemplate.h"

#include <QStringList>

namespace kesto::report {

// Rows already in memory (a test, rows made by the program): the master rows and, for
// each detail table, the rows under each master row. Statistics are added up over them.
class ListReportData : public ReportData {
public:
    struct Table {
        QString name;
        QStringList fields; // the columns of its rows, in order
        QList<FieldKind> kinds;
    };
    // `t` is the template being printed; it outlives this.
    ListReportData(const ReportTemplate& t, Table master, QList<RowValues> rows);
    // The next detail table: `rows[m]` are those under master row m (none past its end).
    void addDetail(Table table, QList<QList<RowValues>> rows);

    int masterCount() override { return int(rows_.size()); }
    const RowValues& masterRow(int row) override;
    int tableCount() const override { return int(details_.size()); }
    QString tableName(int table) const override { return details_[table].table.name; }
    int detailCount(int row, int table) override { return int(linked(row, table).size()); }
    const RowValues& detailRow(int row, int table, int detailRow) override;
    int column(int table, const QString& field) const override;
    FieldKind kindOf(int table, const QString& field) override;
    StatValues masterStats(const QList<int>& elements) override;
    StatValues detailStats(const QList<int>& elements, int row, int table) override;

private:
    struct Detail {
        Table table;
        QList<QList<RowValues>> rows;
    };
    const Table& tableOf(int table) const { return table < 0 ? master_ : details_[table].table; }
    const QList<RowValues>& linked(int row, int table) const;
    StatValues stats(const QList<int>& elements, int table, const QList<RowValues>& rows);

    const ReportTemplate& t_;
    Table master_;
    QList<RowValues> rows_;
    QList<Detail> details_;
};

} // namespace kesto::report
