#pragma once

#include "core/db/Database.h"
#include "reportdesigner/render/ReportData.h"

#include <QSqlQuery>
#include <QString>
#include <deque>
#include <optional>

namespace kesto::report {

// The master rows of a report, read forward a chunk at a time and kept only while the
// page being laid out or drawn can still ask for them, so memory does not grow with the
// number of rows. Asking for a row before the kept ones reads again from the start.
// On the server the rows come through a cursor: a streamed result on the connection
// loses its remaining rows as soon as a detail statement runs.
class MasterRows {
public:
    // `select`: the whole statement, condition and order included; `countSql` counts the
    // same rows.
    MasterRows(Database& db, QString select, const QString& countSql);
    ~MasterRows();
    MasterRows(const MasterRows&) = delete;
    MasterRows& operator=(const MasterRows&) = delete;

    int count() const { return count_; }
    // The row's values in the statement's column order; none past the end. The
    // reference stays valid until a row more than keptRows() further on is asked for.
    const RowValues& at(int row);
    // Rows kept behind the furthest row asked for.
    static int keptRows();

private:
    void restart();
    void close();
    bool readChunk();

    Database& db_;
    QString select_;
    QString cursor_;
    std::optional<Transaction> transaction_;
    QSqlQuery stream_; // SQLite: one statement stepped forward
    bool cursorOpen_ = false;
    int count_ = 0;
    int first_ = 0;
    bool exhausted_ = false;
    std::deque<RowValues> window_;
};

} // namespace kesto::report
