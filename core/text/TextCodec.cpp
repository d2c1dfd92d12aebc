/*
 * Converts text between bytes and QString through iconv. When GB18030 and UTF-8 files are decoded,
 * each undecodable byte is kept as the code point KeptByteBase plus the byte. Encoding writes such
 * code points back as the raw byte, so an unreadable byte survives a load and a save. decodeText
 * picks the encoding (BOM, plain ASCII, UTF-8 that reads as Chinese text, else GB18030), and
 * encodeText writes it back. For imports, encodingName checks a given encoding name, and
 * ByteConverter turns bytes of that encoding into UTF-8, either marking bad bytes as backslash-x
 * hex text or reporting the offset of the first one.
 */
#include "core/text/TextCodec.h"

#include "core/Error.h"

#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace kesto {
namespace {

// A byte that does not decode is carried as this code point plus the byte.
constexpr char16_t KeptByteBase = 0xDC00;

const char* utf16Name()
{
    // Using the native byte order lets iconv's output be appended as QChar and lets QString's own
    // units be fed in, with no byte swapping.
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

// Converts all of `input` through `cd`; `invalid` is called at each unit that does not
// convert with the position of that unit and must step over it (or set `left` to 0).
template <class Output, class Invalid>
void runIconv(iconv_t cd, const char* input, size_t size, Output output, Invalid invalid)
{
    // Calling iconv with all null arguments resets the shift state, so each run on a reused
    // descriptor (as in toGb18030's several runs) starts fresh.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input);
    size_t inLeft = size;
    // The buffer is aligned for char16_t because fromGb18030 reads it as QChar.
    alignas(char16_t) char buffer[16384];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        // errno is taken at once, before the output callback can change it.
        const int err = errno;
        output(buffer, dst - buffer);
        // E2BIG only means the buffer filled; it has been flushed and the loop goes on. Any other
        // failure, including a sequence cut off at the end of input, goes to invalid.
        if (r == size_t(-1) && err != E2BIG)
            invalid(in, inLeft);
    }
}

class Converter {
public:
    // Opens the descriptor once. Copying is deleted, so iconv_close runs exactly once for each
    // open.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw Error(QStringLiteral("不能转换GB18030编码的文字：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    template <class Output, class Invalid>
    void run(const char* input, size_t size, Output output, Invalid invalid)
    {
        runIconv(cd_, input, size, output, invalid);
    }

private:
    iconv_t cd_;
};

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isKeptByte(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    // Only 0xDC80 … 0xDCFF are kept bytes, since bytes below 0x80 always decode. A low surrogate
    // after a high one is half of a real character: U+10080 is D800 DC80 and must not be split.
    return c >= KeptByteBase + 0x80 && c <= KeptByteBase + 0xFF
           && !(i > 0 && text[i - 1].isHighSurrogate());
}

// Calls `run` for each stretch of real text and `byte` for each kept byte, in order.
template <class Run, class Byte>
void splitKeptBytes(QStringView text, Run run, Byte byte)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isKeptByte(text, i))
            continue;
        if (i > start)
            run(text.mid(start, i - start));
        // Subtracting the base gives the byte back: 0xDCB0 becomes 0xB0.
        byte(char(text[i].unicode() - KeptByteBase));
        start = i + 1;
    }
    // This handles the text after the last kept byte, or all of the text when there is no kept
    // byte.
    if (start < text.size())
        run(text.mid(start));
}

// Length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when none starts there.
int utf8SequenceLength(const unsigned char* p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    // continues(i) checks both that byte i exists and that it has the form 10xxxxxx, so a sequence
    // cut short by the end of input gives 0.
    const auto continues = [&](int i) { return i < left && (p[i] & 0xC0) == 0x80; };
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (b >= 0xC2 && b <= 0xDF)
        return continues(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!continues(1) || !continues(2))
            return 0;
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] >= 0xA0)) // overlong, surrogate
            return 0;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!continues(1) || !continues(2) || !continues(3))
            return 0;
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] >= 0x90)) // overlong, past U+10FFFF
            return 0;
        return 4;
    }
    // Lone continuation bytes 0x80 … 0xBF and bytes 0xF5 … 0xFF start no sequence.
    return 0;
}

