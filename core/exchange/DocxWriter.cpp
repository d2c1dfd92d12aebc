#include "core/exchange/TableFile.h"
#include "core/exchange/ZipPackage.h"

#include "core/Error.h"

#include <QXmlStreamWriter>

namespace kesto::exchange {

namespace {

const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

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

// The document part is streamed straight into the zip entry, so a large table never
// sits in memory; the package becomes the file only when finish() succeeds.
class DocxWriter final : public TableFileWriter {
public:
    DocxWriter(const QString& path, const TableLayout& layout, DocumentForm form)
        : path_(path), layout_(layout), form_(form), package_(path)
    {
        package_.addPart(QStringLiteral("[Content_Types].xml"), ContentTypes);
        package_.addPart(QStringLiteral("_rels/.rels"), PackageRels);
        xml_.setDevice(package_.startPart(QStringLiteral("word/document.xml")));
        xml_.writeStartDocument(QStringLiteral("1.0"), true);
        xml_.writeNamespace(W, QStringLiteral("w"));
        xml_.writeStartElement(W, QStringLiteral("document"));
        xml_.writeStartElement(W, QStringLiteral("body"));
        if (!layout_.title.isEmpty())
            paragraph({layout_.title}, false);
        paragraph({}, false);
        QStringList titles;
        for (const Column& c : layout_.columns)
            titles << c.title;
        if (form_ == DocumentForm::Text) {
            paragraph(titles, true);
        } else {
            startTable();
            tableRow(titles);
        }
    }

    void addRow(const QVariantList& values) override
    {
        QStringList texts;
        for (qsizetype i = 0; i < layout_.columns.size(); ++i)
            texts << (i < values.size() ? cellText(values.at(i), layout_.columns.at(i).kind) : QString());
        if (form_ == DocumentForm::Text)
            paragraph(texts, true);
        else
            tableRow(texts);
        if (xml_.hasError())
            fail();
    }

    void finish() override
    {
        if (form_ == DocumentForm::Table)
            xml_.writeEndElement(); // tbl
        sectionProperties();
        xml_.writeEndElement(); // body
        xml_.writeEndElement(); // document
        xml_.writeEndDocument();
        if (xml_.hasError())
            fail();
        package_.commit();
    }

private:
    [[noreturn]] void fail()
    {
        throw Error(QStringLiteral("不能写入文件 %1").arg(path_));
    }

    void attribute(const QString& name, const QString& value) { xml_.writeAttribute(W, name, value); }

    void empty(const QString& name, std::initializer_list<std::pair<const char*, QString>> attributes)
    {
        xml_.writeEmptyElement(W, name);
        for (const auto& [key, value] : attributes)
            attribute(QLatin1String(key), value);
    }

    // One run of text; tabs and line breaks become Word's own marks.
    void run(const QString& text, bool tabAfter)
    {
        xml_.writeStartElement(W, QStringLiteral("r"));
        if (form_ == DocumentForm::Table)
            tableFont();
        const QStringList lines = xmlSafe(text).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                empty(QStringLiteral("br"), {});
            QString line = lines.at(i);
            line.remove(QLatin1Char('\r'));
            const QStringList pieces = line.split(QLatin1Char('\t'));
            for (qsizetype j = 0; j < pieces.size(); ++j) {
                if (j > 0)
                    empty(QStringLiteral("tab"), {});
                if (pieces.at(j).isEmpty())
                    continue;
                xml_.writeStartElement(W, QStringLiteral("t"));
                xml_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                xml_.writeCharacters(pieces.at(j));
                xml_.writeEndElement();
            }
        }
        if (tabAfter)
            empty(QStringLiteral("tab"), {});
        xml_.writeEndElement();
    }

    // A paragraph of texts; in the text form each text is followed by a tab.
    void paragraph(const QStringList& texts, bool tabbed)
    {
        xml_.writeStartElement(W, QStringLiteral("p"));
        for (const QString& t : texts)
            run(t, tabbed);
        xml_.writeEndElement();
    }

    void tableFont()
    {
        xml_.writeStartElement(W, QStringLiteral("rPr"));
        const QString song = QStringLiteral("宋体");
        empty(QStringLiteral("rFonts"), {{"ascii", song}, {"eastAsia", song}, {"hAnsi", song}});
        empty(QStringLiteral("sz"), {{"val", QStringLiteral("18")}});
        empty(QStringLiteral("szCs"), {{"val", QStringLiteral("18")}});
        xml_.writeEndElement();
    }

    int usableWidth() const
    {
        return (layout_.landscape ? PageLong : PageShort) - 2 * MarginLeftRight;
    }

