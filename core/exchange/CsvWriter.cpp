#include "core/exchange/TableFile.h"

#include "core/Error.h"

#include <QSaveFile>

namespace kesto::exchange {

namespace {

void appendField(QByteArray& line, const QString& text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote) {
        line += text.toUtf8();
        return;
    }
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    line += '"';
    line += doubled.toUtf8();
    line += '"';
}

// QSaveFile writes beside the target and renames on commit, so an unfinished export
// leaves no half file under the name.
class CsvWriter final : public TableFileWriter {
public:
    CsvWriter(const QString& path, const TableLayout& layout) : file_(path), layout_(layout)
    {
        if (!file_.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("不能创建文件 %1：%2").arg(path, file_.errorString()));
        line_ = QByteArray("\xEF\xBB\xBF");
        QVariantList titles;
        for (const Column& c : layout_.columns)
            titles << c.title;
        writeLine(titles, false);
    }

    void addRow(const QVariantList& values) override { writeLine(values, true); }

    void finish() override
    {
        flush();
        if (!file_.commit())
            throw Error(QStringLiteral("不能写入文件 %1：%2").arg(file_.fileName(), file_.errorString()));
    }

private:
    void writeLine(const QVariantList& values, bool typed)
    {
        for (qsizetype i = 0; i < layout_.columns.size(); ++i) {
            if (i > 0)
                line_ += ',';
            const QVariant v = i < values.size() ? values.at(i) : QVariant();
            appendField(line_, typed ? cellText(v, layout_.columns.at(i).kind) : v.toString());
        }
        line_ += "\r\n";
        if (line_.size() >= 64 * 1024)
            flush();
    }

    void flush()
    {
        if (file_.write(line_) != line_.size())
            throw Error(QStringLiteral("不能写入文件 %1：%2").arg(file_.fileName(), file_.errorString()));
        line_.clear();
    }

    QSaveFile file_;
    TableLayout layout_;
    QByteArray line_;
};

} // namespace

std::unique_ptr<TableFileWriter> openCsv(const QString& path, const TableLayout& layout)
{
    return std::make_unique<CsvWriter>(path, layout);
}

} // namespace kesto::exchange