struct Utf8Reading {
    QString text;
    bool wellFormed = true;
};

Utf8Reading fromUtf8Keeping(const QByteArray& bytes, qsizetype from = 0)
{
    Utf8Reading r;
    r.text.reserve(bytes.size() - from);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype runStart = from;
    qsizetype i = from;
    while (i < n) {
        const int len = utf8SequenceLength(data + i, n - i);
        if (len > 0) {
            i += len;
            continue;
        }
        // Each well-formed run is decoded in one call, and each bad byte then goes in alone: bytes
        // 41 FF 42 give "A", U+DCFF, "B".
        r.text += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        r.text += QChar(char16_t(KeptByteBase + data[i]));
        r.wellFormed = false;
        runStart = ++i;
    }
    r.text += QString::fromUtf8(bytes.constData() + runStart, n - runStart);
    return r;
}

QByteArray toUtf8Keeping(const QString& text)
{
    QByteArray out;
    // Three bytes per UTF-16 unit covers the worst case.
    out.reserve(text.size() * 3);
    // Kept bytes go out raw, so text read by fromUtf8Keeping writes back the same bytes.
    splitKeptBytes(text, [&](QStringView run) { out += run.toUtf8(); }, [&](char b) { out += b; });
    return out;
}

bool isChineseTextCharacter(char32_t c)
{
    return (c >= 0x2000 && c <= 0x2BFF)     // general punctuation, symbols, arrows, shapes
           || (c >= 0x2E80 && c <= 0x9FFF)  // radicals, CJK punctuation, kana, ideographs
           || (c >= 0xF900 && c <= 0xFAFF)  // compatibility ideographs
           || (c >= 0xFE10 && c <= 0xFE6F)  // vertical, compatibility and small forms
           || (c >= 0xFF00 && c <= 0xFFEF); // full-width and half-width forms
    // Not the supplementary ideographs: two GB characters often read as one of them.
}

bool readsAsChineseText(QStringView text)
{
    // Text taken as UTF-8 must consist of ASCII and these blocks only; a single other character
    // sends the bytes to GB18030 instead.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80)
            continue;
        char32_t code = c.unicode();
        // A surrogate pair is judged as one code point. A lone surrogate stays as its own unit and
        // fails every range.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        if (!isChineseTextCharacter(code))
            return false;
    }
    return true;
}

} // namespace

QString fromGb18030(const QByteArray& bytes)
{
    // ASCII bytes read the same in GB18030, so no converter is opened.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    Converter converter(utf16Name(), "GB18030");
    QString out;
    out.reserve(bytes.size());
    converter.run(
        bytes.constData(), size_t(bytes.size()),
        [&](const char* units, qsizetype size) {
            // size is counted in bytes, two for each UTF-16 unit.
            out.append(reinterpret_cast<const QChar*>(units), size / qsizetype(sizeof(char16_t)));
        },
        [&](char*& in, size_t& left) {
            // One undecodable byte is kept and stepped over, and decoding resumes at the next
            // byte.
            out.append(QChar(char16_t(KeptByteBase + static_cast<unsigned char>(*in))));
            ++in;
            --left;
        });
    return out;
}

QByteArray toGb18030(const QString& text)
{
    // Text that is all ASCII encodes to the same bytes in GB18030.
    if (isAscii(text))
        return text.toLatin1();
    Converter converter("GB18030", utf16Name());
    QByteArray out;
    out.reserve(text.size() * 2);
    const auto appendRun = [&](QStringView run) {
        converter.run(
            reinterpret_cast<const char*>(run.utf16()), size_t(run.size()) * sizeof(char16_t),
            [&](const char* bytes, qsizetype size) { out.append(bytes, size); },
            [&](char*& in, size_t& left) {
                // A lone surrogate that is no kept byte: GB18030 has no spelling for it.
                out.append('?');
                // Steps over one UTF-16 unit, and never past the end of input.
                const size_t step = qMin(left, sizeof(char16_t));
                in += step;
                left -= step;
            });
    };
    // Only the runs between kept bytes go through iconv; each kept byte is written back as itself.
    splitKeptBytes(text, appendRun, [&](char b) { out += b; });
    return out;
}

