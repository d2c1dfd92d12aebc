/*
 * Reads a text file in large pieces that end on a line end, decides or checks its encoding piece
 * by piece, and tracks line numbers so a refusal names the file line. read() builds each piece,
 * carries the unfinished tail to the next call, and checks the first piece for UTF-16 and a UTF-8
 * mark. checked() then refuses NUL bytes, decides the encoding on the first piece that is not
 * ASCII, and converts. read() advances pieceLine_ and nextLine_ and refuse() relies on them, so
 * checked() must follow the read() of the same piece.
 */
#include "core/importing/TextChunks.h"

#include "core/Error.h"

#include <QFileInfo>
#include <cstring>

namespace kesto {
namespace {

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool startsUtf16(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    // Without a mark: ASCII text in UTF-16 has a NUL beside every character.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 200);
    if (n < 4)
        return false;
    qsizetype nuls = 0;
    for (qsizetype i = 0; i < n; ++i)
        nuls += bytes[i] == '\0';
    return nuls * 4 >= n;
}

const QString Utf16Refused = QStringLiteral(
    "这是UTF-16编码的文本文件，不能导入：请先把它另存为UTF-8或GB18030（ANSI）编码的文件");

} // namespace

qint64 countLineEnds(QByteArrayView bytes)
{
    qint64 n = 0;
    const char* p = bytes.data();
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (p[i] == '\n')
            ++n;
        else if (p[i] == '\r' && (i + 1 >= size || p[i + 1] != '\n'))
            ++n;
    }
    return n;
}

TextChunks::TextChunks(const QString& path, const QString& encoding, qint64 chunkBytes)
    : file_(path), chunkBytes_(std::max<qint64>(chunkBytes, 1))
{
    if (!encoding.isEmpty()) {
        encoding_ = encodingName(encoding);
        if (encoding_.isEmpty())
            throw Error(QStringLiteral("不能按%1编码读文件：本机没有这种编码，或它不是与ASCII相容的编码").arg(encoding));
        converter_ = std::make_unique<ByteConverter>(encoding_);
        named_ = true;
    }
    if (!file_.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("文件打开出错！  ") + file_.errorString());
}

TextChunks::~TextChunks() = default;

QString TextChunks::guess(const QString& path)
{
    TextChunks chunks(path);
    QByteArray piece;
    qint64 seen = 0;
    try {
        // Whole pieces are read until at least 1 MiB has been seen; an error from the constructor
        // above, such as a file that cannot be opened, is not caught.
        while (seen < (1 << 20) && chunks.nextRaw(piece))
            seen += piece.size();
    } catch (const Error&) {
        // undecided_ marks a refusal for bytes in neither encoding tried, which the empty answer
        // stands for.
        if (!chunks.undecided_)
            throw; // UTF-16, NUL bytes: no encoding helps
        return {};
    }
    return chunks.encoding_.isEmpty() ? QStringLiteral("UTF-8") : chunks.encoding_;
}

void TextChunks::refuse(const QByteArray& bytes, qsizetype at, const QString& why) const
{
    const qint64 line = pieceLine_ + countLineEnds(QByteArrayView(bytes).first(at));
    throw Error(QStringLiteral("文件第%1行%2，不能导入").arg(line).arg(why));
}

QByteArray TextChunks::checked(const QByteArray& bytes)
{
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        refuse(bytes, nul, QStringLiteral("有空字符（NUL）"));
    if (!converter_) {
        // An ASCII piece leaves converter_ unset, so the encoding is still open and a later piece
        // decides it.
        if (isAscii(bytes))
            return bytes;
        encoding_ = guessEncoding(bytes);
        if (encoding_.isEmpty()) {
            undecided_ = true;
            // Name the line where the likelier reading stops.
            ByteConverter gb(QStringLiteral("GB18030"));
            // The larger of the two failure offsets is used, the reading that got further.
            const qsizetype at = std::max(invalidUtf8At(bytes), gb.toUtf8(bytes, false).bad);
            refuse(bytes, at, QStringLiteral("的文字既不是UTF-8也不是GB18030编码；若知道文件的编码，请在导入时指定"));
        }
        converter_ = std::make_unique<ByteConverter>(encoding_);
    }
    // named_ tells the converter whether the user named the encoding; per the header, bytes that
    // do not convert are then kept as \xHH rather than refused.
    Utf8Conversion c = converter_->toUtf8(bytes, named_);
    if (c.bad >= 0) {
        undecided_ = true;
        refuse(bytes, c.bad,
               QStringLiteral("的文字不是%1编码（文件前面是%1编码）；若知道文件的编码，请在导入时指定").arg(encoding_));
    }
    return std::move(c.utf8);
}

bool TextChunks::nextRaw(QByteArray& bytes)
{
    if (!read(bytes))
        return false;
    // The UTF-8 result is discarded: the check only raises errors and fixes the encoding, and the
    // caller keeps the raw bytes.
    checked(bytes);
    return true;
}

QString TextChunks::text(QByteArrayView raw)
{
    if (!converter_)
        return QString::fromLatin1(raw); // nothing but ASCII so far
    return converter_->toText(raw, true);
}

bool TextChunks::next(QString& text)
{
    QByteArray bytes;
    if (!nextUtf8(bytes))
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

bool TextChunks::nextUtf8(QByteArray& bytes)
{
    if (!read(bytes))
        return false;
    bytes = checked(bytes);
    return true;
}

bool TextChunks::read(QByteArray& bytes)
{
    // The tail held back by the last call starts the new piece.
    bytes = std::move(carry_);
    carry_.clear();
    while (true) {
        const qsizetype had = bytes.size();
        bytes.resize(had + chunkBytes_);
        const qint64 got = file_.read(bytes.data() + had, chunkBytes_);
        if (got < 0)
            throw Error(QStringLiteral("文件读取出错：") + file_.errorString());
        bytes.resize(had + got);
        if (got == 0)
            break; // the end: whatever is left is the last piece
        // The last line end whose end is known: a CR as the last byte read may be the
        // first half of a CR LF.
        qsizetype cut = bytes.size() - 2;
        // For bytes a LF b CR the scan skips the final CR and stops at the LF, so a LF is returned
        // and b CR carried; with no line end at all the loop appends another chunk.
        while (cut >= 0 && bytes.at(cut) != '\n' && bytes.at(cut) != '\r')
            --cut;
        // An LF as the last byte is a finished end and closes the piece there.
        if (bytes.back() == '\n')
            cut = bytes.size() - 1;
        if (cut >= 0) {
            carry_ = bytes.mid(cut + 1);
            bytes.truncate(cut + 1);
            break;
        }
    }
    // Only the first piece can hold a byte-order mark or show UTF-16.
    if (first_) {
        first_ = false;
        if (startsUtf16(bytes))
            throw Error(Utf16Refused);
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            bytes.remove(0, 3);
            // A user-named encoding wins over the mark; the mark is removed either way.
            if (!converter_) {
                encoding_ = QStringLiteral("UTF-8");
                converter_ = std::make_unique<ByteConverter>(encoding_);
            }
        }
    }
    pieceLine_ = nextLine_;
    nextLine_ += countLineEnds(bytes);
    return !bytes.isEmpty();
}

} // namespace kesto
