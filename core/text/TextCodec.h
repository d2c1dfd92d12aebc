#pragma once

#include <QByteArray>
#include <QString>

namespace kesto {

// Configuration and template files come from two worlds: old ones in the GB code
// page, new ones possibly edited as UTF-8. A file is read in the encoding its bytes
// allow and written back in that same encoding.
enum class TextEncoding { Utf8, Utf8Bom, Gb18030 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Gb18030;
};

// UTF-8 when the bytes are valid UTF-8 (a BOM is remembered), else GB18030.
DecodedText decodeText(const QByteArray& bytes);
QByteArray encodeText(const QString& text, TextEncoding encoding);

QString fromGb18030(const QByteArray& bytes);
QByteArray toGb18030(const QString& text);

} // namespace kesto