    // Fixed column widths from the columns' character widths, shrunk to the page.
    void columnWidths()
    {
        long total = 0;
        for (const Column& c : layout_.columns) {
            const int chars = c.width > 0 ? c.width : std::max(charsOf(c.title), 4);
            widths_ << chars * 100 + 200;
            total += widths_.last();
        }
        if (total > usableWidth())
            for (int& w : widths_)
                w = static_cast<int>(static_cast<long>(w) * usableWidth() / total);
    }

    void border(const char* side, int size)
    {
        empty(QLatin1String(side), {{"val", QStringLiteral("single")}, {"sz", QString::number(size)},
                                    {"space", QStringLiteral("0")}, {"color", QStringLiteral("auto")}});
    }

    // Centred rows, outside borders of 1.5 pt and inside lines of 0.5 pt (sizes in
    // eighths of a point), fixed widths.
    void startTable()
    {
        columnWidths();
        xml_.writeStartElement(W, QStringLiteral("tbl"));
        xml_.writeStartElement(W, QStringLiteral("tblPr"));
        empty(QStringLiteral("tblW"), {{"w", QStringLiteral("0")}, {"type", QStringLiteral("auto")}});
        empty(QStringLiteral("jc"), {{"val", QStringLiteral("center")}});
        xml_.writeStartElement(W, QStringLiteral("tblBorders"));
        for (const char* side : {"top", "left", "bottom", "right"})
            border(side, 12);
        border("insideH", 4);
        border("insideV", 4);
        xml_.writeEndElement();
        empty(QStringLiteral("tblLayout"), {{"type", QStringLiteral("fixed")}});
        xml_.writeEndElement(); // tblPr
        xml_.writeStartElement(W, QStringLiteral("tblGrid"));
        for (const int w : widths_)
            empty(QStringLiteral("gridCol"), {{"w", QString::number(w)}});
        xml_.writeEndElement();
    }

    // A row of 16 pt that never breaks across pages, its cells centred both ways.
    void tableRow(const QStringList& texts)
    {
        xml_.writeStartElement(W, QStringLiteral("tr"));
        xml_.writeStartElement(W, QStringLiteral("trPr"));
        empty(QStringLiteral("cantSplit"), {});
        empty(QStringLiteral("trHeight"), {{"val", QStringLiteral("320")}});
        empty(QStringLiteral("jc"), {{"val", QStringLiteral("center")}});
        xml_.writeEndElement();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            xml_.writeStartElement(W, QStringLiteral("tc"));
            xml_.writeStartElement(W, QStringLiteral("tcPr"));
            empty(QStringLiteral("tcW"), {{"w", QString::number(widths_.value(i))}, {"type", QStringLiteral("dxa")}});
            empty(QStringLiteral("vAlign"), {{"val", QStringLiteral("center")}});
            xml_.writeEndElement();
            xml_.writeStartElement(W, QStringLiteral("p"));
            xml_.writeStartElement(W, QStringLiteral("pPr"));
            empty(QStringLiteral("jc"), {{"val", QStringLiteral("center")}});
            xml_.writeEndElement();
            run(texts.at(i), false);
            xml_.writeEndElement(); // p
            xml_.writeEndElement(); // tc
        }
        xml_.writeEndElement(); // tr
    }

    void sectionProperties()
    {
        // A table must be followed by a paragraph before the section ends.
        if (form_ == DocumentForm::Table)
            paragraph({}, false);
        xml_.writeStartElement(W, QStringLiteral("sectPr"));
        const int width = layout_.landscape ? PageLong : PageShort;
        const int height = layout_.landscape ? PageShort : PageLong;
        if (layout_.landscape)
            empty(QStringLiteral("pgSz"), {{"w", QString::number(width)}, {"h", QString::number(height)},
                                           {"orient", QStringLiteral("landscape")}});
        else
            empty(QStringLiteral("pgSz"), {{"w", QString::number(width)}, {"h", QString::number(height)}});
        const QString tb = QString::number(MarginTopBottom);
        const QString lr = QString::number(MarginLeftRight);
        empty(QStringLiteral("pgMar"), {{"top", tb}, {"right", lr}, {"bottom", tb}, {"left", lr},
                                        {"header", QStringLiteral("851")}, {"footer", QStringLiteral("992")},
                                        {"gutter", QStringLiteral("0")}});
        xml_.writeEndElement();
    }

    QString path_;
    TableLayout layout_;
    DocumentForm form_;
    ZipPackage package_;
    QXmlStreamWriter xml_;
    QList<int> widths_;
};

} // namespace

std::unique_ptr<TableFileWriter> openDocx(const QString& path, const TableLayout& layout,
                                          DocumentForm form)
{
    return std::make_unique<DocxWriter>(path, layout, form);
}

} // namespace kesto::exchange
