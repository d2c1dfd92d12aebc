#pragma once

#include "core/importing/ImportSource.h"
#include "core/importing/BiffWorkbook.h"
#include "core/importing/WorkbookOptions.h"

namespace kesto {

// One worksheet of an old Excel workbook (.xls, BIFF): the active one unless the options
// name another. Text, numbers, dates, date-times and times as typed values read with
// FreeXL; formula cells (their stored results) and TRUE/FALSE cells (truth values, as
// from an .xlsx) read by BiffWorkbook. FreeXL trusts what the file says, so the program
// runs this reader in a child process (IsolatedSource).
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
    QVariant cell(unsigned row, unsigned column) const;

    const void* handle_ = nullptr;
    unsigned rows_ = 0;
    unsigned short sheetColumns_ = 0; // as FreeXL reads them
    unsigned columnCount_ = 0;         // with the formula cells beyond
    BiffWorkbook::Cells extras_;
    unsigned next_ = 0;
    QList<SourceColumn> columns_;
};

} // namespace kesto
