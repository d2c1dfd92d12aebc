#pragma once

#include "core/text/TextCodec.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace kesto {

// A text file read in pieces of whole lines. Pieces end after a line end (LF, CR LF, or
// a CR alone as old Mac files write it), which no multi-byte character of the encodings
// read here contains, so no character is ever cut.
//
// The encoding: the one the user names, in which a byte that does not convert is kept
// as "\xHH"; otherwise a UTF-8 byte-order mark, else the first piece that is not plain
// ASCII decides (guessEncoding: valid UTF-8 is UTF-8, else valid GB18030 is GB18030,
// else the file is refused naming the line), and every later piece must be in the same
// encoding. UTF-16 files and NUL bytes are refused with a message that says so.
class TextChunks {
public:
    // Raises Error when the file cannot be opened or `encoding` cannot be read here.
    explicit TextChunks(const QString& path, const QString& encoding = {}, qint64 chunkBytes = 1 << 20);
    ~TextChunks();
    // The next piece; false at the end of the file. Raises Error as described above.
    bool next(QString& text);
    // The same piece as UTF-8 bytes (a UTF-8 file's own bytes, checked).
    bool nextUtf8(QByteArray& bytes);
    // The same piece as the file holds it (without a byte-order mark), checked; parts of
    // it are turned into text by text().
    bool nextRaw(QByteArray& bytes);
    QString text(QByteArrayView raw);
    // The encoding in use: the named one, the one decided, or empty while all was ASCII.
    QString encoding() const { return encoding_; }
    // The file line the piece last given starts on (1-based).
    qint64 pieceLine() const { return pieceLine_; }

    // What an import would read the file in, judged on its first megabyte of whole
    // lines: "UTF-8", "GB18030", or empty when it is neither (or all ASCII: "UTF-8").
    // Raises Error for a file that cannot be opened or is UTF-16.
    static QString guess(const QString& path);

private:
    bool read(QByteArray& bytes);
    // Checks `bytes` (the next raw piece), deciding the encoding on the first piece that is
    // not ASCII; returns the piece as UTF-8.
    QByteArray checked(const QByteArray& bytes);
    [[noreturn]] void refuse(const QByteArray& bytes, qsizetype at, const QString& why) const;

    QFile file_;
    qint64 chunkBytes_;
    QByteArray carry_;
    QString encoding_;
    bool named_ = false;
    std::unique_ptr<ByteConverter> converter_;
    bool first_ = true;
    bool undecided_ = false; // refused for bytes that are in no encoding tried
    qint64 pieceLine_ = 1;
    qint64 nextLine_ = 1;
};

// The number of line ends (LF, CR LF, lone CR) in `bytes`.
qint64 countLineEnds(QByteArrayView bytes);

} // namespace kesto
