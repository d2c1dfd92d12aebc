#pragma once

#include "core/exchange/PendingFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class QIODevice;
class QuaZip;
class QuaZipFile;

namespace kesto::exchange {

// An Office package (a zip of XML parts) written part by part under a temporary name;
// commit() makes it the file. The open part is written through in compressed form, so a
// large part never sits in memory. Failures raise kesto::Error.
class ZipPackage {
public:
    explicit ZipPackage(const QString& path);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // A whole small part.
    void addPart(const QString& name, const QByteArray& content);
    // Starts a part that write() (or a writer on the returned device) fills; the
    // previous streamed part is closed first.
    QIODevice* startPart(const QString& name);
    void write(const QByteArray& bytes);
    void commit();
    // Raises the error of a failed write, with its reason when the file knows it.
    [[noreturn]] void fail();

private:
    void closePart();

    PendingFile file_;
    std::unique_ptr<QuaZip> zip_;
    std::unique_ptr<QuaZipFile> part_;
};

// `text` escaped for XML character data, with the characters XML cannot hold removed.
QByteArray xmlText(const QString& text);
// Whether stored UTF-8 text goes into XML as it is: well-formed, nothing to escape or
// drop (no markup characters, no controls, no U+FFFE or U+FFFF).
bool isPlainXmlText(QByteArrayView text);

} // namespace kesto::exchange
