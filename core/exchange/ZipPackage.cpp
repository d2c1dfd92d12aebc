/*
 * Writes a zip archive onto the device of a PendingFile, one part at a time. The constructor opens
 * the archive for creation. startPart, write and closePart stream each part through a QuaZipFile.
 * commit closes the last part, then the archive, then the pending file. Every failure goes through
 * fail, which throws Error and adds the file's own reason when it has one. The XML helpers escape
 * text for part content, or test whether stored text needs escaping at all.
 */
#include "core/exchange/ZipPackage.h"

#include "core/Error.h"
#include "core/exchange/TableFile.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace kesto::exchange {

// zip_ is built from file_.device(), which works because file_ is declared before zip_ and so is
// constructed first.
ZipPackage::ZipPackage(const QString& path) : file_(path), zip_(std::make_unique<QuaZip>(file_.device()))
{
    // The package stays open on the temporary file until commit() names it.
    zip_->setAutoClose(false);
    if (!zip_->open(QuaZip::mdCreate))
        fail();
}

// Closes without committing and never throws. The part is closed before the archive because the
// part writes into it.
ZipPackage::~ZipPackage()
{
    if (part_ && part_->isOpen())
        part_->close();
    if (zip_->isOpen())
        zip_->close();
}

void ZipPackage::fail()
{
    // The zip library reports only that a write failed; the file says why (a full disk).
    const QString reason = file_.failure();
    if (!reason.isEmpty())
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(file_.target(), reason));
    throw Error(QStringLiteral("不能写入文件 %1").arg(file_.target()));
}

// The part is always closed again, so the next part starts with nothing open.
void ZipPackage::addPart(const QString& name, const QByteArray& content)
{
    startPart(name);
    write(content);
    closePart();
}

// The returned device belongs to part_. It stops being valid at the next startPart, closePart or
// commit.
QIODevice* ZipPackage::startPart(const QString& name)
{
    closePart();
    part_ = std::make_unique<QuaZipFile>(zip_.get());
    if (!part_->open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        fail();
    return part_.get();
}

void ZipPackage::write(const QByteArray& bytes)
{
    // Writing with no part open counts as a failed write, and so does a short write.
    if (!part_ || part_->write(bytes) != bytes.size())
        fail();
}

void ZipPackage::closePart()
{
    if (!part_)
        return;
    part_->close();
    // The error is read before reset destroys the part. reset runs before fail, so a throw leaves
    // no half-open part for the destructor.
    const bool ok = part_->getZipError() == 0;
    part_.reset();
    if (!ok)
        fail();
}

void ZipPackage::commit()
{
    // The last part must be finished before close writes the archive's directory. The pending file
    // is committed only after the archive closed without error.
    closePart();
    zip_->close();
    if (zip_->getZipError() != 0)
        fail();
    file_.commit();
}

QByteArray xmlText(const QString& text)
{
    QByteArray out = xmlSafe(text).toUtf8();
    // The '&' is replaced first so that the entities added for '<' and '>' are not escaped again.
    // For example, "a<b" becomes "a&lt;b", not "a&amp;lt;b".
    if (out.contains('&'))
        out.replace("&", "&amp;");
    if (out.contains('<'))
        out.replace("<", "&lt;");
    if (out.contains('>'))
        out.replace(">", "&gt;");
    return out;
}

bool isPlainXmlText(QByteArrayView text)
{
    if (!isWellFormedUtf8(text))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        // Tab, newline and carriage return are below 0x20 too, so text holding them also counts as
        // not plain.
        if (u < 0x20 || u == '&' || u == '<' || u == '>')
            return false;
        // In UTF-8, EF BF BE and EF BF BF are U+FFFE and U+FFFF. A continuation byte is at most
        // 0xBF, so a third byte of at least 0xBE matches exactly these two.
        if (u == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF && static_cast<unsigned char>(text[i + 2]) >= 0xBE)
            return false;
    }
    return true;
}

} // namespace kesto::exchange
