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

// A text file in UTF-8 or GB18030, one row per line (an empty line gives an empty row,
// so rows keep the file's line numbers); the columns are numbered "1".."n".
class TextSource : public ImportSource {
public:
    TextSource(const QString& path, const TextLayout& layout);
    QList<SourceColumn> columns() const override;
    bool next(QVariantList& row) override;

private:
    bool nextLine(QString& line);

    TextChunks chunks_;
    TextLayout layout_;
    QString buf_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
};

} // namespace kesto
