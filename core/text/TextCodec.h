#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kesto {

// Configuration and template files come from two worlds: old ones in the GB code
// page, new ones possibly edited as UTF-8. A file is read in the encoding its bytes
// allow and written back in that same encoding.
enum class TextEncoding { Utf8, Utf8Bom, Gb18030 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Gb18030;
};

// The encoding a file is read in:
// - UTF-8 when it starts with the UTF-8 byte-order mark (remembered);
// - UTF-8 when its bytes are valid UTF-8 and every non-ASCII character read so is one
//   that Chinese text uses: CJK ideographs, radicals, kana and CJK punctuation, general
//   punctuation and symbols (U+2000-U+2BFF), full-width and vertical forms (the Basic
//   Multilingual Plane only). A short GB text is often valid UTF-8 as well, but then
//   reads as Latin, Greek, Cyrillic or Arabic letters ("模", C4 A3, reads as "ģ") or as
//   a supplementary ideograph, so such a file stays GB (measured on random names of
//   GB2312 characters: one in 500,000 two-character names and one in 10,000
//   three-character names still read as UTF-8, against one in 60 and one in 400 when
//   every well-formed file was taken for UTF-8);
// - GB18030 otherwise, plain ASCII included (new files are GB18030).
// A UTF-8 file of Latin accented letters is therefore read as GB18030; its bytes still
// come back unchanged.
//
// Nothing is lost: a byte that does not decode becomes the code point U+DC00 + byte (a
// lone low surrogate, which no decoded text contains) and encodeText writes it back as
// that byte, so untouched bytes survive any rewrite. Raises kesto::Error when the
// GB18030 converter is not available, rather than reading a file as empty.
DecodedText decodeText(const QByteArray& bytes);
QByteArray encodeText(const QString& text, TextEncoding encoding);

QString fromGb18030(const QByteArray& bytes);
QByteArray toGb18030(const QString& text);

// Files from other programs (imports) come in many encodings, named as iconv names them.
// Only encodings that write ASCII as ASCII are read, so lines and separators can be
// found in the bytes.

// The canonical name of an encoding as the user gives it ("utf8" -> "UTF-8", "gbk" ->
// "GBK", "1252" -> "CP1252"), or empty when this machine cannot read it or it does not
// write ASCII as ASCII (UTF-16, UTF-32, EBCDIC).
QString encodingName(const QString& name);

// The encodings the import windows offer to choose from, by the names above.
QStringList importEncodings();

// The offset of the first byte that is not part of well-formed UTF-8, or -1. A sequence
// cut at the end counts as malformed.
qsizetype invalidUtf8At(QByteArrayView bytes);

// The encoding an import reads bytes in when the user names none: UTF-8 when they are
// well-formed UTF-8 (plain ASCII included), else GB18030 when they are well-formed
// GB18030, else empty (neither).
QString guessEncoding(QByteArrayView bytes);

// Bytes in one named encoding turned into UTF-8. A byte that does not convert stops the
// conversion with its offset in `bad`, unless `keep`: it is then written as the four
// characters "\xHH", so nothing is lost silently and the text shows where it was.
struct Utf8Conversion {
    QByteArray utf8;
    qsizetype bad = -1;
};

class ByteConverter {
public:
    // `encoding` as encodingName() gives it; raises Error for one this machine lacks.
    explicit ByteConverter(const QString& encoding);
    ~ByteConverter();
    ByteConverter(const ByteConverter&) = delete;
    ByteConverter& operator=(const ByteConverter&) = delete;

    QString encoding() const { return encoding_; }
    Utf8Conversion toUtf8(QByteArrayView bytes, bool keep);
    // The same as text; `bad` as above (may be null when `keep`).
    QString toText(QByteArrayView bytes, bool keep, qsizetype* bad = nullptr);

private:
    QString encoding_;
    void* cd_ = nullptr; // iconv_t, none for UTF-8
};

} // namespace kesto
