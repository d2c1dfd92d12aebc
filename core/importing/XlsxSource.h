#pragma once

#include "core/importing/ImportSource.h"
#include "core/importing/WorkbookOptions.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>
#include <memory>

class QuaZip;
class QuaZipFile;

namespace kesto {

// The active worksheet of an .xlsx workbook (the first one when none is marked), read
// row by row from the zip: shared and inline strings, numbers, booleans, and dates and
// times told from numbers by the number format of the cell's style. Rows the sheet
// leaves out come as empty rows, so the n-th row given is the sheet's row n (after the
// header row); empty rows at the end are left out.
class XlsxSource : public ImportSource {
public:
    // Raises Error when the file is not a workbook that can be read.
    XlsxSource(const QString& path, const WorkbookOptions& options = {});
    ~XlsxSource() override;
    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override;

private:
    void readWorkbook(QString& sheetPath);
    void readSharedStrings();
    void readStyles();
    // The next row element of the sheet with its number and cells; false at the end.
    bool readSheetRow(qint64& number, QVariantList& cells);
    QXmlStreamReader::TokenType nextToken();
    QVariant cellValue(const QString& type, int style, const QString& raw, const QString& inlineText) const;
    [[noreturn]] void malformed(const QString& what) const;

    QString path_;
    WorkbookOptions options_;
    std::unique_ptr<QuaZip> zip_;
    std::unique_ptr<QuaZipFile> sheet_;
    QXmlStreamReader xml_; // fed from the sheet's zip entry piece by piece
    bool sheetRead_ = false;
    QStringList shared_;
    QList<int> styleFormats_; // number format of each cell style
    QSet<int> dateFormats_;   // custom number formats that show dates or times
    QSet<int> timeOnlyFormats_;
    QDate epoch_{1899, 12, 30};
    QList<SourceColumn> columns_;
    qint64 emitted_ = 0; // the sheet row last given
    qint64 pendingNumber_ = 0;
    QVariantList pending_;
    bool havePending_ = false;
};

} // namespace kesto
