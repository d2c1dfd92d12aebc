#pragma once

#include "core/db/DataType.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QDateTime>
#include <QVariant>
#include <memory>
#include <span>

namespace kesto::exchange {

// How a column's values go into a file: workbooks keep numbers and dates typed, the
// other formats write the display text. Pictures and files are written as empty cells.
enum class CellKind { Text, Number, Date, DateTime, Time, Empty };

CellKind cellKindOf(FieldKind kind);

struct Column {
    QString title;
    CellKind kind = CellKind::Text;
    int width = 0; // in characters; 0 sizes the column from its title
};

// What every file of rows carries: a title line above the heading (none when empty),
// the columns, and the page orientation for documents.
struct TableLayout {
    QString title;
    QList<Column> columns;
    bool landscape = false;
    // CSV for other programs: text exactly as stored, also where a spreadsheet would take
    // it for a formula (by default such cells get a leading apostrophe).
    bool exactCsv{};
};

// One cell as the database stores it, read without conversion: large exports skip a
// QVariant and a QString per value where the writer can take the stored bytes.
struct StoredCell {
    enum class Type { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes; // Text: UTF-8; Blob: the bytes. Valid until the next row.
};

// The value the database driver gives for the same cell.
QVariant storedValue(const StoredCell& cell);

// The two forms of a document: tab-separated lines, or a bordered table.
enum class DocumentForm { Text, Table };

// A file being written row by row; nothing reads all rows first. The file appears under
// its name only when finish() succeeds: a failure, or a writer dropped unfinished, leaves
// any earlier file of that name as it was. Both raise kesto::Error.
class TableFileWriter {
public:
    virtual ~TableFileWriter() = default;
    // `values` in column order; missing values are empty cells.
    virtual void addRow(const QVariantList& values) = 0;
    // The same row as stored cells; written exactly as addRow() writes their values.
    virtual void addStoredRow(std::span<const StoredCell> cells);
    virtual void finish() = 0;
    // Text cells longer than a cell can hold, written cut to that length.
    virtual qint64 cutCells() const { return 0; }
};

// The rows a worksheet holds, title and heading lines included.
constexpr qint64 SheetRowLimit = 1048576;

// Rows beyond `sheetRows` continue on a further sheet that repeats the title and heading.
std::unique_ptr<TableFileWriter> openXlsx(const QString& path, const TableLayout& layout,
                                          qint64 sheetRows = SheetRowLimit);
std::unique_ptr<TableFileWriter> openDocx(const QString& path, const TableLayout& layout,
                                          DocumentForm form);
// RFC 4180 with a UTF-8 byte-order mark, so spreadsheets read the Chinese text; the
// title line is not written. Text that a spreadsheet would run as a formula starts with
// an apostrophe unless the layout asks for exact text.
std::unique_ptr<TableFileWriter> openCsv(const QString& path, const TableLayout& layout);

// The writer for a file name's suffix (".xlsx", ".docx", ".csv"), or null.
std::unique_ptr<TableFileWriter> openForSuffix(const QString& path, const TableLayout& layout,
                                               DocumentForm form = DocumentForm::Table);

// The text a cell shows: dates as "2000-10-12", times as "12:29:10", whole numbers
// without a point or exponent, pictures and files as nothing.
QString cellText(const QVariant& value, CellKind kind);
// A date or date-time value (or its text) read without a time zone; invalid when it is none.
QDateTime cellDateTime(const QVariant& value);
// A time of day (or its text, milliseconds included); invalid when it is none.
QTime cellTime(const QVariant& value);
// Stored text already in the form a cell shows ("yyyy-MM-dd", "HH:mm:ss", "yyyy-MM-dd
// HH:mm:ss") and naming a real day or time, read without a parser: large exports take
// such cells as they are. Invalid for any other text, which cellText() converts.
QDate plainDate(QByteArrayView text);
QTime plainTime(QByteArrayView text);
QDateTime plainDateTime(QByteArrayView text);
// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates): such stored
// text is written as it is, other bytes through the general conversion.
bool isWellFormedUtf8(QByteArrayView text);
// `text` without the characters XML 1.0 forbids (controls other than tab, line feed,
// carriage return; lone surrogates; U+FFFE and U+FFFF).
QString xmlSafe(const QString& text);

} // namespace kesto::exchange
