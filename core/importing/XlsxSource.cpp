/*
 * Reads one worksheet of an .xlsx (a zip of XML parts) as QVariant rows, streaming each part
 * through XmlScanner. The constructor reads workbook.xml and its relationships to find the sheet's
 * part. It then reads the shared strings into one UTF-16 buffer with end offsets, and the cell
 * styles to learn which number formats show dates. After that it opens the sheet part, which stays
 * open for the whole read, and consumes the header row when one is asked for. next() pulls rows
 * through readSheetRow: blank rows are skipped, but gaps in row numbers before a data row come out
 * as empty rows. Limits on size and count turn oversized or damaged input into an Error through
 * malformed.
 */
#include "core/importing/XlsxSource.h"

#include "core/Error.h"
#include "core/importing/XmlScanner.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <cmath>
#include <functional>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace kesto {
namespace {

// Largest column count and row count a sheet may have. Cell references or row numbers beyond these
// are rejected as malformed.
constexpr int MaxColumns = 16384;
constexpr qint64 MaxRows = 1048576;
// What one workbook may ask of memory, so a small file that unpacks to gigabytes is
// refused with a message: the text of one cell, all shared strings together (characters,
// and 32 for each string's own entry), cell styles and sheets; the scanner caps the input
// one tag may span.
constexpr qsizetype MaxCellChars = 1 << 20;
constexpr qint64 MaxSharedChars = qint64(1) << 27;
constexpr int MaxStyles = 65536;
constexpr int MaxSheets = 4096;

// A whole number as programs write most of them ("12", "-3"), read without the general
// conversion; false for anything else.
bool wholeNumber(QByteArrayView raw, qint64& out)
{
    const bool negative = raw.startsWith('-');
    const qsizetype digits = raw.size() - negative;
    // At most 15 digits, so v cannot overflow and stays exact as a double. Cases like "-", "+5",
    // "1.0" or "1E3" fall to the general conversion.
    if (digits == 0 || digits > 15)
        return false;
    qint64 v = 0;
    for (qsizetype i = negative; i < raw.size(); ++i) {
        const char c = raw.data()[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = negative ? -v : v;
    return true;
}

} // namespace

// One part of the zip read by the XmlScanner piece by piece: no part is ever held whole,
// a damaged entry is refused, never a reader waiting for data that will not come.
class XlsxSource::Part {
public:
    // An absent entry leaves file_ null, so exists() is false and xml() must not be used. The
    // callers here pass malformed as fail, which throws on any entry that cannot be opened or
    // read.
    Part(QuaZip& zip, const QString& name, const std::function<void(const QString&)>& fail) : fail_(fail)
    {
        if (!zip.setCurrentFile(name, QuaZip::csInsensitive))
            return;
        file_ = std::make_unique<QuaZipFile>(&zip);
        if (!file_->open(QIODevice::ReadOnly))
            fail_(QStringLiteral("%1不能解压").arg(name));
        xml_ = std::make_unique<XmlScanner>(
            name,
            [this, name](char* into, qsizetype max) {
                const qint64 got = file_->read(into, max);
                // A read of zero bytes before the entry's end counts as damage, so the scanner
                // never waits for more.
                if (got < 0 || file_->getZipError() != 0 || (got == 0 && !file_->atEnd()))
                    fail_(QStringLiteral("%1不能解压").arg(name));
                return qsizetype(got);
            },
            fail_);
    }
    bool exists() const { return file_ != nullptr; }
    XmlScanner& xml() { return *xml_; }
    // The current piece of text added to `out`, which may hold at most `cap` characters;
    // `what` names the place for the message.
    template <class What>
    void appendText(Text& out, qsizetype cap, What what)
    {
        const QByteArrayView piece = xml_->text();
        qsizetype length = 0;
        // Example: "中😀" is 3 + 4 bytes, which counts as 1 + 2 = 3 units.
        for (const char c : piece) // UTF-16 units: a lead byte, and one more past U+FFFF
            length += ((c & 0xC0) != 0x80) + (uchar(c) >= 0xF0);
        // The cap is checked before appending, so out never exceeds it. what is a callable, so the
        // place name is built only on failure.
        if (out.length + length > cap)
            fail_(QStringLiteral("%1的文字超过%2个字符").arg(what()).arg(cap));
        if (piece.size() <= 16) // most values: a few digits, no call to memcpy
            for (const char c : piece)
                out.bytes.push_back(c);
        else
            out.bytes.append(piece.data(), size_t(piece.size()));
        out.length += length;
    }

private:
    std::function<void(const QString&)> fail_;
    std::unique_ptr<QuaZipFile> file_;
    std::unique_ptr<XmlScanner> xml_;
};

int workbookColumnIndex(QByteArrayView letters)
{
    int index = 0;
    qsizetype n = 0;
    // Letters are read up to the first byte outside A–Z, so "AB12" reads as AB. A lowercase or
    // empty start gives -1. Columns count in base 26 without a zero: A = 1, Z = 26, AA = 27.
    // Example: "AB" = 1·26 + 2 = 28, giving index 27. A fourth letter or a value past 16384
    // ("XFD") gives -1.
    for (const char c : letters) {
        if (c < 'A' || c > 'Z')
            break;
        index = index * 26 + (c - 'A' + 1);
        if (++n > 3 || index > MaxColumns)
            return -1;
    }
    return n == 0 ? -1 : index - 1;
}

int workbookColumnIndex(QStringView letters)
{
    // Characters outside Latin-1 cannot convert to A–Z, so they end the letters as any other
    // non-letter does.
    return workbookColumnIndex(QByteArrayView(letters.toLatin1()));
}

XlsxSource::XlsxSource(const QString& path, const WorkbookOptions& options) : path_(path), options_(options)
{
    zip_ = std::make_unique<QuaZip>(path);
    if (!zip_->open(QuaZip::mdUnzip))
        throw Error(QStringLiteral("文件打开出错！  %1不是可读的Excel工作簿（.xlsx）").arg(QFileInfo(path).fileName()));
    QString sheetPath;
    // Order matters: readWorkbook sets epoch_ and the sheet path. The shared strings and styles
    // must be loaded before any cell of the sheet, the header included, goes through cellValue.
    readWorkbook(sheetPath);
    readSharedStrings();
    readStyles();
    sheet_ = std::make_unique<Part>(*zip_, sheetPath, [this](const QString& what) { malformed(what); });
    if (!sheet_->exists())
        malformed(QStringLiteral("没有工作表%1").arg(sheetPath));

    if (options_.headerRow) {
        qint64 number = 0;
        QVariantList cells;
        // While columns_ is still empty, readSheetRow lets cells grow to the row's last cell.
        // emitted_ takes the header's row number, so next() measures row gaps from there.
        while (readSheetRow(number, cells)) {
            int last = -1;
            for (int i = 0; i < cells.size(); ++i)
                if (!cells.at(i).isNull() && !cells.at(i).toString().trimmed().isEmpty())
                    last = i;
            if (last < 0)
                continue;
            for (int i = 0; i <= last; ++i)
                columns_.append({cells.at(i).toString().trimmed(), false});
            emitted_ = number;
            break;
        }
        if (columns_.isEmpty())
            throw Error(QStringLiteral("工作表中没有标题行，不能导入"));
    } else {
        // Without a header the count defaults to 50 and is capped at MaxColumns.
        const int n = options_.columns > 0 ? std::min(options_.columns, MaxColumns) : 50;
        for (int i = 1; i <= n; ++i)
            columns_.append({QString::number(i), false});
    }
}

XlsxSource::~XlsxSource()
{
    // The open entry reads through zip_, so it is closed first.
    sheet_.reset(); // before the zip it reads from
}

// Always throws. Every structural failure of the workbook ends here with the file's name.
void XlsxSource::malformed(const QString& what) const
{
    throw Error(QStringLiteral("文件打开出错！  %1不是完好的Excel工作簿：%2").arg(QFileInfo(path_).fileName(), what));
}

std::unique_ptr<XlsxSource::Part> XlsxSource::part(const QString& name, bool required)
{
    // When not required, an absent part is still returned; the caller checks exists().
    auto p = std::make_unique<Part>(*zip_, name, [this](const QString& what) { malformed(what); });
    if (!p->exists() && required)
        malformed(QStringLiteral("没有%1").arg(name));
    return p;
}

void XlsxSource::readWorkbook(QString& sheetPath)
{
    using T = XmlScanner;
    QStringList sheetIds, names;
    int active = 0;
    {
        const auto wb = part(QStringLiteral("xl/workbook.xml"), true);
        XmlScanner& x = wb->xml();
        for (auto token = x.next(); token != T::EndDocument; token = x.next()) {
            if (token != T::StartElement)
                continue;
            if (x.nameIs("workbookView")) {
                // A missing activeTab reads as 0. With several views, the last one read wins.
                active = x.attribute("activeTab").toInt();
            } else if (x.nameIs("workbookPr")) {
                const QByteArrayView date1904 = x.attribute("date1904");
                // The 1904 date system moves the epoch that serialDateValue counts from.
                if (date1904 == "1" || date1904 == "true")
                    epoch_ = QDate(1904, 1, 1);
            } else if (x.nameIs("sheet")) {
                if (sheetIds.size() >= MaxSheets)
                    malformed(QStringLiteral("工作表太多"));
                // r:id, the relationship; the scanner leaves prefixes out ("sheetId" is another).
                sheetIds << QString::fromUtf8(x.attribute("id"));
                names << QString::fromUtf8(x.attribute("name"));
            }
        }
    }
    if (sheetIds.isEmpty())
        malformed(QStringLiteral("没有工作表"));
    // An activeTab outside the sheet list falls back to the first sheet. A sheet named in the
    // options, with letter case ignored, overrides it and must exist.
    int chosen = active >= 0 && active < sheetIds.size() ? active : 0;
    if (!options_.sheet.isEmpty()) {
        chosen = -1;
        for (int i = 0; i < names.size() && chosen < 0; ++i)
            if (names.at(i).compare(options_.sheet, Qt::CaseInsensitive) == 0)
                chosen = i;
        if (chosen < 0)
            throw Error(QStringLiteral("文件打开出错！  %1中没有工作表%2，它的工作表有：%3")
                            .arg(QFileInfo(path_).fileName(), options_.sheet, names.join(QStringLiteral("、"))));
    }
    const QByteArray id = sheetIds.at(chosen).toUtf8();

    const auto rels = part(QStringLiteral("xl/_rels/workbook.xml.rels"), true);
    XmlScanner& x = rels->xml();
    for (auto token = x.next(); token != T::EndDocument; token = x.next()) {
        if (token != T::StartElement || !x.nameIs("Relationship") || x.attribute("Id") != id)
            continue;
        const QString target = QString::fromUtf8(x.attribute("Target"));
        // Absolute targets lose the leading slash; relative ones are taken under xl/. Example:
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". If several relationships
        // carry the id, the last one wins.
        sheetPath = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    if (sheetPath.isEmpty())
        malformed(QStringLiteral("找不到活动工作表"));
}

void XlsxSource::readSharedStrings()
{
    const auto strings = part(QStringLiteral("xl/sharedStrings.xml"), false);
    if (!strings->exists())
        return; // a workbook of inline strings or numbers only
    using T = XmlScanner;
    XmlScanner& x = strings->xml();
    Text current;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    qint64 total = 0;
    // Text is kept only from t elements inside an si and outside rPh. The runs of a rich-text
    // string, several t elements in one si, are joined.
    bool inItem = false, inText = false, inPhonetic = false;
    for (auto token = x.next(); token != T::EndDocument; token = x.next()) {
        if (token == T::StartElement) {
            if (x.nameIs("si")) {
                inItem = true;
                current.clear();
            } else if (x.nameIs("rPh")) {
                inPhonetic = true; // reading aids, not the text
            } else if (x.nameIs("t")) {
                inText = inItem && !inPhonetic;
            }
        } else if (token == T::Text) {
            if (inText)
                strings->appendText(current, MaxCellChars, [&] { return QStringLiteral("共享文字%1").arg(sharedEnds_.size() + 1); });
        } else if (token == T::EndElement) {
            if (x.nameIs("si")) {
                // Example: a million empty strings cost 32,000,000 toward the 2^27 limit.
                total += current.length + 32; // a string costs its list entry too
                if (total > MaxSharedChars)
                    malformed(QStringLiteral("共享文字超过%1个字符").arg(MaxSharedChars));
                // Decoded in place: a string never has more UTF-16 units than UTF-8 bytes.
                const qsizetype at = sharedText_.size();
                // The Stateless decoder handles each string on its own. The buffer is grown by the
                // byte count, then cut back to where decoding ended. String i spans
                // sharedEnds_[i−1] (0 for the first) up to sharedEnds_[i].
                sharedText_.resize(at + qsizetype(current.bytes.size()));
                const QChar* end = decoder.appendToBuffer(sharedText_.data() + at, current.view());
                sharedText_.resize(end - sharedText_.constData());
                sharedEnds_.push_back(quint32(sharedText_.size()));
                inItem = false;
            } else if (x.nameIs("rPh")) {
                inPhonetic = false;
            } else if (x.nameIs("t")) {
                inText = false;
            }
        }
    }
}

void XlsxSource::readStyles()
{
    const auto styles = part(QStringLiteral("xl/styles.xml"), false);
    if (!styles->exists())
        return; // no styles: every number is a number
    using T = XmlScanner;
    XmlScanner& x = styles->xml();
    bool inCellXfs = false;
    for (auto token = x.next(); token != T::EndDocument; token = x.next()) {
        if (token == T::StartElement) {
            if (x.nameIs("numFmt")) {
                if (customFormats_.size() >= MaxStyles)
                    malformed(QStringLiteral("数字格式太多"));
                // Each xf's kind is resolved as it is read, so a custom format counts only if its
                // numFmt comes before the xf that uses it.
                customFormats_.insert(x.attribute("numFmtId").toInt(),
                                      formatCodeShows(QString::fromUtf8(x.attribute("formatCode"))));
            } else if (x.nameIs("cellXfs")) {
                inCellXfs = true;
            } else if (x.nameIs("xf") && inCellXfs) {
                if (styleShows_.size() >= MaxStyles)
                    malformed(QStringLiteral("单元格样式太多"));
                const int format = x.attribute("numFmtId").toInt();
                // styleShows_ is indexed by the xf's position inside cellXfs, which is what a
                // cell's s attribute refers to. xf elements outside cellXfs are ignored.
                styleShows_ << numberFormatShows(format, customFormats_.value(format, NumberShown::Number));
            }
        } else if (token == T::EndElement && x.nameIs("cellXfs")) {
            inCellXfs = false;
        }
    }
}

QVariant XlsxSource::cellValue(char type, int style, QByteArrayView raw, QByteArrayView inlineText) const
{
    // Inline text is checked first because its value lives in inlineText, not raw. For every other
    // type, an empty raw is a null cell.
    if (type == 'i')
        return inlineText.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(inlineText));
    if (raw.isEmpty())
        return {};
    if (type == 's') {
        qint64 i = -1;
        if (!wholeNumber(raw, i) || i < 0 || i >= qint64(sharedEnds_.size()))
            malformed(QStringLiteral("共享文字序号%1不存在").arg(QString::fromUtf8(raw)));
        // Example: with sharedEnds_ {3, 3, 8}, string 0 is [0, 3), string 1 is [3, 3) and reads as
        // null, and string 2 is [3, 8).
        const quint32 from = i == 0 ? 0 : sharedEnds_[size_t(i - 1)];
        const quint32 to = sharedEnds_[size_t(i)];
        return from == to ? QVariant() : QVariant(QString(sharedText_.constData() + from, qsizetype(to - from)));
    }
    if (type == 't')
        return QString::fromUtf8(raw);
    if (type == 'b')
        return raw == "1" || raw == "true";
    qint64 whole = 0;
    const bool isWhole = wholeNumber(raw, whole);
    bool ok = isWhole;
    // Only non-whole text goes through the general conversion. Text that is not a number, or is
    // infinite or NaN, stays as text.
    const double v = isWhole ? double(whole) : raw.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QString::fromUtf8(raw);
    // A style index outside the table reads as a plain number.
    const NumberShown shown = style >= 0 && style < styleShows_.size() ? styleShows_.at(style) : NumberShown::Number;
    if (shown != NumberShown::Number) {
        // When the serial number gives no valid date, the number itself is returned.
        const QVariant date = serialDateValue(v, shown, epoch_);
        if (date.isValid())
            return date;
    }
    if (isWhole)
        return qlonglong(whole);
    // A whole-valued double under 9e15 becomes an integer. Example: "1E3" gives 1000 as qlonglong,
    // while "2.5" stays a double.
    return (v == std::floor(v) && std::fabs(v) < 9.0e15) ? QVariant(qlonglong(v)) : QVariant(v);
}

bool XlsxSource::readSheetRow(qint64& number, QVariantList& cells)
{
    cells.clear();
    // Once the width is fixed, cells past the last column are dropped. While the header is being
    // sought, cells grows to each row's width.
    const bool fixed = !options_.headerRow || !columns_.isEmpty();
    if (fixed)
        cells.resize(columns_.size());
    using T = XmlScanner;
    XmlScanner& x = sheet_->xml();
    for (auto token = x.next(); token != T::EndDocument; token = x.next()) {
        if (token != T::StartElement || !x.nameIs("row"))
            continue;
        const QByteArrayView r = x.attribute("r");
        // A row without r follows the previous number. An r that does not parse reads as 0 and is
        // rejected.
        number = r.isEmpty() ? number + 1 : r.toLongLong();
        if (number <= 0 || number > MaxRows)
            malformed(QStringLiteral("行号%1不对").arg(QString::fromUtf8(r)));
        int next = 0; // a cell without a reference follows the one before
        int column = -1;
        char type = 'n';
        int style = 0;
        raw_.clear();
        inline_.clear();
        enum class In { Nothing, Value, Text } in = In::Nothing;
        bool phonetic = false; // in a reading aid of rich text, not part of it
        for (token = x.next(); token != T::EndDocument; token = x.next()) {
            if (token == T::StartElement) {
                if (x.nameIs("c")) {
                    const QByteArrayView ref = x.attribute("r");
                    // A cell without r takes the column after the previous cell in the row.
                    column = ref.isEmpty() ? next : workbookColumnIndex(ref);
                    if (column < 0)
                        malformed(QStringLiteral("单元格%1的位置不对").arg(QString::fromUtf8(ref)));
                    next = column + 1;
                    const QByteArrayView t = x.attribute("t");
                    type = t.isEmpty() || XmlScanner::same(t, "n") ? 'n'
                           : XmlScanner::same(t, "s")              ? 's'
                           : XmlScanner::same(t, "b")              ? 'b'
                           : XmlScanner::same(t, "inlineStr")      ? 'i'
                                                                   : 't'; // str, e, d: as written
                    const QByteArrayView s = x.attribute("s");
                    style = s.isEmpty() ? 0 : s.toInt();
                    raw_.clear();
                    inline_.clear();
                } else if (x.nameIs("v")) {
                    in = In::Value;
                } else if (x.nameIs("t")) {
                    in = phonetic ? In::Nothing : In::Text;
                } else if (x.nameIs("rPh")) {
                    phonetic = true;
                }
            } else if (token == T::Text) {
                const auto where = [&] { return QStringLiteral("第%1行的单元格").arg(number); };
                if (in == In::Value)
                    sheet_->appendText(raw_, MaxCellChars, where);
                else if (in == In::Text)
                    sheet_->appendText(inline_, MaxCellChars, where);
            } else if (token == T::EndElement) {
                if (x.nameIs("v") || x.nameIs("t")) {
                    in = In::Nothing;
                } else if (x.nameIs("rPh")) {
                    phonetic = false;
                } else if (x.nameIs("c") && column >= 0) {
                    // In the growing case, columns skipped between cells stay null.
                    if (!(fixed && column >= cells.size())) {
                        if (column >= cells.size())
                            cells.resize(column + 1);
                        cells[column] = cellValue(type, style, raw_.view(), inline_.view());
                    }
                    column = -1;
                } else if (x.nameIs("row")) {
                    return true;
                }
            }
        }
        // Reached only when the document ends inside a row.
        malformed(QStringLiteral("工作表不完整"));
    }
    // false only when no further row element exists.
    return false;
}

bool XlsxSource::next(QVariantList& row)
{
    if (!havePending_) {
        // Counting starts at the last emitted number, so a row without r continues from there.
        // number carries across skipped blank rows.
        qint64 number = emitted_;
        QVariantList cells;
        while (true) {
            if (!readSheetRow(number, cells))
                return false;
            bool any = false;
            for (const QVariant& v : cells)
                any = any || !v.isNull();
            if (any)
                break;
        }
        // The max keeps numbering moving forward: a row numbered at or below emitted_ is still
        // emitted next instead of going backwards.
        pendingNumber_ = std::max(number, emitted_ + 1);
        pending_ = std::move(cells);
        havePending_ = true;
    }
    // Example: with the header at row 1 (emitted_ = 1) and the next data at row 4, the first two
    // calls return empty rows for 2 and 3, and the third returns row 4.
    if (emitted_ + 1 < pendingNumber_) {
        row = QVariantList(columns_.size());
        ++emitted_;
        return true;
    }
    row = std::move(pending_);
    // The pending cells are padded or cut to the column count.
    row.resize(columns_.size());
    havePending_ = false;
    emitted_ = pendingNumber_;
    return true;
}

} // namespace kesto
