#pragma once

#include "core/importing/ImportSource.h"
#include "core/importing/WorkbookOptions.h"

namespace kesto {

// The first worksheet of an old Excel workbook (.xls, BIFF), read with FreeXL: text,
// numbers, dates, date-times and times as typed values.
class XlsSource : public ImportSource {
public:
    // Raises Error when the file is not a workbook FreeXL can read.
    XlsSource(const QString& path, const WorkbookOptions& options = {});
    ~XlsSource() override;
    XlsSource(const XlsSource&) = delete;
    XlsSource& operator=(const XlsSource&) = delete;
    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override;
    qint64 rowCount() const override { return rows_ - next_; }

private:
    QVariant cell(unsigned row, unsigned short column) const;

    const void* handle_ = nullptr;
    unsigned rows_ = 0;
    unsigned short sheetColumns_ = 0;
    unsigned next_ = 0;
    QList<SourceColumn> columns_;
};

} // namespace kesto
