#pragma once

#include "core/db/Database.h"
#include "core/db/StatementCache.h"
#include "reportdesigner/render/MasterRows.h"
#include "reportdesigner/render/ReportData.h"
#include "reportdesigner/template/ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kesto::report {

// Which rows a report prints: the master table, the condition and order of the window it
// was started from (the text after WHERE and after ORDER BY, already spelled for the
// database: they come from the program, never from the template), and the data folder's
// sys.ini, which holds the master-detail links.
// `queryable`, when set, lists the tables the user may query: a report that names any
// other table is refused before a row is read.
struct ReportSource {
    QString condition;
    QString order;
    QString dataIniPath;
    std::optional<QStringList> queryable;
};

// The tables a report reads: the master table, then the detail bands' tables, each once.
QStringList reportTables(const ReportTemplate& t);

// The rows behind a report in a database. Names from the template reach SQL only after
// the table is found and only quoted; master values link their detail rows as bound
// parameters. Only the fields the template shows (and the links and detail statistics
// need) are read. The master rows are read whole before any detail statement runs: on
// the server a streamed result loses its remaining rows as soon as another statement
// runs on the connection.
class SqlReportData : public ReportData {
public:
    // Raises kesto::Error when the master table or a detail table is missing or one the
    // user may not query.
    SqlReportData(Database& db, const ReportTemplate& t, const ReportSource& source);

    int masterCount() override { return master_->count(); }
    const RowValues& masterRow(int row) override { return master_->at(row); }
    int tableCount() const override { return int(details_.size()); }
    QString tableName(int table) const override { return details_[table].name; }
    int detailCount(int row, int table) override;
    // Rows of one (master row, table) are read a block of master rows at a time, or,
    // unlinked, once for each master row.
    const RowValues& detailRow(int row, int table, int detailRow) override;
    int column(int table, const QString& field) const override;
    FieldKind kindOf(int table, const QString& field) override;
    StatValues masterStats(const QList<int>& elements) override;
    // Counts, and sums, maxima and minima of whole numbers, are added up over the rows
    // read for printing; other statistics are one statement for a block of master rows.
    StatValues detailStats(const QList<int>& elements, int row, int table) override;

private:
    // The link values of a block of master rows, each once, and each row's key.
    struct LinkBlock {
        int first = -1;
        QVariantList values;
        QStringList keys; // by row from the block's first; null for a NULL link
    };
    struct Detail {
        QString name;
        QString masterField; // empty: no link, every row of the table prints
        QString detailField;
        int masterColumn = -1; // of the link in the master rows
        QHash<QString, int> columns;
        QSqlQuery rows;  // unlinked: every row
        QSqlQuery count; // unlinked: every row
        int cachedRow = -1;
        QList<RowValues> cache;
        std::optional<StatValues> unlinkedStats;
        QList<int> unlinkedStatsElements;
        std::vector<int> counts; // by master row, -1 not yet counted: pass 2 reuses pass 1's
        // Linked: the rows, counts and statistics of a block of master rows, each read by
        // one statement over their link values, kept by link value for that block only.
        LinkBlock link;
        QString fields; // the column list of the rows read, the link first
        QString order;  // " ORDER BY ..." or empty
        int rowsBlock = -1;
        QHash<QString, QList<RowValues>> blockRows;
        // The rows of the master row asked for last: every element of every line asks.
        int rowsOf = -1;
        const QList<RowValues>* rowsOfRow = nullptr;
        int statsBlock = -1;
        QList<int> statsElements;
        QHash<QString, StatValues> blockStats;
    };
    const LinkBlock& linkBlock(Detail& d, int first);
    const QString& linkOf(Detail& d, int row);
    // " WHERE link IN (?, ...)" for `n` values.
    QString inList(const Detail& d, int n) const;
    // `sql` over the link values of a block, run; read it through before the next.
    QSqlQuery& runOverBlock(const QString& sql, const LinkBlock& b);
    void countBlock(Detail& d, int first);
    void readBlock(Detail& d, int first);
    const QList<RowValues>* linkedRows(Detail& d, int row);
    void requireTable(const QString& table);
    QStringList boundFields(const QString& table) const;
    QStringList statFields(int table) const;
    QStringList selected(const QString& table, QStringList fields);
    QString columnList(const QStringList& selected) const;
    const QHash<QString, FieldKind>& kinds(const QString& table);
    StatValues stats(const QList<int>& elements, const QString& table, const QString& where);
    StatValues blockStats(Detail& d, const QList<int>& elements, int row);
    // The SQL terms of the statistics that can be computed, their elements, and every
    // element with an empty value.
    struct StatTerms {
        QStringList terms;
        QList<int> asked;
        StatValues empty;
    };
    StatTerms statTerms(const QList<int>& elements, const QString& table);
    StatValues statValues(const StatTerms& terms, const QSqlQuery& q, int firstColumn) const;

    Database& db_;
    const ReportTemplate& t_;
    ReportSource source_;
    std::unique_ptr<MasterRows> master_;
    // Blocks of master rows mostly have as many link values as rows: their statements
    // are the same text, compiled once.
    StatementCache blockStatements_;
    QHash<QString, int> masterColumns_;
    std::vector<Detail> details_;
    QHash<QString, QHash<QString, FieldKind>> kinds_;
    std::optional<StatValues> masterStats_;
};

} // namespace kesto::report