DecodedText decodeText(const QByteArray& bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    // A BOM forces UTF-8 even when the bytes after it are malformed; those bytes become kept
    // bytes.
    if (bytes.startsWith(bom))
        return {fromUtf8Keeping(bytes, bom.size()).text, TextEncoding::Utf8Bom};
    // Pure ASCII is labelled GB18030, whose ASCII bytes are the same, so saving writes the file
    // unchanged.
    if (isAscii(bytes))
        return {QString::fromLatin1(bytes), TextEncoding::Gb18030};
    Utf8Reading utf8 = fromUtf8Keeping(bytes);
    if (utf8.wellFormed && readsAsChineseText(utf8.text))
        return {std::move(utf8.text), TextEncoding::Utf8};
    return {fromGb18030(bytes), TextEncoding::Gb18030};
}

QByteArray encodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return toUtf8Keeping(text);
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + toUtf8Keeping(text);
    case TextEncoding::Gb18030:
        break;
    }
    return toGb18030(text);
}

namespace {

bool isAsciiView(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

void appendKeptByte(QByteArray& out, unsigned char b)
{
    static const char hex[] = "0123456789ABCDEF";
    // A byte 0xB0 is written as the four characters backslash, x, B and 0.
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 0xF];
}

iconv_t openToUtf8(const QString& encoding)
{
    // iconv takes the name as a C string, and the conversion always ends in UTF-8.
    return iconv_open("UTF-8", encoding.toLatin1().constData());
}

} // namespace

QStringList importEncodings()
{
    return {QStringLiteral("UTF-8"),  QStringLiteral("GB18030"), QStringLiteral("BIG5"),   QStringLiteral("CP932"),
            QStringLiteral("CP949"),  QStringLiteral("CP874"),   QStringLiteral("CP1250"), QStringLiteral("CP1251"),
            QStringLiteral("CP1252"), QStringLiteral("CP1253"),  QStringLiteral("CP1254"), QStringLiteral("CP1255"),
            QStringLiteral("CP1256"), QStringLiteral("CP1257"),  QStringLiteral("CP437"),  QStringLiteral("CP850"),
            QStringLiteral("CP852"),  QStringLiteral("CP866")};
}

// Returns the offset of the first byte that starts no well-formed sequence, or -1 if there is
// none. Bytes 41 C3 28 give 1, since 28 cannot follow C3.
qsizetype invalidUtf8At(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = utf8SequenceLength(data + i, n - i);
        if (len == 0)
            return i;
        i += len;
    }
    return -1;
}

QString encodingName(const QString& name)
{
    QString n = name.trimmed().toUpper();
    if (n.isEmpty())
        return {};
    bool number = false;
    n.toInt(&number);
    // A bare number is read as a code page: "936" becomes "CP936", and "65001" becomes "CP65001"
    // and then UTF-8.
    if (number)
        n = QStringLiteral("CP") + n;
    if (n == QLatin1String("UTF8") || n == QLatin1String("CP65001"))
        n = QStringLiteral("UTF-8");
    // UTF-8 needs no iconv check, because ByteConverter validates it itself.
    if (n == QLatin1String("UTF-8"))
        return n;
    const iconv_t cd = openToUtf8(n);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // ASCII must come through as itself, or lines and separators cannot be found.
    static const char sample[] = "aZ09 ,;\"\t\r\n";
    QByteArray out;
    bool ok = true;
    // sizeof sample - 1 leaves out the terminating zero. Any unit that fails to convert stops the
    // run and rejects the name.
    runIconv(
        cd, sample, sizeof sample - 1, [&](const char* b, qsizetype size) { out.append(b, size); },
        [&](char*&, size_t& left) {
            ok = false;
            left = 0;
        });
    iconv_close(cd);
    // A name that iconv knows but that changes ASCII is refused, and an empty string is returned.
    return ok && out == QByteArray(sample) ? n : QString();
}

