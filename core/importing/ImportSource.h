#pragma once

#include "core/importing/WorkbookOptions.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace kesto {

class Utf8Row;

// One column of an outside file as the import sees it.
struct SourceColumn {
    QString name;        // the header text, the field name, or "1", "2", ... for plain text
    bool binary = false; // holds bytes (a picture or file column of a database file)
};

// Rows of an outside file, read one at a time so a file of any length imports in
// constant memory. Values come as the file holds them: text (QString), numbers
// (qlonglong, double), dates and times (QDate, QDateTime, QTime), truth values (bool),
// bytes (QByteArray), empty (a null QVariant). A file that turns out malformed part-way
// raises kesto::Error naming what is wrong; nothing a file holds crashes a reader.
class ImportSource {
public:
    virtual ~ImportSource() = default;
    virtual QList<SourceColumn> columns() const = 0;
    // The next row, as many values as columns() (a short line is padded with empty
    // values); false at the end.
    virtual bool next(QVariantList& row) = 0;
    // The number of rows when the file says so up front, else -1.
    virtual qint64 rowCount() const { return -1; }
    // Text files and workbooks hold only text and numbers; database files may hold bytes.
    virtual bool isDatabaseFile() const { return false; }
    // A text source may also hand out its rows as UTF-8 cells (an empty cell null, every
    // other one text), which the import checks and binds without a QString or QVariant
    // per value. Only when offersUtf8Rows(); a source is read through one of the two.
    virtual bool offersUtf8Rows() const { return false; }
    virtual bool nextUtf8(Utf8Row& row);
};

// What the file names and extensions choose. `table` picks the table of an Access file;
// `encoding` names the encoding of a .csv or .dbf file (empty: guessed); `workbook` says
// how a workbook's rows are read and which sheet (empty: the active one).
struct SourceRequest {
    QString path;
    QString table;
    QString encoding{}; // {} keeps brace initialisers that end at `table` free of warnings
    WorkbookOptions workbook{};
};

// A source for the file by its extension: .csv (header row), .xlsx, .xls, .dbf, .db
// (Paradox), .mdb/.accdb (with `table`, else the file's only table). Raises Error with a
// readable text for an unknown kind or a file that cannot be read.
std::unique_ptr<ImportSource> openImportSource(const SourceRequest& request);

// The message for an import that ran out of memory (std::bad_alloc), which every entry
// point (windows, command line) catches as an error: nothing is written.
QString outOfMemoryMessage(const QString& path);

struct WorkbookOptions;
// A workbook by its extension: .xls read in the child reader (IsolatedSource), else .xlsx.
std::unique_ptr<ImportSource> openWorkbook(const QString& path, const WorkbookOptions& options);

} // namespace kesto
