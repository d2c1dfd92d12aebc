// .xlsx workbooks: the zip, the workbook, shared strings, styles and the sheet, read with
// a header row and without. An input that is not a zip is XML for our own scanner: the
// sheet of a small workbook, and in a second one its shared strings and styles, so that
// the fuzzer mutates the XML itself rather than the compressed bytes around it.
#include "FuzzInput.h"
#include "core/importing/XlsxSource.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

const QByteArray Workbook =
    "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr date1904=\"0\"/>"
    "<sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray Relations =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
const QByteArray Strings = "<sst><si><t>品名</t></si><si><r><t>螺</t></r><r><t>丝</t></r><rPh><t>luosi</t></rPh></si></sst>";
const QByteArray Styles = "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
                          "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/></numFmts><cellXfs><xf numFmtId=\"0\"/>"
                          "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>";
const QByteArray Sheet = "<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>"
                         "<c s=\"1\"><v>36811</v></c><c s=\"2\"><v>0.5</v></c><c s=\"3\"><v>36811.52</v></c></row>"
                         "</sheetData></worksheet>";

void writeWorkbook(const QString& path, const QByteArray& sheet, const QByteArray& strings, const QByteArray& styles)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return;
    const std::pair<const char*, const QByteArray*> parts[] = {{"xl/workbook.xml", &Workbook},
                                                                {"xl/_rels/workbook.xml.rels", &Relations},
                                                                {"xl/sharedStrings.xml", &strings},
                                                                {"xl/styles.xml", &styles},
                                                                {"xl/worksheets/sheet1.xml", &sheet}};
    for (const auto& [name, body] : parts) {
        QuaZipFile f(&zip);
        // Stored, not deflated: the fuzzer's time goes to reading.
        if (f.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)), nullptr, 0, 0, 0))
            f.write(*body);
    }
}

void readBothWays(const QString& path)
{
    using namespace kesto;
    fuzz::refusedOrRead([&] {
        XlsxSource xlsx(path);
        fuzz::drain(xlsx);
    });
    fuzz::refusedOrRead([&] {
        XlsxSource xlsx(path, WorkbookOptions{false, 5, {}});
        fuzz::drain(xlsx);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kesto;
    const QByteArray input = fuzz::bytes(data, size);
    if (input.startsWith("PK")) {
        readBothWays(fuzz::inputFile(data, size, "xlsx"));
        return 0;
    }
    const QString path = QStringLiteral("/tmp/kesto-fuzz-%1-xml.xlsx").arg(getpid());
    writeWorkbook(path, input, Strings, Styles);
    readBothWays(path);
    writeWorkbook(path, Sheet, input, input);
    readBothWays(path);
    return 0;
}