QString guessEncoding(QByteArrayView bytes)
{
    // Empty or all-ASCII input counts as UTF-8.
    if (invalidUtf8At(bytes) < 0)
        return QStringLiteral("UTF-8");
    ByteConverter gb(QStringLiteral("GB18030"));
    // GB18030 is taken only when every byte converts; otherwise the empty string means there is no
    // guess.
    return gb.toUtf8(bytes, false).bad < 0 ? QStringLiteral("GB18030") : QString();
}

ByteConverter::ByteConverter(const QString& encoding) : encoding_(encoding)
{
    // No descriptor is opened for UTF-8; the !cd_ branch of toUtf8 checks such input itself.
    if (encoding_ == QLatin1String("UTF-8"))
        return;
    const iconv_t cd = openToUtf8(encoding_);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw Error(QStringLiteral("本机不能转换%1编码的文字").arg(encoding_));
    cd_ = cd;
}

ByteConverter::~ByteConverter()
{
    // Only an opened descriptor is closed.
    if (cd_)
        iconv_close(static_cast<iconv_t>(cd_));
}

Utf8Conversion ByteConverter::toUtf8(QByteArrayView bytes, bool keep)
{
    Utf8Conversion r;
    // ASCII input is copied without conversion.
    if (isAsciiView(bytes)) {
        r.utf8 = bytes.toByteArray();
        return r;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!cd_) {
        qsizetype bad = invalidUtf8At(bytes);
        if (bad < 0) {
            r.utf8 = bytes.toByteArray();
            return r;
        }
        // Without keep, only the offset of the first bad byte is reported, and utf8 stays empty.
        if (!keep) {
            r.bad = bad;
            return r;
        }
        r.utf8.reserve(bytes.size() + 8);
        qsizetype i = 0;
        while (i < bytes.size()) {
            const int len = data[i] < 0x80 ? 1 : utf8SequenceLength(data + i, bytes.size() - i);
            if (len == 0) {
                // With keep, each bad byte becomes backslash-x text: bytes 41 FF give A followed
                // by backslash, x, F, F.
                appendKeptByte(r.utf8, data[i]);
                ++i;
            } else {
                r.utf8.append(bytes.data() + i, len);
                i += len;
            }
        }
        return r;
    }
    r.utf8.reserve(bytes.size() * 3 / 2);
    const char* start = bytes.data();
    runIconv(
        static_cast<iconv_t>(cd_), start, size_t(bytes.size()),
        [&](const char* b, qsizetype size) { r.utf8.append(b, size); },
        [&](char*& in, size_t& left) {
            if (!keep) {
                // bad is the offset from the start of input, and setting left to 0 ends runIconv's
                // loop.
                r.bad = in - start;
                left = 0;
                return;
            }
            appendKeptByte(r.utf8, static_cast<unsigned char>(*in));
            ++in;
            --left;
        });
    if (r.bad >= 0)
        r.utf8.clear();
    return r;
}

QString ByteConverter::toText(QByteArrayView bytes, bool keep, qsizetype* bad)
{
    // *bad is reset first, so the ASCII path also reports -1.
    if (bad)
        *bad = -1;
    if (isAsciiView(bytes))
        return QString::fromLatin1(bytes);
    const Utf8Conversion c = toUtf8(bytes, keep);
    if (bad)
        *bad = c.bad;
    // On failure this returns an empty string. With keep, the result holds backslash-x text for
    // bad bytes, not the kept-byte code points that decodeText uses.
    return c.bad >= 0 ? QString() : QString::fromUtf8(c.utf8);
}

} // namespace kesto
