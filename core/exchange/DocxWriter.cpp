#include "core/exchange/TableFile.h"
#include "core/exchange/ZipPackage.h"

#include "core/Error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <numeric>

namespace kesto::exchange {

namespace {

const char ContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

const char PackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/>"
    "</Relationships>";

// A4 with 2.54 cm and 3.17 cm margins, in twentieths of a point.
constexpr int PageShort = 11906;
constexpr int PageLong = 16838;
constexpr int MarginTopBottom = 1440;
constexpr int MarginLeftRight = 1800;

int charsOf(const QString& text)
{
    int w = 0;
    for (const QChar c : text)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

// The widest line of a text, in half-width characters.
int widestLine(const QString& text)
{
    int widest = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        widest = std::max(widest, charsOf(line.toString()));
    return widest;
}

// A row of 16 pt that never breaks across pages, centred.
const char RowStart[] = "<w:tr><w:trPr><w:cantSplit/><w:trHeight w:val=\"320\"/><w:jc w:val=\"center\"/></w:trPr>";

// Rows read before the table starts, to size its columns by their values.
constexpr qsizetype SampleRows = 200;
// Twentieths of a point per half-width character of the 9 pt table font, and the cell's
// margins.
constexpr int CharWidth = 100;
constexpr int CellPadding = 200;

// Column widths for `needs` (in twips) on a line of `room` twips: every column gets what
// it needs when all fit, and the room left over is spread in proportion; otherwise the
// narrow columns keep their width and the wide ones share what is left, so short codes
// and dates never wrap because of a long text beside them.
QList<int> spreadWidths(const QList<int>& needs, int room)
{
    QList<int> widths = needs;
    long total = 0;
    for (const int n : needs)
        total += n;
    if (total <= 0)
        return widths;
    if (total <= room) {
        for (int& w : widths)
            w = int(long(w) * room / total);
        return widths;
    }
    QList<qsizetype> order(needs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&needs](qsizetype a, qsizetype b) { return needs[a] < needs[b]; });
    long left = room;
    for (qsizetype k = 0; k < order.size(); ++k) {
        const long share = left / (order.size() - k);
        const qsizetype i = order[k];
        widths[i] = int(std::min<long>(needs[i], share));
        left -= widths[i];
    }
    return widths;
}

// The document part is written as bytes straight into the zip entry, so a large table
// never sits in memory; the package becomes the file only when finish() succeeds. The
// table starts once a sample of rows has sized its columns.
class DocxWriter final : public TableFileWriter {
public:
    DocxWriter(const QString& path, const TableLayout& layout, DocumentForm form)
        : layout_(layout), form_(form), package_(path)
    {
        package_.addPart(QStringLiteral("[Content_Types].xml"), ContentTypes);
        package_.addPart(QStringLiteral("_rels/.rels"), PackageRels);
        package_.startPart(QStringLiteral("word/document.xml"));
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
               "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
        if (form_ == DocumentForm::Table) {
            const QByteArray song = QStringLiteral("宋体").toUtf8();
            runStart_ = "<w:r><w:rPr><w:rFonts w:ascii=\"" + song + "\" w:eastAsia=\"" + song + "\" w:hAnsi=\"" + song
                        + "\"/><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr>";
        } else {
            runStart_ = "<w:r>";
        }
        if (!layout_.title.isEmpty())
            paragraph({layout_.title}, false);
        paragraph({}, false);
        QStringList titles;
        for (const Column& c : layout_.columns)
            titles << c.title;
        if (form_ == DocumentForm::Text)
            paragraph(titles, true);
        else
            sample_ << titles;
    }

    void addRow(const QVariantList& values) override
    {
        QStringList texts;
        texts.reserve(layout_.columns.size());
        for (qsizetype i = 0; i < layout_.columns.size(); ++i)
            texts << (i < values.size() ? cellText(values.at(i), layout_.columns.at(i).kind) : QString());
        if (form_ == DocumentForm::Text) {
            paragraph(texts, true);
        } else if (!tableStarted_) {
            sample_ << texts;
            if (sample_.size() > SampleRows)
                startTable();
        } else {
            tableRow(texts);
        }
        flushIfFull();
    }

