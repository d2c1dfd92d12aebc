#pragma once

#include "core/importing/ImportSource.h"
#include "core/importing/TextChunks.h"
#include "core/importing/Utf8Row.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace kesto {

// A comma-separated file whose first row names the columns (RFC 4180: fields in double
// quotes may hold commas, line breaks and doubled quotes). CR LF or LF ends a row; when
// the first line ends in a CR alone (old Mac files) a CR ends every row, otherwise a
// CR alone is text of its field. The encoding is the one named, else guessed
// (TextChunks). Blank lines are skipped; an empty field is an empty value (NULL), an
// empty quoted one empty text. The file is read as UTF-8 bytes (other encodings are
// converted piece by piece), so rows can be handed out as UTF-8 cells.
class CsvSource : public ImportSource {
public:
    // Reads the header row; raises Error when the file cannot be read or has none.
    explicit CsvSource(const QString& path, const QString& encoding = {}, qint64 chunkBytes = 1 << 20);
    // The same over decoded text from elsewhere (a program's output): `supply` gives the
    // next piece, false at the end.
    explicit CsvSource(std::function<bool(QString&)> supply);
    // Every record of `text`, the first included, as this reader reads them.
    static QList<QVariantList> records(const QString& text);
    QList<SourceColumn> columns() const override { return columns_; }
    bool next(QVariantList& row) override;
    bool offersUtf8Rows() const override { return true; }
    bool nextUtf8(Utf8Row& row) override;

private:
    // The fields of the next record; false at the end of the file.
    bool readRecord(Utf8Row& fields);
    CsvSource() = default;
    bool fill();
    void readHeader();
    // The byte at the read position, reading on when needed; -1 at the end.
    int peekByte();
    // After a CR: whether it ends the line (a following LF is taken with it).
    bool lineEndAfterCr();

    std::optional<TextChunks> chunks_;
    std::function<bool(QByteArray&)> supply_; // the next piece as UTF-8
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    qint64 line_ = 1; // the file line being read, for messages
    enum class LineEnds { Unknown, CrLf, Cr };
    LineEnds lineEnds_ = LineEnds::Unknown;
    QList<SourceColumn> columns_;
    Utf8Row record_;
};

} // namespace kesto
