#include "core/importing/TextChunks.h"

#include "core/Error.h"

#include <QStringDecoder>

namespace kesto {

TextChunks::TextChunks(const QString& path, qint64 chunkBytes) : file_(path), chunkBytes_(chunkBytes)
{
    if (!file_.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("文件打开出错！  ") + file_.errorString());
}

QString TextChunks::decode(const QByteArray& bytes)
{
    if (!decided_) {
        encoding_ = decodeText(bytes).encoding;
        decided_ = true;
    }
    if (encoding_ == TextEncoding::Gb18030)
        return fromGb18030(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw Error(QStringLiteral("文件的前一部分是UTF-8编码，后面却有不是UTF-8的文字，不能导入"));
    if (first_ && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool TextChunks::next(QString& text)
{
    QByteArray bytes = std::move(carry_);
    carry_.clear();
    while (true) {
        const QByteArray more = file_.read(chunkBytes_);
        if (more.isEmpty() && file_.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("文件读取出错：") + file_.errorString());
        bytes += more;
        if (more.isEmpty())
            break; // the end: whatever is left is the last piece
        const qsizetype cut = bytes.lastIndexOf('\n');
        if (cut >= 0) {
            carry_ = bytes.mid(cut + 1);
            bytes.truncate(cut + 1);
            break;
        }
    }
    if (bytes.isEmpty())
        return false;
    text = decode(bytes);
    first_ = false;
    return true;
}

} // namespace kesto
