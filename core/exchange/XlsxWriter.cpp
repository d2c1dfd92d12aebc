/*
 * Writes rows as an xlsx workbook, a zip package of SpreadsheetML parts built through ZipPackage.
 * The constructor adds the fixed relationship and style parts and opens the first sheet. Each row
 * is appended as XML to a buffer that goes to the package in blocks and when its sheet closes. A
 * sheet that holds sheetRows_ rows, title and heading included, is closed and the next one starts
 * with the same title and heading. finish() closes the last sheet, then writes the content types,
 * workbook and workbook relationships for every sheet and commits the package.
 */
#include "core/exchange/TableFile.h"
#include "core/exchange/ZipPackage.h"

#include "core/Error.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace kesto::exchange {

namespace {

// The longest text a cell holds. textCell cuts longer text to it and counts the cut, and
// isPlainXml sends longer stored text there.
constexpr qsizetype CellTextLimit = 32767;

// finish() completes this with one Override per sheet and the closing tag.
const char ContentTypesHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";

const char PackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// Relationship rId1 is the styles, rId2 onwards the sheets in order.
const char WorkbookRelsHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" Target=\"styles.xml\"/>";

// Cell styles: 0 general, 1 date, 2 date and time, 3 time, 4 and 5 the last two with
// milliseconds.
const char Styles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"5\">"
    "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"hh:mm:ss\"/>"
    "<numFmt numFmtId=\"167\" formatCode=\"yyyy-mm-dd hh:mm:ss.000\"/>"
    "<numFmt numFmtId=\"168\" formatCode=\"hh:mm:ss.000\"/>"
    "</numFmts>"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"宋体\"/><family val=\"2\"/><charset val=\"134\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"6\">"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"167\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"168\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// A sheet name may not hold []:*?/\ and has at most 31 characters; the sheets after the
// first carry their number.
QString sheetName(const QString& title, int sheet)
{
    QString name = title;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.remove(c);
    name = xmlSafe(name).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    // A number is added from the second sheet on, and whenever the name fell back to "Sheet". A
    // title "Sales" gives "Sales", "Sales2" and so on; an empty title gives "Sheet1", "Sheet2".
    // The name is cut so that name and number fit in 31.
    const QString number = sheet > 1 || name == QStringLiteral("Sheet") ? QString::number(sheet) : QString();
    return name.left(31 - number.size()).trimmed() + number;
}

int titleWidth(const QString& title)
{
    // Characters from U+2E80 up count two and others one, then two are added with a minimum of 10:
    // "Name" gives 10, and twelve characters from U+2E80 up give 26.
    int w = 0;
    for (const QChar c : title)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return std::max(w + 2, 10);
}

QByteArray columnLetters(qsizetype index)
{
    // Bijective base 26 from a zero-based index: 0 gives "A", 25 "Z", 26 "AA", 701 "ZZ" and 702
    // "AAA".
    QByteArray letters;
    for (qsizetype n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(char('A' + (n - 1) % 26));
    return letters;
}

QByteArray numberValue(double d)
{
    // The shortest text that reads back as the same double, so 0.1 is written as "0.1".
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// Text that goes into a cell as it is: plain XML text within a cell's length. Anything
// else takes the general conversion.
bool isPlainXml(QByteArrayView text)
{
    return text.size() <= CellTextLimit && isPlainXmlText(text);
}

// A workbook keeps numbers as doubles: whole numbers beyond 2^53 would come back
// rounded, so they stay text.
constexpr double ExactWholeLimit = 9007199254740992.0; // 2^53

bool exactAsDouble(qint64 v)
{
    // 2^53 itself is exact, so the bounds are inclusive: 9007199254740992 stays a number and
    // 9007199254740993 becomes text.
    return v >= -qint64(ExactWholeLimit) && v <= qint64(ExactWholeLimit);
}

// Whether a number cell would give `value` back: integers and digit strings beyond
// 2^53 would not.
bool exactAsDouble(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
        return exactAsDouble(value.toLongLong());
    case QMetaType::ULongLong:
        return value.toULongLong() <= quint64(ExactWholeLimit);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool whole = false;
        const QString text = value.toString().trimmed();
        // Text that parses as a 64-bit integer is judged by that value. Sixteen or more bare
        // digits that did not parse overflowed it and stay text. Any other text, such as fractions
        // or exponents, is left to the double conversion.
        const qint64 v = text.toLongLong(&whole);
        if (whole)
            return exactAsDouble(v);
        // Digits only, too many for a 64-bit number.
        static const QRegularExpression digits(QStringLiteral("^[+-]?\\d{16,}$"));
        return !digits.match(text).hasMatch();
    }
    default:
        return true;
    }
}

// Workbooks count days from 1899-12-30; before March 1900 their calendar differs from
// the real one, so such dates stay text.
std::optional<double> serialDay(const QDateTime& dt)
{
    if (!dt.isValid() || dt.date() < QDate(1900, 3, 1))
        return std::nullopt;
    // 1900-03-01 gives 61, and a time of 12:00 adds 0.5.
    return QDate(1899, 12, 30).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Each sheet is one part written row by row, its strings inline, so memory stays flat
// however many rows there are. A full sheet is closed and the rows go on in the next,
// under the same title and heading; the workbook's list of sheets is written last.
class XlsxWriter final : public TableFileWriter {
public:
    XlsxWriter(const QString& path, const TableLayout& layout, qint64 sheetRows)
        : layout_(layout), package_(path), sheetRows_(sheetRows)
    {
        // Letters are worked out once per column and reused in every cell reference.
        for (qsizetype i = 0; i < layout_.columns.size(); ++i)
            letters_ << columnLetters(i);
        package_.addPart(QStringLiteral("_rels/.rels"), PackageRels);
        package_.addPart(QStringLiteral("xl/styles.xml"), Styles);
        // The limit must leave room for at least one data row below the title and heading;
        // otherwise every row would open another sheet.
        const int headingRows = layout_.title.isEmpty() ? 1 : 2;
        if (sheetRows_ <= headingRows)
            throw Error(QStringLiteral("工作表最多只能容纳%1行！  ").arg(sheetRows_));
        startSheet();
    }

    void addRow(const QVariantList& values) override
    {
        // The check comes before the row, so a new sheet opens only when a row needs it and
        // finish() never closes an empty extra sheet.
        if (row_ >= sheetRows_) {
            endSheet();
            startSheet();
        }
        startRow();
        // Values beyond the columns are ignored, and missing ones leave no cell, which reads as
        // empty.
        for (qsizetype i = 0; i < layout_.columns.size() && i < values.size(); ++i)
            cell(i, layout_.columns.at(i).kind, values.at(i));
        endRow();
    }

    // Whole numbers, fractions, plain text and plain dates straight from the stored
    // cell; the rest as their values, the same cells either way.
    void addStoredRow(std::span<const StoredCell> cells) override
    {
        if (row_ >= sheetRows_) {
            endSheet();
            startSheet();
        }
        startRow();
        for (qsizetype i = 0; i < layout_.columns.size() && std::size_t(i) < cells.size(); ++i) {
            const StoredCell& stored = cells[std::size_t(i)];
            const CellKind kind = layout_.columns.at(i).kind;
            // A cell storedCell declines goes through its driver-style value and cell(), which
            // gives the same result.
            if (!storedCell(i, kind, stored))
                cell(i, kind, storedValue(stored));
        }
        endRow();
    }

    void finish() override
    {
        endSheet();
        QByteArray types = ContentTypesHead;
        QByteArray sheets;
        QByteArray rels = WorkbookRelsHead;
        // Sheet k is part sheetk.xml with relationship rId(k+1), because rId1 is the styles.
        for (int k = 1; k <= sheets_; ++k) {
            const QByteArray n = QByteArray::number(k);
            const QByteArray id = QByteArray::number(k + 1);
            types += "<Override PartName=\"/xl/worksheets/sheet" + n
                     + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
            // The name sits in an attribute, so its quotes are replaced after xmlText.
            sheets += "<sheet name=\"" + xmlText(sheetName(layout_.title, k)).replace("\"", "&quot;") + "\" sheetId=\"" + n
                      + "\" r:id=\"rId" + id + "\"/>";
            rels += "<Relationship Id=\"rId" + id
                    + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                      "Target=\"worksheets/sheet" + n + ".xml\"/>";
        }
        package_.addPart(QStringLiteral("[Content_Types].xml"), types + "</Types>");
        package_.addPart(QStringLiteral("xl/workbook.xml"),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                         "<sheets>" + sheets + "</sheets></workbook>");
        package_.addPart(QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>");
        // The file appears under its name only here, as the package commits.
        package_.commit();
    }

    qint64 cutCells() const override { return cut_; }

private:
    void startSheet()
    {
        ++sheets_;
        // row_ restarts for each sheet, so row references begin at 1 again and the title and
        // heading count toward the sheet's limit.
        row_ = 0;
        package_.startPart(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheets_));
        buffer_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // Every column gets a fixed width, either its own or one from titleWidth.
        if (!layout_.columns.isEmpty()) {
            buffer_ += "<cols>";
            for (qsizetype i = 0; i < layout_.columns.size(); ++i) {
                const Column& c = layout_.columns.at(i);
                const QByteArray n = QByteArray::number(i + 1);
                buffer_ += "<col min=\"" + n + "\" max=\"" + n + "\" width=\""
                           + QByteArray::number(c.width > 0 ? c.width : titleWidth(c.title))
                           + "\" customWidth=\"1\"/>";
            }
            buffer_ += "</cols>";
        }
        buffer_ += "<sheetData>";
        // The title goes into A1 and the heading into the next row.
        if (!layout_.title.isEmpty()) {
            startRow();
            textCell(0, layout_.title);
            endRow();
        }
        startRow();
        for (qsizetype i = 0; i < layout_.columns.size(); ++i)
            textCell(i, layout_.columns.at(i).title);
        endRow();
    }

    void endSheet()
    {
        buffer_ += "</sheetData></worksheet>";
        package_.write(buffer_);
        buffer_.resize(0); // keeps the buffer: no allocation per block
    }

    void startRow()
    {
        ++row_;
        rowText_ = QByteArray::number(row_);
        buffer_ += "<row r=\"" + rowText_ + "\">";
    }

    void endRow()
    {
        buffer_ += "</row>";
        // Buffered text goes to the package in blocks of about 256 KiB at row boundaries; a row
        // larger than that still goes out whole.
        if (buffer_.size() >= 256 * 1024) {
            package_.write(buffer_);
            buffer_.resize(0); // keeps the buffer: no allocation per block
        }
    }

    void reference(qsizetype col)
    {
        // Opens a cell with its reference, so column 2 of row 7 gives r="C7". The caller adds the
        // type or style and closes the tag.
        buffer_ += "<c r=\"";
        buffer_ += letters_.at(col);
        buffer_ += rowText_;
        buffer_ += '"';
    }

    // Longer text is cut to what a cell holds, and counted; a carriage return is written
    // as a reference, which XML readers keep (a plain one they turn into a line feed).
    void textCell(qsizetype col, const QString& text)
    {
        // Empty text writes no cell at all.
        if (text.isEmpty())
            return;
        reference(col);
        buffer_ += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        if (text.size() > CellTextLimit)
            ++cut_;
        QByteArray escaped = xmlText(text.left(CellTextLimit));
        if (escaped.contains('\r'))
            escaped.replace("\r", "&#13;");
        buffer_ += escaped;
        buffer_ += "</t></is></c>";
    }

    void numberCell(qsizetype col, double d, const char* style)
    {
        reference(col);
        buffer_ += style;
        buffer_ += "><v>";
        buffer_ += numberValue(d);
        buffer_ += "</v></c>";
    }

    // True when the cell is written, or rightly left empty. False sends it through storedValue and
    // cell(), which must give the same cell.
    bool storedCell(qsizetype col, CellKind kind, const StoredCell& stored)
    {
        using Type = StoredCell::Type;
        if (stored.type == Type::Null || kind == CellKind::Empty)
            return true;
        // An integer beyond 2^53 takes the general path, which writes it as text.
        if (kind == CellKind::Number && stored.type == Type::Integer && !exactAsDouble(stored.integer))
            return false;
        if (kind == CellKind::Number && (stored.type == Type::Integer || stored.type == Type::Real)) {
            const double d = stored.type == Type::Integer ? double(stored.integer) : stored.real;
            // Infinities and NaN take the general path, which writes them as text.
            if (!std::isfinite(d))
                return false;
            numberCell(col, d, "");
            return true;
        }
        // Other non-text cells, such as a real in a text column, take the general path.
        if (stored.type != Type::Text)
            return false;
        if (kind == CellKind::Text) {
            // Plain XML text is copied byte for byte; empty text writes no cell, as textCell does.
            if (!isPlainXml(stored.bytes))
                return false;
            if (!stored.bytes.isEmpty()) {
                reference(col);
                buffer_ += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
                buffer_.append(stored.bytes);
                buffer_ += "</t></is></c>";
            }
            return true;
        }
        // Only exact "yyyy-MM-dd" dates from 1900-03-01 on are written here; anything else leaves
        // plainDate invalid, serialDay gives nothing and the cell falls back. Date-time and time
        // cells always fall back.
        if (kind == CellKind::Date) {
            const auto day = serialDay(QDateTime(plainDate(stored.bytes), QTime(0, 0), Qt::UTC));
            if (!day)
                return false;
            numberCell(col, *day, " s=\"1\"");
            return true;
        }
        return false;
    }

    void cell(qsizetype col, CellKind kind, const QVariant& value)
    {
        if (value.isNull() || !value.isValid() || kind == CellKind::Empty)
            return;
        switch (kind) {
        case CellKind::Number: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            // A number needs a double conversion, a finite result and exactness. Otherwise it is
            // written as text, so "abc" in a number column or 2^53 + 1 ends up as text.
            if (ok && std::isfinite(d) && exactAsDouble(value)) {
                numberCell(col, d, "");
                return;
            }
            textCell(col, cellText(value, CellKind::Text));
            return;
        }
        case CellKind::Date:
        case CellKind::DateTime: {
            // Read from the value itself: its text form has no milliseconds.
            QDateTime dt = cellDateTime(value);
            // A date cell drops the time, so it holds a whole day.
            if (kind == CellKind::Date && dt.isValid())
                dt.setTime(QTime(0, 0));
            if (const auto day = serialDay(dt)) {
                const bool millis = dt.time().msec() != 0;
                // Date cells take style 1. Date-times take style 2, or style 4 when milliseconds
                // are present.
                numberCell(col, *day, kind == CellKind::Date ? " s=\"1\"" : millis ? " s=\"4\"" : " s=\"2\"");
                return;
            }
            // Dates before 1900-03-01 and unreadable values are written as text.
            textCell(col, cellText(value, kind));
            return;
        }
        case CellKind::Time: {
            const QTime t = cellTime(value);
            if (t.isValid())
                numberCell(col, t.msecsSinceStartOfDay() / 86400000.0, t.msec() != 0 ? " s=\"5\"" : " s=\"3\"");
            else
                textCell(col, cellText(value, kind));
            return;
        }
        case CellKind::Text:
        case CellKind::Empty:
            break;
        }
        textCell(col, cellText(value, kind));
    }

    TableLayout layout_;
    ZipPackage package_;
    qint64 sheetRows_;
    QList<QByteArray> letters_;
    // XML not yet handed to the package.
    QByteArray buffer_;
    // The open row's number as text, reused by reference() for every cell of the row.
    QByteArray rowText_;
    qint64 row_ = 0; // rows of the open sheet
    // The number of sheets opened so far; finish() lists sheets 1 up to this number.
    int sheets_ = 0;
    // Cut texts counted across all sheets.
    qint64 cut_ = 0;
};

} // namespace

std::unique_ptr<TableFileWriter> openXlsx(const QString& path, const TableLayout& layout, qint64 sheetRows)
{
    // Construction can raise when sheetRows leaves no room below the title and heading.
    return std::make_unique<XlsxWriter>(path, layout, sheetRows);
}

} // namespace kesto::exchange
