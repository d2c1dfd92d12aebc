#pragma once

#include "core/db/Database.h"
#include "reportdesigner/render/MasterRows.h"
#include "reportdesigner/template/ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <QStringList>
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

// The statistics of one band: by Stat element index, its value text.
using StatValues = QHash<int, QString>;

// The rows behind a report. Names from the template reach SQL only after the table is
// found and only quoted; master values link their detail rows as bound parameters. The
// master rows are read whole before any detail statement runs: on the server a streamed
// result loses its remaining rows as soon as another statement runs on the connection.
class ReportData {
public:
    // Raises kesto::Error when the master table or a detail table is missing or one the
    // user may not query.
    ReportData(Database& db, const ReportTemplate& t, const ReportSource& source);

    int masterCount() const { return master_->count(); }
    // An empty record for a row past the end (the summary's).
    const QSqlRecord& masterRow(int row) { return master_->at(row); }
    int tableCount() const { return int(details_.size()); }
    QString tableName(int table) const { return details_[table].name; }
    // Rows of `table` linked to master row `row`; a NULL link value links none.
    int detailCount(int row, int table);
    // One detail row; rows of one (master row, table) are read once and kept until the
    // next pair is asked for.
    const QSqlRecord& detailRow(int row, int table, int detailRow);
    FieldKind kindOf(const QString& table, const QString& field);

    // Values of the Stat elements `elements` (indexes into the template's elements):
    // over the master table and condition, or over the detail rows of master row `row`.
    StatValues masterStats(const QList<int>& elements);
    StatValues detailStats(const QList<int>& elements, int row, int table);

private:
    struct Detail {
        QString name;
        QString masterField; // empty: no link, every row of the table prints
        QString detailField;
        QSqlQuery rows;  // unlinked: every row
        QSqlQuery count; // unlinked: every row
        int cachedRow = -1;
        QList<QSqlRecord> cache;
        std::vector<int> counts; // by master row, -1 not yet counted: pass 2 reuses pass 1's
        // Linked: the rows, counts and statistics of a block of master rows, each read by
        // one statement over their link values, kept by link value for that block only.
        QString fields; // the column list of the rows read
        QString order;  // " ORDER BY ..." or empty
        int rowsBlock = -1;
        QHash<QString, QList<QSqlRecord>> blockRows;
        // The rows of the master row asked for last: every element of every line asks.
        int rowsOf = -1;
        const QList<QSqlRecord>* rowsOfRow = nullptr;
        int statsBlock = -1;
        QList<int> statsElements;
        QHash<QString, StatValues> blockStats;
    };
    // The link values of a block of master rows, each once, and each row's key.
    struct LinkBlock {
        QVariantList values;
        QStringList keys; // by row from the block's first; empty for a NULL link
    };
    LinkBlock linkBlock(const Detail& d, int first);
    // " WHERE link IN (?, ...)" for `n` values.
    QString inList(const Detail& d, int n) const;
    void countBlock(Detail& d, int first);
    void readBlock(Detail& d, int first);
    void requireTable(const QString& table);
    QStringList boundFields(const QString& table) const;
    QString columnList(const QString& table, QStringList fields);
    bool nullLink(const Detail& d, int row);
    StatValues stats(const QList<int>& elements, const QString& table, const QString& where,
                     const std::function<void(QSqlQuery&)>& bind);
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
    std::vector<Detail> details_;
    QHash<QString, QHash<QString, FieldKind>> kinds_;
    std::optional<StatValues> masterStats_;
};

} // namespace kesto::report
