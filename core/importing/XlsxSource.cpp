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
// What one workbook may ask of memory, so a small file that unpacks to gigabytes is
// refused with a message: the text of one cell, the input one XML token may span, all
// shared strings together (characters, and 32 for each string's own entry), cell styles and
// sheets.
constexpr qsizetype MaxCellChars = 1 << 20;
constexpr qint64 MaxTokenBytes = 16 << 20;
constexpr qint64 MaxSharedChars = qint64(1) << 27;
constexpr int MaxStyles = 65536;
constexpr int MaxSheets = 4096;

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

// One part of the zip read as XML piece by piece: no part is ever held whole, and a token
// (a text, a tag) that would span more than MaxTokenBytes of input is refused, as is a
// damaged entry, never a reader waiting for data that will not come.
class XlsxSource::Part {
public:
    Part(QuaZip& zip, const QString& name, const std::function<void(const QString&)>& fail) : name_(name), fail_(fail)
    {
        if (!zip.setCurrentFile(name, QuaZip::csInsensitive))
            return;
        file_ = std::make_unique<QuaZipFile>(&zip);
        if (!file_->open(QIODevice::ReadOnly))
            fail_(QStringLiteral("%1不能解压").arg(name));
    }
    bool exists() const { return file_ != nullptr; }
    QXmlStreamReader& xml() { return xml_; }
    QXmlStreamReader::TokenType next()
    {
        while (true) {
            const auto token = xml_.readNext();
            if (token != QXmlStreamReader::Invalid) {
                pending_ = 0;
                return token;
            }
            if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                fail_(QStringLiteral("%1：%2").arg(name_, xml_.errorString()));
            if (done_)
                fail_(QStringLiteral("%1不完整").arg(name_));
            if (pending_ > MaxTokenBytes)
                fail_(QStringLiteral("%1中有超过%2 MB的文字").arg(name_).arg(MaxTokenBytes >> 20));
            const QByteArray more = file_->read(1 << 16);
            if (file_->getZipError() != 0 || (more.isEmpty() && !file_->atEnd()))
                fail_(QStringLiteral("%1不能解压").arg(name_));
            if (more.isEmpty()) {
                done_ = true;
                xml_.addData(QByteArray());
            } else {
                pending_ += more.size();
                xml_.addData(more);
            }
        }
    }
    // The text of the current token added to `out`, which may hold at most `cap`
    // characters; `what` names the place for the message.
    template <class What>
    void appendText(QString& out, qsizetype cap, What what)
    {
        const QStringView text = xml_.text();
        if (out.size() + text.size() > cap)
            fail_(QStringLiteral("%1的文字超过%2个字符").arg(what()).arg(cap));
        if (out.isEmpty())
            out = xml_.text().toString(); // shares the reader's string, no copy
        else
            out += text;
    }

private:
    QString name_;
    std::function<void(const QString&)> fail_;
    std::unique_ptr<QuaZipFile> file_;
    QXmlStreamReader xml_;
    qint64 pending_ = 0;
    bool done_ = false;
};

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
    sheet_ = std::make_unique<Part>(*zip_, sheetPath, [this](const QString& what) { malformed(what); });
    if (!sheet_->exists())
        malformed(QStringLiteral("没有工作表%1").arg(sheetPath));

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

std::unique_ptr<XlsxSource::Part> XlsxSource::part(const QString& name, bool required)
{
    auto p = std::make_unique<Part>(*zip_, name, [this](const QString& what) { malformed(what); });
    if (!p->exists() && required)
        malformed(QStringLiteral("没有%1").arg(name));
    return p;
}

