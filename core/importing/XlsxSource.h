#pragma once

#include "core/importing/ImportSource.h"
#include "core/importing/NumberFormats.h"
#include "core/importing/WorkbookOptions.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class QuaZip;
class QuaZipFile;

namespace kesto {

// One worksheet of an .xlsx workbook (the one the options name, else the active one, else
// the first), read row by row from the zip: shared and inline strings, numbers,
// booleans, and dates and times told from numbers by the number format of the cell's
// style. Rows the sheet leaves out come as empty rows, so the n-th row given is the
// sheet's row n (after the header row); empty rows at the end are left out. Every part is
// read as a stream by our own XmlScanner, and a cell's text, the shared strings and the
// styles have caps, so a small file that unpacks to gigabytes is refused with a message.
class XlsxSource : public ImportSource {
public:
    // Raises Error when the file is not a workbook that can be read.
    XlsxSource(const QString& path, const WorkbookOptions& options = {});
    ~XlsxSource() override;
    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override;

private:
    class Part;
    // Text gathered from pieces, as UTF-8, with its length in UTF-16 units for the caps.
    struct Text {
        std::string bytes; // keeps its room when cleared
        qsizetype length = 0;
        void clear()
        {
            bytes.clear();
            length = 0;
        }
        QByteArrayView view() const { return QByteArrayView(bytes.data(), qsizetype(bytes.size())); }
    };
    // The zip entry `name`; a missing one is an error when `required`.
    std::unique_ptr<Part> part(const QString& name, bool required);
    void readWorkbook(QString& sheetPath);
    void readSharedStrings();
    void readStyles();
    // The next row element of the sheet with its number and cells; false at the end.
    bool readSheetRow(qint64& number, QVariantList& cells);
    // `type`: 'n' number, 's' shared string, 'b' truth value, 'i' inline text, 't' as written.
    QVariant cellValue(char type, int style, QByteArrayView raw, QByteArrayView inlineText) const;
    [[noreturn]] void malformed(const QString& what) const;

    QString path_;
    WorkbookOptions options_;
    std::unique_ptr<QuaZip> zip_;
    std::unique_ptr<Part> sheet_;
    Text raw_, inline_; // the cell being read
    // The shared strings one after the other, and where each ends: one block rather than a
    // string apiece, which costs a workbook of many different texts dearly; a cell gets
    // its own copy, as from a CSV file.
    QString sharedText_;
    std::vector<quint32> sharedEnds_;
    QList<NumberShown> styleShows_;          // what the number format of each cell style shows
    QHash<int, NumberShown> customFormats_; // and what the workbook's own formats show
    QDate epoch_{1899, 12, 30};
    QList<SourceColumn> columns_;
    qint64 emitted_ = 0; // the sheet row last given
    qint64 pendingNumber_ = 0;
    QVariantList pending_;
    bool havePending_ = false;
};

} // namespace kesto
