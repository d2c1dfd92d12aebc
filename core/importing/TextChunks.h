#pragma once

#include "core/text/TextCodec.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kesto {

// A text file read in pieces of whole lines, decoded as UTF-8 or GB18030: the first
// piece that is not plain ASCII decides, by the rules of decodeText (ASCII reads alike
// in both, so a long ASCII start decides nothing). Pieces end after a line feed, which
// no multi-byte character of either encoding contains, so no character is ever cut.
class TextChunks {
public:
    // Raises Error when the file cannot be opened.
    explicit TextChunks(const QString& path, qint64 chunkBytes = 1 << 20);
    // The next piece; false at the end of the file. Raises Error when a later piece of a
    // file read as UTF-8 is not UTF-8.
    bool next(QString& text);
    // The same piece as UTF-8 bytes: a UTF-8 file's own bytes (checked, without the
    // byte-order mark), so only a GB file is decoded.
    bool nextUtf8(QByteArray& bytes);
    TextEncoding encoding() const { return encoding_; }
    bool decided() const { return decided_; }

private:
    // The next piece as the file holds it; false at the end.
    bool read(QByteArray& bytes);
    // Decides the encoding on the first piece that is not ASCII; true when `bytes` is
    // read as UTF-8 (ASCII included).
    bool readsAsUtf8(const QByteArray& bytes);
    [[noreturn]] static void notUtf8();

    QFile file_;
    qint64 chunkBytes_;
    QByteArray carry_;
    TextEncoding encoding_ = TextEncoding::Gb18030;
    bool decided_ = false;
    bool first_ = true;
};

} // namespace kesto
