/*
 * Reads CSV records as UTF-8 bytes from a supplier of pieces. The supplier is either a file read
 * in chunks through chunks_ or a function giving QString pieces that asUtf8() encodes. The
 * constructor takes the first record as the header; nextUtf8() holds each later record to the
 * header's width, and next() turns it into QVariants. readRecord() runs a state machine over the
 * buffer that fill() refills one piece at a time, so a record may span pieces, and it learns the
 * file's line ending from the first CR or LF it meets.
 */
#include "core/importing/CsvSource.h"

#include "core/Error.h"

namespace kesto {
namespace {

std::function<bool(QByteArray&)> asUtf8(std::function<bool(QString&)> supply)
{
    // Each piece is encoded on its own; the piece string lives in the lambda, so its storage is
    // reused between calls.
    return [supply = std::move(supply), piece = QString()](QByteArray& out) mutable {
        if (!supply(piece))
            return false;
        out = piece.toUtf8();
        return true;
    };
}

} // namespace

CsvSource::CsvSource(const QString& path, const QString& encoding, qint64 chunkBytes)
{
    chunks_.emplace(path, encoding, chunkBytes);
    // Captures this: the supplier reads through this object's chunks_.
    supply_ = [this](QByteArray& bytes) { return chunks_->nextUtf8(bytes); };
    readHeader();
}

CsvSource::CsvSource(std::function<bool(QString&)> supply) : supply_(asUtf8(std::move(supply)))
{
    readHeader();
}

void CsvSource::readHeader()
{
    if (!readRecord(record_))
        throw Error(QStringLiteral("文件中没有标题行，不能导入"));
    // Names are trimmed, and the header's width sets how many fields each later record keeps.
    for (qsizetype i = 0; i < record_.size(); ++i)
        columns_.append({QString::fromUtf8(record_.at(i)).trimmed(), false});
}

// Parses a whole text with a reader that reads no header: the supplier gives `text` once and then
// reports the end. An unquoted empty field becomes null; a quoted empty field becomes an empty
// string.
QList<QVariantList> CsvSource::records(const QString& text)
{
    CsvSource reader;
    bool given = false;
    reader.supply_ = asUtf8([&](QString& piece) {
        if (std::exchange(given, true))
            return false;
        piece = text;
        return true;
    });
    QList<QVariantList> out;
    Utf8Row record;
    while (reader.readRecord(record)) {
        QVariantList values;
        for (qsizetype i = 0; i < record.size(); ++i)
            values << (record.isNull(i) ? QVariant() : QVariant(QString::fromUtf8(record.at(i))));
        out << values;
    }
    return out;
}

// True while unread bytes remain, else the next piece is fetched; the first failed supply marks
// the end for good, so the supplier is never called again.
bool CsvSource::fill()
{
    if (pos_ < buf_.size())
        return true;
    if (atEnd_)
        return false;
    pos_ = 0;
    if (!supply_(buf_)) {
        buf_.clear();
        atEnd_ = true;
        return false;
    }
    return true;
}

int CsvSource::peekByte()
{
    if (pos_ >= buf_.size() && !fill())
        return -1;
    return static_cast<unsigned char>(buf_.at(pos_));
}

// Called after a CR has been consumed. The first CR settles the file's ending: CR LF when an LF
// follows, CR alone otherwise, the input's end included. Returns whether this CR ends the line and
// eats the LF after it; a lone CR in a CR LF file is text.
bool CsvSource::lineEndAfterCr()
{
    const int next = peekByte();
    if (lineEnds_ == LineEnds::Unknown)
        lineEnds_ = next == '\n' ? LineEnds::CrLf : LineEnds::Cr;
    if (next == '\n') {
        ++pos_;
        return true;
    }
    return lineEnds_ == LineEnds::Cr;
}

bool CsvSource::readRecord(Utf8Row& fields)
{
    fields.clear();
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    State state = State::FieldStart;
    bool quoted = false;  // the field began with a quote: empty text, not NULL
    bool written = false; // the field holds a character
    const auto endField = [&] {
        fields.endCell(!quoted && !written);
        quoted = written = false;
    };
    bool any = false; // the record has begun (a blank line has not)
    const qint64 firstLine = line_;

    // The special characters are ASCII, which no byte of a multi-byte UTF-8 character
    // equals, so the bytes can be scanned one by one.
    while (fill()) {
        while (pos_ < buf_.size()) {
            const char* data = buf_.constData();
            const qsizetype size = buf_.size();
            const char c = data[pos_];
            switch (state) {
            case State::FieldStart:
            case State::Unquoted: {
                // A quote opens a quoted field only at the field's very start; anywhere else it is
                // plain text.
                if (state == State::FieldStart && c == '"') {
                    state = State::Quoted;
                    quoted = true;
                    any = true;
                    ++pos_;
                    break;
                }
                // Take the run of plain characters at once.
                qsizetype end = pos_;
                // The run stops only at a comma or line end, so quotes inside it are kept.
                while (end < size) {
                    const char u = data[end];
                    if (u == ',' || u == '\n' || u == '\r')
                        break;
                    ++end;
                }
                if (end > pos_) {
                    fields.append(data + pos_, end - pos_);
                    written = any = true;
                    state = State::Unquoted;
                    pos_ = end;
                    break;
                }
                ++pos_;
                if (c == ',') {
                    endField();
                    any = true;
                    state = State::FieldStart;
                    break;
                }
                // An LF met before any CR settles the file as LF-ended, stored as CrLf, so later
                // lone CRs count as text.
                if (c == '\n' && lineEnds_ == LineEnds::Unknown)
                    lineEnds_ = LineEnds::CrLf;
                // A CR ends the line in a file whose lines end so; in a file of LF or
                // CR LF lines a CR alone is part of the text, as spreadsheets keep it.
                if (c == '\r' && !lineEndAfterCr()) {
                    fields.append(c);
                    written = any = true;
                    state = State::Unquoted;
                    break;
                }
                ++line_;
                // A line end closes a record that has begun; a blank line is skipped and gives no
                // empty record.
                if (any) {
                    endField();
                    return true;
                }
                state = State::FieldStart;
                break;
            }
            case State::Quoted: {
                qsizetype end = pos_;
                // Takes everything up to the next quote, line ends included, counting lines for
                // the error message: LF in LF or CR LF files, CR in CR files.
                while (end < size && data[end] != '"') {
                    if (data[end] == '\n' || (data[end] == '\r' && lineEnds_ == LineEnds::Cr))
                        ++line_;
                    ++end;
                }
                fields.append(data + pos_, end - pos_);
                pos_ = end;
                // When the piece ends before a quote, the state stays Quoted and the next piece
                // continues the field.
                if (pos_ < size) {
                    state = State::QuoteInQuoted;
                    ++pos_;
                }
                break;
            }
            case State::QuoteInQuoted:
                // A doubled quote is one quote in the text: "a""b" gives a"b.
                if (c == '"') {
                    fields.append(c);
                    state = State::Quoted;
                    ++pos_;
                } else {
                    // After the closing quote: the field ends here; stray text after it
                    // is kept as written.
                    state = State::Unquoted;
                    if (c != ',' && c != '\n' && c != '\r') {
                        fields.append(c);
                        written = true;
                        ++pos_;
                    }
                }
                break;
            }
        }
    }
    // The error names the line where the record began, not where the input ended.
    if (state == State::Quoted)
        throw Error(QStringLiteral("第%1行开始的引号直到文件结尾也没有结束，文件不完整").arg(firstLine));
    // Nothing read since the last record means the input has ended; otherwise the last record
    // simply lacked a final line end.
    if (!any)
        return false;
    endField();
    return true;
}

bool CsvSource::nextUtf8(Utf8Row& row)
{
    const qint64 line = line_;
    if (!readRecord(row))
        return false;
    const qsizetype n = columns_.size();
    // Fields beyond the header are allowed only when empty, as with a trailing comma; the row is
    // then cut or grown to the header's width.
    for (qsizetype i = n; i < row.size(); ++i) {
        if (!row.at(i).isEmpty())
            throw Error(QStringLiteral("第%1行有%2个值，多于标题行的%3列").arg(line).arg(row.size()).arg(n));
    }
    row.resize(n);
    return true;
}

bool CsvSource::next(QVariantList& row)
{
    // record_ is reused as the buffer, and null fields become invalid QVariants.
    if (!nextUtf8(record_))
        return false;
    row.resize(record_.size());
    for (qsizetype i = 0; i < record_.size(); ++i)
        row[i] = record_.isNull(i) ? QVariant() : QVariant(QString::fromUtf8(record_.at(i)));
    return true;
}

} // namespace kesto
