/*
 * Opens a Paradox table with pxlib after checking its header and its chain of data blocks
 * separately. Records are then read in order by index, and each field's bytes become a QVariant
 * according to the field's type. The constructor records each field's type and width, and next
 * slices every record by those widths before value converts them. recordError catches pxlib's
 * messages into error_, which the constructor and next put into their Errors. Text and memos are
 * decoded as GB18030, and buffers pxlib hands out are freed through the document.
 */
#include "core/importing/ParadoxSource.h"

#include "core/Error.h"
#include "core/text/TextCodec.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QtEndian>
#include <algorithm>
// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

namespace kesto {
namespace {

constexpr long DayOne = 1721425; // the serial day number of 1 January of year 1

// pxlib reports through this; its own default prints to the terminal.
void recordError(pxdoc_t* doc, int type, const char* message, void* data)
{
    Q_UNUSED(doc);
    auto* error = static_cast<QString*>(data);
    // Only the first message that is not a warning is kept, so later messages do not overwrite it.
    if (type != PX_Warning && error->isEmpty())
        *error = QString::fromLocal8Bit(message);
}

QDate dayNumber(long days)
{
    // Zero, negative and too-large counts give an invalid date, which callers turn into null. The
    // rest are shifted by DayOne into the serial day number pxlib converts.
    if (days <= 0 || days > 3652059)
        return {};
    int y = 0, m = 0, d = 0;
    PX_SdnToGregorian(days + DayOne, &y, &m, &d);
    return QDate(y, m, d);
}

// The blob file beside a table: same name, extension .mb in any letter case.
QString blobFile(const QString& path)
{
    const QFileInfo info(path);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (const char* ext : {".mb", ".MB", ".Mb"})
        if (QFileInfo::exists(base + QLatin1String(ext)))
            return base + QLatin1String(ext);
    return {};
}

// What pxlib trusts without checking, checked first: the header's sizes against the
// file, and the chain of data blocks, which must end within the file's blocks (pxlib
// follows it and would loop forever round a damaged one). The reason, or empty.
QString headerFault(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    const QByteArray h = f.read(0x78);
    if (h.size() < 0x78)
        return QStringLiteral("文件头不完整");
    const auto* u = reinterpret_cast<const uchar*>(h.constData());
    const int recordSize = qFromLittleEndian<quint16>(u);
    const int headerSize = qFromLittleEndian<quint16>(u + 2);
    const int blockKb = u[5];
    const qint64 records = qFromLittleEndian<quint32>(u + 6);
    const int fileBlocks = qFromLittleEndian<quint16>(u + 0x0C);
    const int firstBlock = qFromLittleEndian<quint16>(u + 0x0E);
    const int fields = qFromLittleEndian<quint16>(u + 0x21);
    // Record size and field count must be positive, and the header must be at least 0x78 bytes and
    // hold two bytes per field.
    if (recordSize <= 0 || headerSize < 0x78 || fields <= 0 || fields * 2 > headerSize)
        return QStringLiteral("文件头不对");
    // An encrypted table cannot be read without its password. Version 4 and later keep
    // the mark in their second header, the first then holds FF00FF00.
    const quint32 mark = qFromLittleEndian<quint32>(u + 0x25);
    const bool laterVersion = u[0x39] >= 5;
    if ((mark != 0 && mark != 0xFF00FF00u) || (laterVersion && qFromLittleEndian<quint32>(u + 0x5C) != 0))
        return QStringLiteral("表已加密");
    if (blockKb != 1 && blockKb != 2 && blockKb != 3 && blockKb != 4 && blockKb != 8 && blockKb != 16 && blockKb != 32)
        return QStringLiteral("数据块大小不对");
    const qint64 blockSize = qint64(blockKb) * 1024;
    // The header and every block it counts must lie in the file. With 2 KB blocks, 10 of them and
    // a 2048-byte header, the file needs at least 22528 bytes.
    if (headerSize + fileBlocks * blockSize > f.size())
        return QStringLiteral("文件比文件头说的短");
    // Each block can hold at most blockSize / recordSize records, and one more per block is
    // allowed.
    if (records > qint64(fileBlocks) * (blockSize / recordSize + 1))
        return QStringLiteral("记录数不对");
    int block = firstBlock;
    // Blocks are numbered from 1, each begins with the number of the next, and 0 ends the chain. A
    // chain with more steps than the file has blocks must go round: 1 → 2 → 1 in a two-block file
    // fails at the third step.
    for (int steps = 0; block != 0; ++steps) {
        if (block > fileBlocks || steps >= fileBlocks)
            return QStringLiteral("数据块链不对");
        if (!f.seek(headerSize + (block - 1) * blockSize))
            return QStringLiteral("数据块不可读");
        const QByteArray b = f.read(2);
        if (b.size() < 2)
            return QStringLiteral("数据块不可读");
        block = qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()));
    }
    return {};
}

} // namespace

