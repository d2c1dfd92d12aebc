#include "core/exchange/TableFile.h"

#include "core/Error.h"
#include "core/exchange/PendingFile.h"

#include <QIODevice>
#include <charconv>
#include <cmath>

namespace kesto::exchange {

namespace {

void appendField(QByteArray& line, QByteArrayView text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    bool quote = false;
    for (const char* c = p; c != end && !quote; ++c)
        quote = *c == ',' || *c == '"' || *c == '\n' || *c == '\r';
    if (!quote) {
        line.append(text);
        return;
    }
    line += '"';
    for (const char* c = p; c != end; ++c) {
        if (*c == '"')
            line += '"';
        line += *c;
    }
    line += '"';
}

// A spreadsheet program runs text that starts like a formula (=, +, -, @, and the tab or
// carriage return some of them skip first); the usual leading apostrophe shows it as text.
bool looksLikeFormula(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    const char c = text.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

void appendText(QByteArray& line, QByteArrayView text, bool guard)
{
    if (guard && looksLikeFormula(text)) {
        QByteArray quoted("'");
        quoted.append(text);
        appendField(line, QByteArrayView(quoted));
        return;
    }
    appendField(line, text);
}

void appendInteger(QByteArray& line, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end - digits);
}

// A fraction in at most 15 significant digits, as a number cell shows it. Only when
// those digits give the value back: the rounding of a longer fraction is left to the
// general conversion, whose last digit may differ.
bool appendFraction(QByteArray& line, double value)
{
    if (!std::isfinite(value))
        return false;
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
    if (written.ec != std::errc())
        return false;
    double back = 0;
    if (std::from_chars(digits, written.ptr, back).ec != std::errc() || back != value)
        return false;
    line.append(digits, written.ptr - digits);
    return true;
}

// The stored cells whose text is known without a conversion: whole numbers, text, and
// dates and times already in the form they are shown in. False: the caller converts.
bool appendStored(QByteArray& line, const StoredCell& cell, CellKind kind, bool guard)
{
    if (cell.type == StoredCell::Type::Null || kind == CellKind::Empty)
        return true;
    if (cell.type == StoredCell::Type::Integer && (kind == CellKind::Number || kind == CellKind::Text)) {
        appendInteger(line, cell.integer);
        return true;
    }
    if (cell.type == StoredCell::Type::Real && kind == CellKind::Number) {
        if (std::trunc(cell.real) == cell.real && std::fabs(cell.real) < 1e15) {
            appendInteger(line, qint64(cell.real));
            return true;
        }
        return appendFraction(line, cell.real);
    }
    if (cell.type == StoredCell::Type::Blob && kind == CellKind::Text)
        return true;
    if (cell.type != StoredCell::Type::Text)
        return false;
    switch (kind) {
    case CellKind::Text:
    case CellKind::Number:
        if (!isWellFormedUtf8(cell.bytes))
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
        return true;
    }
    appendText(line, cell.bytes, guard && kind == CellKind::Text);
    return true;
}

constexpr qsizetype FlushSize = 64 * 1024;

// The pending file is named only on commit, so an unfinished export leaves no half file
// under the name.
class CsvWriter final : public TableFileWriter {
public:
    CsvWriter(const QString& path, const TableLayout& layout)
        : file_(path), out_(file_.device()), layout_(layout), guard_(!layout.exactCsv)
    {
        line_.reserve(FlushSize + 4096);
        line_.append("\xEF\xBB\xBF");
        QVariantList titles;
        for (const Column& c : layout_.columns)
            titles << c.title;
        writeLine(titles, false);
    }

    void addRow(const QVariantList& values) override { writeLine(values, true); }

    void addStoredRow(std::span<const StoredCell> cells) override
    {
        for (qsizetype i = 0; i < layout_.columns.size(); ++i) {
            if (i > 0)
                line_ += ',';
            if (std::size_t(i) >= cells.size())
                continue;
            const StoredCell& cell = cells[std::size_t(i)];
            const CellKind kind = layout_.columns.at(i).kind;
            if (!appendStored(line_, cell, kind, guard_))
                appendText(line_, cellText(storedValue(cell), kind).toUtf8(),
                           guard_ && kind == CellKind::Text && cell.type == StoredCell::Type::Text);
        }
        endLine();
    }

    void finish() override
    {
        flush();
        file_.commit();
    }

private:
    void writeLine(const QVariantList& values, bool typed)
    {
        for (qsizetype i = 0; i < layout_.columns.size(); ++i) {
            if (i > 0)
                line_ += ',';
            const QVariant v = i < values.size() ? values.at(i) : QVariant();
            const CellKind kind = typed ? layout_.columns.at(i).kind : CellKind::Text;
            // Numbers are no formulas, even in a text column.
            const bool text = v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray;
            appendText(line_, (typed ? cellText(v, kind) : v.toString()).toUtf8(), guard_ && kind == CellKind::Text && text);
        }
        endLine();
    }

    void endLine()
    {
        line_ += "\r\n";
        if (line_.size() >= FlushSize)
            flush();
    }

    void flush()
    {
        if (out_->write(line_) != line_.size())
            throw Error(QStringLiteral("不能写入文件 %1：%2").arg(file_.target(), out_->errorString()));
        line_.resize(0); // keeps the buffer: no allocation per block
    }

    PendingFile file_;
    QIODevice* out_;
    TableLayout layout_;
    bool guard_;
    QByteArray line_;
};

} // namespace

std::unique_ptr<TableFileWriter> openCsv(const QString& path, const TableLayout& layout)
{
    return std::make_unique<CsvWriter>(path, layout);
}

} // namespace kesto::exchange
