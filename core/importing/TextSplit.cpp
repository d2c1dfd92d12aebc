#include "core/importing/TextSplit.h"

namespace kesto::TextSplit {
namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QString trimmed(QStringView text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from).unicode() <= ' ')
        ++from;
    while (to > from && text.at(to - 1).unicode() <= ' ')
        --to;
    return text.mid(from, to - from).toString();
}

QStringList blanks(QStringView line, int n)
{
    QStringList pieces;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (pieces.size() < n) {
        while (i < size && isBlank(line.at(i)))
            ++i;
        if (i >= size)
            break;
        const qsizetype start = i;
        while (i < size && !isBlank(line.at(i)))
            ++i;
        pieces << trimmed(line.mid(start, i - start));
    }
    return pieces;
}

QStringList fixedWidths(QStringView line, const QList<int>& widths)
{
    QStringList pieces;
    qsizetype at = 0;
    for (const int w : widths) {
        const qsizetype width = std::max(0, w);
        pieces << (at < line.size() ? trimmed(line.mid(at, std::min(width, line.size() - at))) : QString());
        at += width;
    }
    return pieces;
}

} // namespace kesto::TextSplit
