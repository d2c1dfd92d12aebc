#pragma once

#include <QByteArrayView>
#include <string>
#include <vector>

namespace kesto {

// One row of a text file as UTF-8 cells, valid until the row is read again: the import
// binds them to its statement without a QString or QVariant per value. Reading a row
// keeps the memory of the last one, so a long file allocates nothing per row.
class Utf8Row {
public:
    qsizetype size() const { return qsizetype(cells_.size()); }
    // An empty field with nothing written in it (no quotes either).
    bool isNull(qsizetype i) const { return cells_[size_t(i)].null; }
    QByteArrayView at(qsizetype i) const
    {
        const Cell& c = cells_[size_t(i)];
        return QByteArrayView(bytes_.data() + c.offset, c.size);
    }

    void clear()
    {
        bytes_.clear();
        cells_.clear();
        open_ = 0;
    }
    // Adds bytes to the cell being read.
    void append(const char* data, qsizetype size) { bytes_.append(data, size_t(size)); }
    void append(char c) { bytes_.push_back(c); }
    // Ends the cell being read; `null` when it held nothing at all.
    void endCell(bool null)
    {
        cells_.push_back({open_, qsizetype(bytes_.size()) - open_, null});
        open_ = qsizetype(bytes_.size());
    }
    // Drops cells past `n` or adds empty ones up to it.
    void resize(qsizetype n) { cells_.resize(size_t(n), Cell{open_, 0, true}); }

private:
    struct Cell {
        qsizetype offset = 0;
        qsizetype size = 0;
        bool null = true;
    };
    std::string bytes_;
    std::vector<Cell> cells_;
    qsizetype open_ = 0;
};

} // namespace kesto