ParadoxSource::ParadoxSource(const QString& path) : path_(path)
{
    const QString name = QFileInfo(path).fileName();
    const auto refuse = [&](const QString& why) {
        throw Error(QStringLiteral("文件打开出错！  %1不是可读的Paradox表：%2").arg(name, why));
    };
    if (const QString fault = headerFault(path); !fault.isEmpty())
        refuse(fault);
    // error_ is the data pointer pxlib hands back to recordError, so its messages land there.
    doc_ = PX_new3(recordError, nullptr, nullptr, nullptr, &error_);
    if (!doc_)
        refuse(QStringLiteral("内存不足"));
    // A throwing constructor runs no destructor, so the catch frees doc_ itself.
    try {
        if (PX_open_file(doc_, QFile::encodeName(path).constData()) < 0)
            refuse(error_);
        // No recoding by pxlib: files name a DOS or Western code page while their text
        // is GB; the bytes are decoded here.
        const QString blobs = blobFile(path);
        if (!blobs.isEmpty())
            PX_set_blob_file(doc_, QFile::encodeName(blobs).constData());
        const int fields = PX_get_num_fields(doc_);
        records_ = PX_get_num_records(doc_);
        const int recordSize = PX_get_recordsize(doc_);
        if (fields <= 0 || records_ < 0 || recordSize <= 0)
            refuse(QStringLiteral("文件头不对"));
        int sum = 0;
        for (int i = 0; i < fields; ++i) {
            const pxfield_t* f = PX_get_field(doc_, i);
            if (!f)
                refuse(QStringLiteral("字段%1不可读").arg(i + 1));
            const char t = f->px_ftype;
            const bool binary = t == pxfBLOb || t == pxfGraphic || t == pxfOLE || t == pxfBytes;
            columns_.append({decode(QByteArray(f->px_fname)).trimmed(), binary});
            types_ << t;
            lengths_ << f->px_flen;
            sum += f->px_flen;
        }
        // The widths are summed so that next, which walks the record field by field, stays inside
        // record_.
        if (sum > recordSize)
            refuse(QStringLiteral("字段的宽度之和超过记录长度"));
        record_.resize(recordSize);
    } catch (...) {
        PX_delete(doc_);
        throw;
    }
}

ParadoxSource::~ParadoxSource()
{
    if (doc_) {
        PX_close(doc_);
        PX_delete(doc_);
    }
}

QString ParadoxSource::decode(const QByteArray& bytes) const
{
    return fromGb18030(bytes);
}

