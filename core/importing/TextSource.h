#pragma once

#include "core/importing/ImportSource.h"
#include "core/importing/TextChunks.h"

#include <QList>
#include <QStringList>

namespace kesto {

// How the lines of a text file are cut into columns.
struct TextLayout {
    enum class Split { Blanks, FixedWidths };
    Split split = Split::Blanks;
    int columns = 1;     // blanks: the number of pieces taken from each line
    QList<int> widths;   // fixed widths: one per column
};

// A text file, one row per line (LF, CR LF or a CR alone ends a line; an empty line
// gives an empty row, so rows keep the file's line numbers); the columns are numbered
// "1".."n". The encoding is the one named, else guessed (TextChunks). Fixed widths count
// the line's bytes in that encoding (TextSplit::fixedWidthBytes).
class TextSource : public ImportSource {
public:
    TextSource(const QString& path, const TextLayout& layout, const QString& encoding = {});
    QList<SourceColumn> columns() const override;
    bool next(QVariantList& row) override;

private:
    bool nextLine(QByteArrayView& line);

    TextChunks chunks_;
    TextLayout layout_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
};

} // namespace kesto
