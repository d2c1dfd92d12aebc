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

// One worksheet of an .xlsx workbook (the one the options name, else the active one, else
// the first), read row by row from the zip: shared and inline strings, numbers,
// booleans, and dates and times told from numbers by the number format of the cell's
// style. Rows the sheet leaves out come as empty rows, so the n-th row given is the
// sheet's row n (after the header row); empty rows at the end are left out. Every part is
// read as a stream, and a cell's text, the shared strings and the styles have caps, so a
// small file that unpacks to gigabytes is refused with a message.
class XlsxSource : public ImportSource {
public:
    // Raises Error when the file is not a workbook that can be read.
    XlsxSource(const QString& path, const WorkbookOptions& options = {});
    ~XlsxSource() override;
    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override;

private:
    class Part;
    // The zip entry `name`; a missing one is an error when `required`.
    std::unique_ptr<Part> part(const QString& name, bool required);
    void readWorkbook(QString& sheetPath);
    void readSharedStrings();
    void readStyles();
    // The next row element of the sheet with its number and cells; false at the end.
    bool readSheetRow(qint64& number, QVariantList& cells);
    // `type`: 'n' number, 's' shared string, 'b' truth value, 'i' inline text, 't' as written.
    QVariant cellValue(char type, int style, QStringView raw, const QString& inlineText) const;
    [[noreturn]] void malformed(const QString& what) const;

    QString path_;
    WorkbookOptions options_;
    std::unique_ptr<QuaZip> zip_;
    std::unique_ptr<Part> sheet_;
    QString raw_, inline_; // the cell being read
    QStringList shared_;
    QList<int> styleFormats_; // number format of each cell style
    QList<char> styleKinds_;  // and what it shows: 'n' number, 'd' date, 't' time of day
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