    // Text, whole numbers and plain dates straight from the stored cell; the rest as
    // their values, the same text either way. The sampled rows take the general path.
    void addStoredRow(std::span<const StoredCell> cells) override
    {
        if (form_ == DocumentForm::Table && !tableStarted_) {
            TableFileWriter::addStoredRow(cells);
            return;
        }
        const bool table = form_ == DocumentForm::Table;
        out_ += table ? RowStart : "<w:p>";
        char digits[24];
        for (qsizetype i = 0; i < layout_.columns.size(); ++i) {
            if (table)
                out_ += cellStarts_.value(i);
            const CellKind kind = layout_.columns.at(i).kind;
            QByteArrayView text;
            if (std::size_t(i) >= cells.size())
                runBytes({}, !table);
            else if (plainStored(cells[std::size_t(i)], kind, digits, text))
                runBytes(text, !table);
            else
                run(cellText(storedValue(cells[std::size_t(i)]), kind), !table);
            if (table)
                out_ += "</w:p></w:tc>";
        }
        out_ += table ? "</w:tr>" : "</w:p>";
        flushIfFull();
    }

    void finish() override
    {
        if (form_ == DocumentForm::Table) {
            if (!tableStarted_)
                startTable();
            out_ += "</w:tbl>";
        }
        sectionProperties();
        out_ += "</w:body></w:document>";
        package_.write(out_);
        package_.commit();
    }

private:
    void flushIfFull()
    {
        if (out_.size() >= 256 * 1024) {
            package_.write(out_);
            out_.resize(0); // keeps the buffer: no allocation per block
        }
    }

    // The text a stored cell shows when it is known without a conversion and goes into
    // the document as it is; false: the caller converts.
    static bool plainStored(const StoredCell& cell, CellKind kind, char (&digits)[24], QByteArrayView& text)
    {
        using T = StoredCell::Type;
        if (cell.type == T::Null || kind == CellKind::Empty || (cell.type == T::Blob && kind == CellKind::Text)) {
            text = {};
            return true;
        }
        if (cell.type == T::Integer && (kind == CellKind::Number || kind == CellKind::Text)) {
            const auto end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
            text = QByteArrayView(digits, end - digits);
            return true;
        }
        if (cell.type != T::Text)
            return false;
        switch (kind) {
        case CellKind::Text:
        case CellKind::Number:
            if (!isPlainXmlText(cell.bytes))
                return false;
            break;
        case CellKind::Date:
            if (!plainDate(cell.bytes).isValid())
                return false;
            break;
        case CellKind::DateTime:
            if (!plainDateTime(cell.bytes).isValid())
                return false;
            break;
        case CellKind::Time:
            if (!plainTime(cell.bytes).isValid())
                return false;
            break;
        case CellKind::Empty:
            break;
        }
        text = cell.bytes;
        return true;
    }

    // A run of text that needs no escaping.
    void runBytes(QByteArrayView text, bool tabAfter)
    {
        out_ += runStart_;
        if (!text.isEmpty()) {
            out_ += "<w:t xml:space=\"preserve\">";
            out_.append(text);
            out_ += "</w:t>";
        }
        if (tabAfter)
            out_ += "<w:tab/>";
        out_ += "</w:r>";
    }

    // One run of text; tabs and line breaks become Word's own marks.
    void run(const QString& text, bool tabAfter)
    {
        out_ += runStart_;
        if (!text.isEmpty()) {
            const QByteArray escaped = xmlText(text);
            qsizetype piece = 0;
            for (qsizetype i = 0; i <= escaped.size(); ++i) {
                const char c = i < escaped.size() ? escaped[i] : '\n';
                if (c != '\n' && c != '\t' && c != '\r')
                    continue;
                if (i > piece) {
                    out_ += "<w:t xml:space=\"preserve\">";
                    out_.append(escaped.constData() + piece, i - piece);
                    out_ += "</w:t>";
                }
                piece = i + 1;
                if (i == escaped.size())
                    break;
                if (c == '\n')
                    out_ += "<w:br/>";
                else if (c == '\t')
                    out_ += "<w:tab/>";
            }
        }
        if (tabAfter)
            out_ += "<w:tab/>";
        out_ += "</w:r>";
    }

