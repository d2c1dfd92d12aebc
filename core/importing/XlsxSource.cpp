#include "core/importing/XlsxSource.h"

#include "core/Error.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <functional>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace kesto {
namespace {

constexpr int MaxColumns = 16384;
constexpr qint64 MaxRows = 1048576;

bool isBuiltInDate(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isBuiltInTimeOnly(int id)
{
    return (id >= 18 && id <= 21) || (id >= 45 && id <= 47);
}

// What a custom number format shows, read from its code with quoted text, escapes and
// colour or locale brackets left out.
struct FormatKind {
    bool date = false;
    bool timeOnly = false;
};

FormatKind formatKind(const QString& code)
{
    QString tokens;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (bracket) {
            if (c == QLatin1Char(']'))
                bracket = false;
            else if (QStringLiteral("hHmMsS").contains(c))
                tokens += c.toLower(); // [h]:mm elapsed time
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char(';')) {
            break; // the format for positive numbers decides
        } else {
            tokens += c.toLower();
        }
    }
    if (tokens.contains(QLatin1String("general")))
        return {};
    const bool date = tokens.contains(QLatin1Char('y')) || tokens.contains(QLatin1Char('d'));
    const bool time = tokens.contains(QLatin1Char('h')) || tokens.contains(QLatin1Char('s'));
    if (date || time || tokens.contains(QLatin1Char('m')))
        return {true, time && !date};
    return {};
}

QString attribute(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.attributes().value(name).toString();
}

} // namespace

int workbookColumnIndex(const QStringView letters)
{
    int index = 0;
    qsizetype n = 0;
    for (const QChar c : letters) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        index = index * 26 + (c.unicode() - 'A' + 1);
        if (++n > 3 || index > MaxColumns)
            return -1;
    }
    return n == 0 ? -1 : index - 1;
}

XlsxSource::XlsxSource(const QString& path, const WorkbookOptions& options) : path_(path), options_(options)
{
    zip_ = std::make_unique<QuaZip>(path);
    if (!zip_->open(QuaZip::mdUnzip))
        throw Error(QStringLiteral("文件打开出错！  %1不是可读的Excel工作簿（.xlsx）").arg(QFileInfo(path).fileName()));
    QString sheetPath;
    readWorkbook(sheetPath);
    readSharedStrings();
    readStyles();
    if (!zip_->setCurrentFile(sheetPath, QuaZip::csInsensitive))
        malformed(QStringLiteral("没有工作表%1").arg(sheetPath));
    sheet_ = std::make_unique<QuaZipFile>(zip_.get());
    if (!sheet_->open(QIODevice::ReadOnly))
        malformed(QStringLiteral("工作表不能解压"));

    if (options_.headerRow) {
        qint64 number = 0;
        QVariantList cells;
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
        const int n = options_.columns > 0 ? std::min(options_.columns, MaxColumns) : 50;
        for (int i = 1; i <= n; ++i)
            columns_.append({QString::number(i), false});
    }
}

XlsxSource::~XlsxSource()
{
    sheet_.reset(); // before the zip it reads from
}

void XlsxSource::malformed(const QString& what) const
{
    throw Error(QStringLiteral("文件打开出错！  %1不是完好的Excel工作簿：%2").arg(QFileInfo(path_).fileName(), what));
}