void XlsxSource::readWorkbook(QString& sheetPath)
{
    using T = QXmlStreamReader;
    QStringList sheetIds, names;
    int active = 0;
    {
        const auto wb = part(QStringLiteral("xl/workbook.xml"), true);
        QXmlStreamReader& x = wb->xml();
        for (auto token = wb->next(); token != T::EndDocument; token = wb->next()) {
            if (token != T::StartElement)
                continue;
            if (x.name() == QLatin1String("workbookView"))
                active = attribute(x, QLatin1String("activeTab")).toInt();
            else if (x.name() == QLatin1String("workbookPr")
                     && (attribute(x, QLatin1String("date1904")) == QLatin1String("1")
                         || attribute(x, QLatin1String("date1904")) == QLatin1String("true")))
                epoch_ = QDate(1904, 1, 1);
            else if (x.name() == QLatin1String("sheet")) {
                if (sheetIds.size() >= MaxSheets)
                    malformed(QStringLiteral("工作表太多"));
                sheetIds << x.attributes()
                                .value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                                       QLatin1String("id"))
                                .toString();
                names << attribute(x, QLatin1String("name"));
            }
        }
    }
    if (sheetIds.isEmpty())
        malformed(QStringLiteral("没有工作表"));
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
    const QString id = sheetIds.at(chosen);

    const auto rels = part(QStringLiteral("xl/_rels/workbook.xml.rels"), true);
    for (auto token = rels->next(); token != T::EndDocument; token = rels->next()) {
        QXmlStreamReader& x = rels->xml();
        if (token != T::StartElement || x.name() != QLatin1String("Relationship"))
            continue;
        if (attribute(x, QLatin1String("Id")) != id)
            continue;
        const QString target = attribute(x, QLatin1String("Target"));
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
    using T = QXmlStreamReader;
    QXmlStreamReader& x = strings->xml();
    QString current;
    qint64 total = 0;
    bool inItem = false, inText = false, inPhonetic = false;
    for (auto token = strings->next(); token != T::EndDocument; token = strings->next()) {
        if (token == T::StartElement) {
            if (x.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (x.name() == QLatin1String("rPh")) {
                inPhonetic = true; // reading aids, not the text
            } else if (x.name() == QLatin1String("t")) {
                inText = inItem && !inPhonetic;
            }
        } else if (token == T::Characters) {
            if (inText)
                strings->appendText(current, MaxCellChars, [&] { return QStringLiteral("共享文字%1").arg(shared_.size() + 1); });
        } else if (token == T::EndElement) {
            if (x.name() == QLatin1String("si")) {
                total += current.size() + 32; // a string costs its list entry too
                if (total > MaxSharedChars)
                    malformed(QStringLiteral("共享文字超过%1个字符").arg(MaxSharedChars));
                shared_ << current;
                inItem = false;
            } else if (x.name() == QLatin1String("rPh")) {
                inPhonetic = false;
            } else if (x.name() == QLatin1String("t")) {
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
    using T = QXmlStreamReader;
    QXmlStreamReader& x = styles->xml();
    bool inCellXfs = false;
    for (auto token = styles->next(); token != T::EndDocument; token = styles->next()) {
        if (token == T::StartElement) {
            if (x.name() == QLatin1String("numFmt")) {
                if (dateFormats_.size() + timeOnlyFormats_.size() >= MaxStyles)
                    malformed(QStringLiteral("数字格式太多"));
                const int id = attribute(x, QLatin1String("numFmtId")).toInt();
                const FormatKind k = formatKind(attribute(x, QLatin1String("formatCode")));
                if (k.date)
                    dateFormats_.insert(id);
                if (k.timeOnly)
                    timeOnlyFormats_.insert(id);
            } else if (x.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (x.name() == QLatin1String("xf") && inCellXfs) {
                if (styleFormats_.size() >= MaxStyles)
                    malformed(QStringLiteral("单元格样式太多"));
                const int format = attribute(x, QLatin1String("numFmtId")).toInt();
                styleFormats_ << format;
                styleKinds_ << char(isBuiltInTimeOnly(format) || timeOnlyFormats_.contains(format) ? 't'
                                    : isBuiltInDate(format) || dateFormats_.contains(format)    ? 'd'
                                                                                                : 'n');
            }
        } else if (token == T::EndElement && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
}

QVariant XlsxSource::cellValue(char type, int style, QStringView raw, const QString& inlineText) const
{
    if (type == 'i')
        return inlineText.isEmpty() ? QVariant() : QVariant(inlineText);
    if (raw.isEmpty())
        return {};
    if (type == 's') {
        bool ok = false;
        const int i = raw.toInt(&ok);
        if (!ok || i < 0 || i >= shared_.size())
            malformed(QStringLiteral("共享文字序号%1不存在").arg(raw));
        return shared_.at(i).isEmpty() ? QVariant() : QVariant(shared_.at(i));
    }
    if (type == 't')
        return raw.toString();
    if (type == 'b')
        return raw == QLatin1String("1") || raw == QLatin1String("true");
    bool ok = false;
    const double v = raw.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return raw.toString();
    const char kind = style >= 0 && style < styleKinds_.size() ? styleKinds_.at(style) : 'n';
    if (kind == 'n' || v < 0 || v > 2958465) // past 9999-12-31: not a date after all
        return (v == std::floor(v) && std::fabs(v) < 9.0e15) ? QVariant(qlonglong(v)) : QVariant(v);
    const qint64 days = qint64(std::floor(v));
    const qint64 seconds = std::llround((v - double(days)) * 86400.0);
    const QTime time = QTime(0, 0).addSecs(seconds % 86400);
    const QDate day = epoch_.addDays(days + seconds / 86400);
    if (kind == 't')
        return time;
    if (seconds == 0 && v == std::floor(v))
        return day;
    return QDateTime(day, time);
}

bool XlsxSource::readSheetRow(qint64& number, QVariantList& cells)
{
    cells.clear();
    const bool fixed = !options_.headerRow || !columns_.isEmpty();
    if (fixed)
        cells.resize(columns_.size());
    using T = QXmlStreamReader;
    QXmlStreamReader& x = sheet_->xml();
    for (auto token = sheet_->next(); token != T::EndDocument; token = sheet_->next()) {
        if (token != T::StartElement || x.name() != QLatin1String("row"))
            continue;
        const QStringView r = x.attributes().value(QLatin1String("r"));
        number = r.isEmpty() ? number + 1 : r.toLongLong();
        if (number <= 0 || number > MaxRows)
            malformed(QStringLiteral("行号%1不对").arg(r));
        int next = 0; // a cell without a reference follows the one before
        int column = -1;
        char type = 'n';
        int style = 0;
        raw_.clear();
        inline_.clear();
        enum class In { Nothing, Value, Text } in = In::Nothing;
        for (token = sheet_->next(); token != T::EndDocument; token = sheet_->next()) {
            if (token == T::StartElement) {
                const auto name = x.name();
                if (name == QLatin1String("c")) {
                    const QXmlStreamAttributes a = x.attributes();
                    const QStringView ref = a.value(QLatin1String("r"));
                    column = ref.isEmpty() ? next : workbookColumnIndex(ref);
                    if (column < 0)
                        malformed(QStringLiteral("单元格%1的位置不对").arg(ref));
                    next = column + 1;
                    const QStringView t = a.value(QLatin1String("t"));
                    type = t.isEmpty() || t == QLatin1String("n") ? 'n'
                           : t == QLatin1String("s")              ? 's'
                           : t == QLatin1String("b")              ? 'b'
                           : t == QLatin1String("inlineStr")      ? 'i'
                                                                  : 't'; // str, e, d: as written
                    const QStringView s = a.value(QLatin1String("s"));
                    style = s.isEmpty() ? 0 : s.toInt();
                    raw_.clear();
                    inline_.clear();
                } else if (name == QLatin1String("v")) {
                    in = In::Value;
                } else if (name == QLatin1String("t")) {
                    in = In::Text;
                } else if (name == QLatin1String("rPh")) {
                    in = In::Nothing;
                }
            } else if (token == T::Characters) {
                const auto where = [&] { return QStringLiteral("第%1行的单元格").arg(number); };
                if (in == In::Value)
                    sheet_->appendText(raw_, MaxCellChars, where);
                else if (in == In::Text)
                    sheet_->appendText(inline_, MaxCellChars, where);
            } else if (token == T::EndElement) {
                const auto name = x.name();
                if (name == QLatin1String("v") || name == QLatin1String("t")) {
                    in = In::Nothing;
                } else if (name == QLatin1String("c") && column >= 0) {
                    if (!(fixed && column >= cells.size())) {
                        if (column >= cells.size())
                            cells.resize(column + 1);
                        cells[column] = cellValue(type, style, raw_, inline_);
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
