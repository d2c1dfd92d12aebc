/*
 * Reads a text file through TextChunks as rows with a fixed number of columns, split on blanks or
 * at fixed widths. nextLine() serves lines out of the current raw piece and fetches the next piece
 * only when the last one is used up. next() then splits the line, decodes each part and turns
 * empty parts into nulls.
 */
#include "core/importing/TextSource.h"

#include "core/Error.h"
#include "core/importing/TextSplit.h"

namespace kesto {

TextSource::TextSource(const QString& path, const TextLayout& layout, const QString& encoding)
    : chunks_(path, encoding), layout_(layout)
{
    // With fixed widths the column count is the number of widths, whatever was set.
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

bool TextSource::nextLine(QByteArrayView& line)
{
    while (true) {
        if (pos_ < buf_.size()) {
            const char* data = buf_.constData();
            qsizetype end = pos_;
            while (end < buf_.size() && data[end] != '\n' && data[end] != '\r')
                ++end;
            line = QByteArrayView(data + pos_, end - pos_);
            // CR LF is taken as one end, a lone CR or LF as one; a last line without an end leaves
            // pos_ past the buffer, so the next call loads a piece.
            if (end < buf_.size() && data[end] == '\r' && end + 1 < buf_.size() && data[end + 1] == '\n')
                ++end;
            pos_ = end + 1;
            return true;
        }
        if (atEnd_)
            return false;
        pos_ = 0;
        // Pieces end after a line end, so no line spans two of them.
        if (!chunks_.nextRaw(buf_)) {
            buf_.clear();
            atEnd_ = true;
            return false;
        }
    }
}

bool TextSource::next(QVariantList& row)
{
    QByteArrayView line;
    if (!nextLine(line))
        return false;
    QStringList pieces;
    if (layout_.split == TextLayout::Split::Blanks) {
        pieces = TextSplit::blanks(chunks_.text(line), layout_.columns);
    } else {
        // Fixed widths are cut on the raw bytes, by the encoding, before each part is decoded.
        for (const QByteArrayView piece : TextSplit::fixedWidthBytes(line, layout_.widths, chunks_.encoding()))
            pieces << TextSplit::trimmed(chunks_.text(piece));
    }
    row.resize(layout_.columns);
    for (int i = 0; i < layout_.columns; ++i) {
        const QString& p = i < pieces.size() ? pieces.at(i) : QString();
        // Missing and empty parts both become null.
        row[i] = p.isEmpty() ? QVariant() : QVariant(p);
    }
    return true;
}

} // namespace kesto
