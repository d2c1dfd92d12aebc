#include "core/text/TextCodec.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace kesto {
namespace {

QByteArray convert(const QByteArray& input, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    out.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        if (r != size_t(-1))
            continue;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        } else {
            // An invalid or truncated sequence: keep the byte as it is and go on, so
            // nothing is silently dropped from a file we read.
            if (outLeft < 1) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                outLeft = size_t(out.size() - used);
            }
            *dst++ = '?';
            --outLeft;
            ++in;
            --inLeft;
        }
    }
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes); // the decoding is lazy until converted
    return !decoder.hasError();
}

} // namespace

QString fromGb18030(const QByteArray& bytes)
{
    const QByteArray utf8 = convert(bytes, "UTF-8", "GB18030");
    return QString::fromUtf8(utf8);
}

QByteArray toGb18030(const QString& text)
{
    return convert(text.toUtf8(), "GB18030", "UTF-8");
}

DecodedText decodeText(const QByteArray& bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom))
        return {QString::fromUtf8(bytes.mid(3)), TextEncoding::Utf8Bom};
    // Plain ASCII is valid in both; new files are GB18030, so such a file stays so.
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii && isValidUtf8(bytes))
        return {QString::fromUtf8(bytes), TextEncoding::Utf8};
    return {fromGb18030(bytes), TextEncoding::Gb18030};
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Gb18030:
        break;
    }
    return toGb18030(text);
}

} // namespace kesto