    // A paragraph of texts; in the text form each text is followed by a tab.
    void paragraph(const QStringList& texts, bool tabbed)
    {
        out_ += "<w:p>";
        for (const QString& t : texts)
            run(t, tabbed);
        out_ += "</w:p>";
    }

    int usableWidth() const
    {
        return (layout_.landscape ? PageLong : PageShort) - 2 * MarginLeftRight;
    }

    // Each column as wide as its widest text among the heading and the sampled rows
    // (a set width stands), spread over the page.
    void columnWidths()
    {
        QList<int> needs;
        for (qsizetype i = 0; i < layout_.columns.size(); ++i) {
            const Column& c = layout_.columns.at(i);
            int chars = 4;
            if (c.width > 0) {
                chars = c.width;
            } else {
                for (const QStringList& row : sample_)
                    chars = std::max(chars, widestLine(row.value(i)));
            }
            needs << chars * CharWidth + CellPadding;
        }
        widths_ = spreadWidths(needs, usableWidth());
        cellStarts_.clear();
        for (const int w : widths_)
            cellStarts_ << "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(w)
                               + "\" w:type=\"dxa\"/><w:vAlign w:val=\"center\"/></w:tcPr>"
                                 "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>";
    }

    static QByteArray border(const char* side, int size)
    {
        return "<w:" + QByteArray(side) + " w:val=\"single\" w:sz=\"" + QByteArray::number(size)
               + "\" w:space=\"0\" w:color=\"auto\"/>";
    }

    // Centred rows, outside borders of 1.5 pt and inside lines of 0.5 pt (sizes in
    // eighths of a point), fixed widths; then the heading and the sampled rows.
    void startTable()
    {
        tableStarted_ = true;
        columnWidths();
        out_ += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:jc w:val=\"center\"/><w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right"})
            out_ += border(side, 12);
        out_ += border("insideH", 4);
        out_ += border("insideV", 4);
        out_ += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
        for (const int w : widths_)
            out_ += "<w:gridCol w:w=\"" + QByteArray::number(w) + "\"/>";
        out_ += "</w:tblGrid>";
        for (const QStringList& row : std::as_const(sample_)) {
            tableRow(row);
            flushIfFull();
        }
        sample_.clear();
    }

    // A row of 16 pt that never breaks across pages, its cells centred both ways.
    void tableRow(const QStringList& texts)
    {
        out_ += RowStart;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            out_ += cellStarts_.value(i);
            run(texts.at(i), false);
            out_ += "</w:p></w:tc>";
        }
        out_ += "</w:tr>";
    }

    void sectionProperties()
    {
        // A table must be followed by a paragraph before the section ends.
        if (form_ == DocumentForm::Table)
            paragraph({}, false);
        const QByteArray width = QByteArray::number(layout_.landscape ? PageLong : PageShort);
        const QByteArray height = QByteArray::number(layout_.landscape ? PageShort : PageLong);
        out_ += "<w:sectPr><w:pgSz w:w=\"" + width + "\" w:h=\"" + height + "\""
                + (layout_.landscape ? " w:orient=\"landscape\"" : "") + "/>";
        const QByteArray tb = QByteArray::number(MarginTopBottom);
        const QByteArray lr = QByteArray::number(MarginLeftRight);
        out_ += "<w:pgMar w:top=\"" + tb + "\" w:right=\"" + lr + "\" w:bottom=\"" + tb + "\" w:left=\"" + lr
                + "\" w:header=\"851\" w:footer=\"992\" w:gutter=\"0\"/></w:sectPr>";
    }

    TableLayout layout_;
    DocumentForm form_;
    ZipPackage package_;
    QByteArray out_;
    QByteArray runStart_;
    QList<QByteArray> cellStarts_;
    QList<int> widths_;
    QList<QStringList> sample_; // the heading and the first rows, until the table starts
    bool tableStarted_ = false;
};

} // namespace

std::unique_ptr<TableFileWriter> openDocx(const QString& path, const TableLayout& layout,
                                          DocumentForm form)
{
    return std::make_unique<DocxWriter>(path, layout, form);
}

} // namespace kesto::exchange
