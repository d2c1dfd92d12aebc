#include "core/importing/TextChunks.h"

#include "core/Error.h"

#include <QStringDecoder>

namespace kesto {
namespace {

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

TextChunks::TextChunks(const QString& path, qint64 chunkBytes) : file_(path), chunkBytes_(chunkBytes)
{
    if (!file_.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("文件打开出错！  ") + file_.errorString());
}

void TextChunks::notUtf8()
{
    throw Error(QStringLiteral("文件的前一部分是UTF-8编码，后面却有不是UTF-8的文字，不能导入"));
}

bool TextChunks::readsAsUtf8(const QByteArray& bytes)
{
    if (!decided_) {
        if (isAscii(bytes))
            return true;
        encoding_ = decodeText(bytes).encoding;
        decided_ = true;
    }
    return encoding_ != TextEncoding::Gb18030;
}

bool TextChunks::next(QString& text)
{
    QByteArray bytes;
    if (!read(bytes))
        return false;
    if (!readsAsUtf8(bytes)) {
        text = fromGb18030(bytes);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            notUtf8();
        if (first_ && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    }
    first_ = false;
    return true;
}

bool TextChunks::nextUtf8(QByteArray& bytes)
{
    if (!read(bytes))
        return false;
    if (!readsAsUtf8(bytes)) {
        bytes = fromGb18030(bytes).toUtf8();
    } else {
        if (!QByteArrayView(bytes).isValidUtf8())
            notUtf8();
        if (first_ && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
    }
    first_ = false;
    return true;
}

bool TextChunks::read(QByteArray& bytes)
{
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
        const qsizetype cut = bytes.lastIndexOf('\n');
        if (cut >= 0) {
            carry_ = bytes.mid(cut + 1);
            bytes.truncate(cut + 1);
            break;
        }
    }
    return !bytes.isEmpty();
}

} // namespace kesto
