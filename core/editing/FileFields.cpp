/*
 * Reads files that are stored into records and writes stored bytes back out. pictureBytes filters
 * first by extension and then by whether Qt can decode the bytes. documentValues gathers a file's
 * name, extension, size and times, and its content when asked for, keeping only the document
 * fields a table has. saveBytes writes through QSaveFile.
 */
#include "core/editing/FileFields.h"

#include "core/Error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace kesto::FileFields {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能打开文件%1").arg(QFileInfo(path).fileName()));
    return f.readAll();
}

std::optional<QByteArray> pictureBytes(const QString& path)
{
    static const QStringList accepted{QStringLiteral("BMP"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
                                      QStringLiteral("JPGE"), QStringLiteral("PNG")};
    // The extension is checked before reading, so files with any other extension are never opened.
    if (!accepted.contains(QFileInfo(path).suffix().toUpper()))
        return std::nullopt;
    QByteArray bytes = fileBytes(path);
    // A file that only carries the extension would show as an empty picture.
    if (QImage::fromData(bytes).isNull())
        return std::nullopt;
    return bytes;
}

QVariantMap documentValues(const TableFields& fields, const QString& path)
{
    const QFileInfo info(path);
    QVariantMap all;
    all.insert(FileName, info.fileName());
    // No suffix gives a null value; otherwise "report.pdf" gives ".pdf". A size of 2048 bytes is
    // stored as "2048B".
    all.insert(Extension, info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    all.insert(FileSize, QString::number(info.size()) + QLatin1Char('B'));
    const QString format = QStringLiteral("yyyy/MM/dd hh:mm:ss");
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime(); // file systems without a birth time
    all.insert(Created, created.toLocalTime().toString(format));
    all.insert(Modified, info.lastModified().toLocalTime().toString(format));
    // The bytes are read only when the table has a content field, so only then can an unreadable
    // file raise Error.
    if (fields.indexOf(Content) >= 0)
        all.insert(Content, fileBytes(path));
    QVariantMap out;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (fields.indexOf(it.key()) >= 0)
            out.insert(it.key(), it.value());
    return out;
}

void saveBytes(const QByteArray& bytes, const QString& path)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves the old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("不能写入文件%1").arg(QFileInfo(path).fileName()));
}

} // namespace kesto::FileFields