namespace {

// The whole of one zip entry; empty when it is missing and `required` is false.
QByteArray entry(QuaZip& zip, const QString& name, bool required, const std::function<void(const QString&)>& fail)
{
    if (!zip.setCurrentFile(name, QuaZip::csInsensitive)) {
        if (required)
            fail(QStringLiteral("没有%1").arg(name));
        return {};
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1不能解压").arg(name));
    QByteArray bytes = file.readAll();
    if (file.getZipError() != 0)
        fail(QStringLiteral("%1不能解压").arg(name));
    return bytes;
}

} // namespace

void XlsxSource::readWorkbook(QString& sheetPath)
{
    const auto fail = [this](const QString& what) { malformed(what); };
    QXmlStreamReader wb(entry(*zip_, QStringLiteral("xl/workbook.xml"), true, fail));
    QStringList sheetIds;
    int active = 0;
    while (!wb.atEnd()) {
        if (wb.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (wb.name() == QLatin1String("workbookView"))
            active = attribute(wb, QLatin1String("activeTab")).toInt();
        else if (wb.name() == QLatin1String("workbookPr") && (attribute(wb, QLatin1String("date1904")) == QLatin1String("1")
                                                             || attribute(wb, QLatin1String("date1904")) == QLatin1String("true")))
            epoch_ = QDate(1904, 1, 1);
        else if (wb.name() == QLatin1String("sheet"))
            sheetIds << wb.attributes().value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                                              QLatin1String("id")).toString();
    }
    if (wb.hasError())
        malformed(wb.errorString());
    if (sheetIds.isEmpty())
        malformed(QStringLiteral("没有工作表"));
    const QString id = sheetIds.value(active >= 0 && active < sheetIds.size() ? active : 0);

    QXmlStreamReader rels(entry(*zip_, QStringLiteral("xl/_rels/workbook.xml.rels"), true, fail));
    while (!rels.atEnd()) {
        if (rels.readNext() != QXmlStreamReader::StartElement || rels.name() != QLatin1String("Relationship"))
            continue;
        if (attribute(rels, QLatin1String("Id")) != id)
            continue;
        const QString target = attribute(rels, QLatin1String("Target"));
        sheetPath = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    }
    if (rels.hasError())
        malformed(rels.errorString());
    if (sheetPath.isEmpty())
        malformed(QStringLiteral("找不到活动工作表"));
}

void XlsxSource::readSharedStrings()
{
    const auto fail = [this](const QString& what) { malformed(what); };
    const QByteArray bytes = entry(*zip_, QStringLiteral("xl/sharedStrings.xml"), false, fail);
    if (bytes.isEmpty())
        return; // a workbook of inline strings or numbers only
    QXmlStreamReader xml(bytes);
    QString current;
    bool inItem = false, inPhonetic = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (xml.name() == QLatin1String("rPh")) {
                inPhonetic = true; // reading aids, not the text
            } else if (xml.name() == QLatin1String("t") && inItem && !inPhonetic) {
                current += xml.readElementText();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("si")) {
                shared_ << current;
                inItem = false;
            } else if (xml.name() == QLatin1String("rPh")) {
                inPhonetic = false;
            }
        }
    }
    if (xml.hasError())
        malformed(xml.errorString());
}

void XlsxSource::readStyles()
{
    const auto fail = [this](const QString& what) { malformed(what); };
    const QByteArray bytes = entry(*zip_, QStringLiteral("xl/styles.xml"), false, fail);
    if (bytes.isEmpty())
        return; // no styles: every number is a number
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("numFmt")) {
                const int id = attribute(xml, QLatin1String("numFmtId")).toInt();
                const FormatKind k = formatKind(attribute(xml, QLatin1String("formatCode")));
                if (k.date)
                    dateFormats_.insert(id);
                if (k.timeOnly)
                    timeOnlyFormats_.insert(id);
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (xml.name() == QLatin1String("xf") && inCellXfs) {
                styleFormats_ << attribute(xml, QLatin1String("numFmtId")).toInt();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (xml.hasError())
        malformed(xml.errorString());
}

QVariant XlsxSource::cellValue(const QString& type, int style, const QString& raw, const QString& inlineText) const
{
    if (type == QLatin1String("inlineStr"))
        return inlineText.isEmpty() ? QVariant() : QVariant(inlineText);
    if (raw.isEmpty())
        return {};
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int i = raw.toInt(&ok);
        if (!ok || i < 0 || i >= shared_.size())
            malformed(QStringLiteral("共享文字序号%1不存在").arg(raw));
        return shared_.at(i).isEmpty() ? QVariant() : QVariant(shared_.at(i));
    }
    if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d"))
        return raw;
    if (type == QLatin1String("b"))
        return raw == QLatin1String("1") || raw == QLatin1String("true");
    bool ok = false;
    const double v = raw.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return raw;
    const int format = styleFormats_.value(style, 0);
    const bool date = isBuiltInDate(format) || dateFormats_.contains(format);
    if (!date || v < 0 || v > 2958465) // past 9999-12-31: not a date after all
        return (v == std::floor(v) && std::fabs(v) < 9.0e15) ? QVariant(qlonglong(v)) : QVariant(v);
    const qint64 days = qint64(std::floor(v));
    const qint64 seconds = std::llround((v - double(days)) * 86400.0);
    const QTime time = QTime(0, 0).addSecs(seconds % 86400);
    const QDate day = epoch_.addDays(days + seconds / 86400);
    if (isBuiltInTimeOnly(format) || timeOnlyFormats_.contains(format))
        return time;
    if (seconds == 0 && v == std::floor(v))
        return day;
    return QDateTime(day, time);
}