QVariant ParadoxSource::value(int field, char* data)
{
    const int len = lengths_.at(field);
    // Paradox leaves an empty field all zero bytes (a stored zero has its sign bit set).
    if (std::all_of(data, data + len, [](char c) { return c == 0; }))
        return {};
    // take copies pxlib's buffer, up to its NUL when no size is given, then frees it with the
    // document's own free function.
    const auto take = [this](char* text, int size = -1) {
        QVariant v;
        if (text) {
            const QByteArray bytes = size < 0 ? QByteArray(text) : QByteArray(text, size);
            v = bytes;
            doc_->free(doc_, text);
        }
        return v;
    };
    switch (types_.at(field)) {
    case pxfAlpha:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: {
        char* text = nullptr;
        int got = 0;
        if (types_.at(field) == pxfAlpha) {
            got = PX_get_data_alpha(doc_, data, len, &text);
        } else {
            int mod = 0, size = 0;
            got = PX_get_data_blob(doc_, data, len, &mod, &size, &text);
            // A memo's text comes with its size and is decoded from those bytes; an empty memo is
            // null.
            if (got > 0 && text) {
                const QByteArray bytes = take(text, size).toByteArray();
                return bytes.isEmpty() ? QVariant() : QVariant(decode(bytes));
            }
        }
        if (got <= 0 || !text)
            return {};
        const QString s = decode(take(text).toByteArray());
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case pxfBLOb:
    case pxfGraphic:
    case pxfOLE: {
        char* bytes = nullptr;
        int mod = 0, size = 0;
        const int got = types_.at(field) == pxfGraphic ? PX_get_data_graphic(doc_, data, len, &mod, &size, &bytes)
                                                       : PX_get_data_blob(doc_, data, len, &mod, &size, &bytes);
        // A missing or empty blob is null rather than empty bytes.
        if (got <= 0 || !bytes || size <= 0)
            return {};
        return take(bytes, size);
    }
    case pxfBytes: {
        char* bytes = nullptr;
        if (PX_get_data_bytes(doc_, data, len, &bytes) <= 0 || !bytes)
            return {};
        return take(bytes, len);
    }
    case pxfShort: {
        short v = 0;
        return PX_get_data_short(doc_, data, len, &v) > 0 ? QVariant(qlonglong(v)) : QVariant();
    }
    case pxfLong:
    case pxfAutoInc: {
        long v = 0;
        return PX_get_data_long(doc_, data, len, &v) > 0 ? QVariant(qlonglong(v)) : QVariant();
    }
    case pxfDate: {
        long v = 0;
        if (PX_get_data_long(doc_, data, len, &v) <= 0)
            return {};
        const QDate d = dayNumber(v);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case pxfTime: {
        long v = 0;
        // The value is milliseconds since midnight, and anything outside one day is null.
        if (PX_get_data_long(doc_, data, len, &v) <= 0 || v < 0 || v >= 86400000)
            return {};
        return QTime(0, 0).addMSecs(int(v));
    }
    case pxfCurrency:
    case pxfNumber: {
        double v = 0;
        return PX_get_data_double(doc_, data, len, &v) > 0 ? QVariant(v) : QVariant();
    }
    case pxfTimestamp: {
        double v = 0;
        if (PX_get_data_double(doc_, data, len, &v) <= 0)
            return {};
        // The value counts milliseconds: 864003600000.0 splits into day 10 and 3600000 ms, which
        // is dayNumber(10) at 01:00.
        const qint64 ms = qint64(v);
        const QDate d = dayNumber(long(ms / 86400000));
        if (!d.isValid())
            return {};
        return QDateTime(d, QTime(0, 0).addMSecs(int(ms % 86400000)));
    }
    case pxfLogical: {
        char v = 0;
        return PX_get_data_byte(doc_, data, len, &v) > 0 ? QVariant(v != 0) : QVariant();
    }
    case pxfBCD: {
        char* text = nullptr;
        // pxlib gives the decimal as text, which is parsed here; text that does not parse is null.
        if (PX_get_data_bcd(doc_, reinterpret_cast<unsigned char*>(data), lengths_.at(field), &text) <= 0 || !text)
            return {};
        bool ok = false;
        const double v = take(text).toByteArray().toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    default:
        return {};
    }
}

bool ParadoxSource::next(QVariantList& row)
{
    if (next_ >= records_)
        return false;
    // Cleared so that the message in a failure belongs to this record.
    error_.clear();
    if (!PX_get_record(doc_, next_, record_.data()))
        throw Error(QStringLiteral("文件打开出错！  %1的第%2条记录不可读%3")
                        .arg(QFileInfo(path_).fileName())
                        .arg(next_ + 1)
                        .arg(error_.isEmpty() ? QString() : QStringLiteral("：") + error_));
    ++next_;
    row.clear();
    // Fields lie back to back in field order, so each starts where the previous width ends.
    char* at = record_.data();
    for (int i = 0; i < types_.size(); ++i) {
        row << value(i, at);
        at += lengths_.at(i);
    }
    return true;
}

} // namespace kesto
