/*
 * Serves rows held in memory one at a time, in their stored order. rowCount is always the number
 * held, however many have been read.
 */
#pragma once

#include "core/importing/ImportSource.h"

namespace kesto {

// Rows already read (the workbook dialog imports what its grid shows).
class MemorySource : public ImportSource {
public:
    MemorySource(QList<SourceColumn> columns, QList<QVariantList> rows)
        : columns_(std::move(columns)), rows_(std::move(rows)) {}
    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override
    {
        if (next_ >= rows_.size())
            return false;
        row = rows_.at(next_++);
        // A short row gains null values and a long one loses its tail, so each row matches
        // columns().
        row.resize(columns_.size());
        return true;
    }
    qint64 rowCount() const override { return rows_.size(); }

private:
    QList<SourceColumn> columns_;
    QList<QVariantList> rows_;
    qsizetype next_ = 0;
};

} // namespace kesto