QXmlStreamReader::TokenType XlsxSource::nextToken()
{
    while (true) {
        const auto token = xml_.readNext();
        if (token != QXmlStreamReader::Invalid)
            return token;
        if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            malformed(xml_.errorString());
        // The reader wants more: the next piece of the zip entry, checked, so a damaged
        // entry is an error and never a reader waiting for data that will not come.
        if (sheetRead_)
            malformed(QStringLiteral("工作表不完整"));
        const QByteArray more = sheet_->read(1 << 16);
        if (sheet_->getZipError() != 0 || (more.isEmpty() && !sheet_->atEnd()))
            malformed(QStringLiteral("工作表不能解压"));
        if (more.isEmpty())
            sheetRead_ = true;
        else
            xml_.addData(more);
    }
}

bool XlsxSource::readSheetRow(qint64& number, QVariantList& cells)
{
    cells.clear();
    const bool fixed = !options_.headerRow || !columns_.isEmpty();
    if (fixed)
        cells.resize(columns_.size());
    using T = QXmlStreamReader;
    for (auto token = nextToken(); token != T::EndDocument; token = nextToken()) {
        if (token != T::StartElement || xml_.name() != QLatin1String("row"))
            continue;
        const QString r = attribute(xml_, QLatin1String("r"));
        number = r.isEmpty() ? number + 1 : r.toLongLong();
        if (number <= 0 || number > MaxRows)
            malformed(QStringLiteral("行号%1不对").arg(r));
        int next = 0; // a cell without a reference follows the one before
        int column = -1;
        QString type, raw, inlineText;
        int style = 0;
        enum class In { Nothing, Value, Text } in = In::Nothing;
        for (token = nextToken(); token != T::EndDocument; token = nextToken()) {
            if (token == T::StartElement) {
                const auto name = xml_.name();
                if (name == QLatin1String("c")) {
                    const QString ref = attribute(xml_, QLatin1String("r"));
                    column = ref.isEmpty() ? next : workbookColumnIndex(ref);
                    if (column < 0)
                        malformed(QStringLiteral("单元格%1的位置不对").arg(ref));
                    next = column + 1;
                    type = attribute(xml_, QLatin1String("t"));
                    style = attribute(xml_, QLatin1String("s")).toInt();
                    raw.clear();
                    inlineText.clear();
                } else if (name == QLatin1String("v")) {
                    in = In::Value;
                } else if (name == QLatin1String("t")) {
                    in = In::Text;
                } else if (name == QLatin1String("rPh")) {
                    in = In::Nothing;
                }
            } else if (token == T::Characters) {
                if (in == In::Value)
                    raw += xml_.text();
                else if (in == In::Text)
                    inlineText += xml_.text();
            } else if (token == T::EndElement) {
                const auto name = xml_.name();
                if (name == QLatin1String("v") || name == QLatin1String("t")) {
                    in = In::Nothing;
                } else if (name == QLatin1String("c") && column >= 0) {
                    if (!(fixed && column >= cells.size())) {
                        if (column >= cells.size())
                            cells.resize(column + 1);
                        cells[column] = cellValue(type, style, raw, inlineText);
                    }
                    column = -1;
                } else if (name == QLatin1String("row")) {
                    return true;
                }
            }
        }
        malformed(QStringLiteral("工作表不完整"));
    }
    return false;
}

bool XlsxSource::next(QVariantList& row)
{
    if (!havePending_) {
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
        pendingNumber_ = std::max(number, emitted_ + 1);
        pending_ = std::move(cells);
        havePending_ = true;
    }
    if (emitted_ + 1 < pendingNumber_) {
        row = QVariantList(columns_.size());
        ++emitted_;
        return true;
    }
    row = std::move(pending_);
    row.resize(columns_.size());
    havePending_ = false;
    emitted_ = pendingNumber_;
    return true;
}

} // namespace kesto
