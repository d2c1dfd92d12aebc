#pragma once

#include "core/workspace/TableFields.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace kesto {

// Files that go into a record: pictures, blob fields and the document fields.
namespace FileFields {

// The document fields a table may hold; "文件名" carries the file button.
inline const QString FileName = QStringLiteral("文件名");
inline const QString Extension = QStringLiteral("扩展名");
inline const QString FileSize = QStringLiteral("文件大小");
inline const QString Created = QStringLiteral("创建日期");
inline const QString Modified = QStringLiteral("修改日期");
inline const QString Content = QStringLiteral("文档内容");

// The picture file's bytes when it is a BMP, JPEG or PNG picture the program can show
// (by its extension, upper or lower case: .bmp, .jpg, .jpeg, .jpge, .png); nullopt for
// any other file. Raises Error when the file cannot be read.
std::optional<QByteArray> pictureBytes(const QString& path);

// The whole file; raises Error when it cannot be read.
QByteArray fileBytes(const QString& path);

// The values "文件名" sets for a chosen file, only for the document fields the table
// has: name, extension with the dot, size + "B", creation and last-write times
// "yyyy/MM/dd hh:mm:ss" in local time, and the file's bytes. Raises Error when the
// file cannot be read.
QVariantMap documentValues(const TableFields& fields, const QString& path);

// Writes bytes to a file; raises Error when it cannot be written.
void saveBytes(const QByteArray& bytes, const QString& path);

} // namespace FileFields
} // namespace kesto
