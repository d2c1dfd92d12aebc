/*
 * Reads master rows forward in chunks and keeps a sliding window of them in a deque, where first_
 * is the row number of the window's front. When the dialect fetches through cursors, the select is
 * declared as a named cursor and read with FETCH, inside a transaction opened here if none is
 * active. Otherwise one forward query is stepped. at() grows the window, drops rows far behind,
 * and restarts the whole read for an earlier row.
 */
#include "reportdesigner/render/MasterRows.h"

#include <QSqlRecord>
#include <atomic>

namespace kesto::report {
namespace {

void appendRows(QSqlQuery& q, std::deque<RowValues>& rows, int limit)
{
    const int columns = q.record().count();
    for (int i = 0; i < limit && q.next(); ++i) {
        RowValues& row = rows.emplace_back();
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(q.value(c));
    }
}

constexpr int Chunk = 256;

QString newCursorName()
{
    static std::atomic<int> counter{0};
    // The atomic counter gives each instance its own cursor name.
    return QStringLiteral("kesto_master_%1").arg(++counter);
}

} // namespace

MasterRows::MasterRows(Database& db, QString select, const QString& countSql) : db_(db), select_(std::move(select))
{
    if (db_.dialect().fetchesThroughCursors()) {
        // A cursor lives in a transaction: a read-only one of our own when the caller
        // has none (it only reads, and rolls back).
        if (db_.transactionDepth() == 0)
            transaction_.emplace(db_);
        cursor_ = newCursorName();
    }
    // The count is taken once, and at() treats rows past it as absent.
    count_ = db_.scalar(countSql).toInt();
    restart();
}

MasterRows::~MasterRows()
{
    try {
        close();
    } catch (...) {
        // The connection is gone; the transaction's end frees the cursor.
    }
}

int MasterRows::keptRows() { return 2 * Chunk; }

void MasterRows::close()
{
    stream_ = QSqlQuery();
    if (cursorOpen_) {
        cursorOpen_ = false;
        db_.exec(QStringLiteral("CLOSE ") + cursor_);
    }
}

void MasterRows::restart()
{
    close();
    window_.clear();
    first_ = 0;
    exhausted_ = false;
    if (cursor_.isEmpty()) {
        stream_ = db_.query(select_, true);
    } else {
        db_.exec(QStringLiteral("DECLARE ") + cursor_ + QStringLiteral(" NO SCROLL CURSOR FOR ") + select_);
        cursorOpen_ = true;
    }
}

// Appends the next rows; false when there were none.
bool MasterRows::readChunk()
{
    if (exhausted_)
        return false;
    const std::size_t before = window_.size();
    if (cursor_.isEmpty()) {
        appendRows(stream_, window_, Chunk);
    } else {
        QSqlQuery fetch = db_.query(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(Chunk).arg(cursor_));
        appendRows(fetch, window_, Chunk);
    }
    const int read = int(window_.size() - before);
    // A chunk shorter than Chunk means the end was reached, so no further fetch is made.
    exhausted_ = read < Chunk;
    return read > 0;
}

const RowValues& MasterRows::at(int row)
{
    static const RowValues none;
    if (row < 0 || row >= count_)
        return none;
    if (row < first_)
        restart();
    while (row >= first_ + int(window_.size())) {
        if (!readChunk())
            return none;
        // Rows are dropped only while more than keptRows() remain and the front is at least
        // keptRows() behind. With keptRows 512, asking for row 1000 leaves first_ at 488.
        while (int(window_.size()) > keptRows() && first_ + keptRows() <= row) {
            window_.pop_front();
            ++first_;
        }
    }
    return window_[std::size_t(row - first_)];
}

} // namespace kesto::report
