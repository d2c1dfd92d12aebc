#include "core/importing/TextSource.h"

#include "core/Error.h"
#include "core/importing/TextSplit.h"

namespace kesto {

TextSource::TextSource(const QString& path, const TextLayout& layout) : chunks_(path), layout_(layout)
{
    if (layout_.split == TextLayout::Split::FixedWidths)
        layout_.columns = int(layout_.widths.size());
    if (layout_.columns <= 0)
        throw Error(QStringLiteral("没有设置字段总数！  "));
}

QList<SourceColumn> TextSource::columns() const
{
    QList<SourceColumn> out;
    for (int i = 1; i <= layout_.columns; ++i)
        out.append({QString::number(i), false});
    return out;
}

bool TextSource::nextLine(QString& line)
{
    while (true) {
        if (pos_ < buf_.size()) {
            qsizetype end = buf_.indexOf(QLatin1Char('\n'), pos_);
            if (end < 0)
                end = buf_.size();
            line = buf_.mid(pos_, end - pos_);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            pos_ = end + 1;
            return true;
        }
        if (atEnd_)
            return false;
        buf_.clear();
        pos_ = 0;
        if (!chunks_.next(buf_)) {
            atEnd_ = true;
            return false;
        }
    }
}

bool TextSource::next(QVariantList& row)
{
    QString line;
    if (!nextLine(line))
        return false;
    const QStringList pieces = layout_.split == TextLayout::Split::Blanks ? TextSplit::blanks(line, layout_.columns)
                                                                          : TextSplit::fixedWidths(line, layout_.widths);
    row.resize(layout_.columns);
    for (int i = 0; i < layout_.columns; ++i) {
        const QString& p = i < pieces.size() ? pieces.at(i) : QString();
        row[i] = p.isEmpty() ? QVariant() : QVariant(p);
    }
    return true;
}

} // namespace kesto
