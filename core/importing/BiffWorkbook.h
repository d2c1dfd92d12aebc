#pragma once

#include "core/importing/NumberFormats.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kesto {

// What FreeXL leaves out of an old Excel workbook (.xls, BIFF5/7/8), read from its records
// by our own small reader: the sheet names and which one the workbook shows, the stored
// results of formula cells (the FORMULA record keeps the last computed value; a number
// whose cell format shows a date is a date, as FreeXL gives other cells) and TRUE/FALSE
// cells as truth values. Raises Error when the container or the record stream
// is damaged.
class BiffWorkbook {
public:
    explicit BiffWorkbook(const QByteArray& file);

    // Every sheet tab in order, and the one that is active.
    const QStringList& sheets() const { return sheets_; }
    int activeSheet() const { return active_; }

    struct Cells {
        QHash<quint32, QVariant> values; // key: row << 16 | column; null for an error result
        int rows = 0;                    // one past the last row and column that hold one
        int columns = 0;
    };
    // The formula results and truth values of the sheet at `index`.
    Cells cells(int index) const;

    static quint32 key(quint32 row, quint32 column) { return row << 16 | column; }

private:
    QString text(const QByteArray& bytes) const;

    QByteArray stream_;
    bool biff8_ = true;
    int codePage_ = 0;
    QStringList sheets_;
    QList<quint32> offsets_;
    int active_ = 0;
    QList<NumberShown> formats_; // what the number format of each cell format (XF) shows
    QDate epoch_{1899, 12, 30};
};

// The named stream of an OLE2 compound file ("Workbook", "Book"), case ignored; raises
// Error when the file is not one or the stream is missing or damaged.
QByteArray compoundFileStream(const QByteArray& file, const QStringList& names);

} // namespace kesto
