/*
 * Reads dBase and FoxPro tables record by record. The constructor reads the header, picks a layout
 * level from the version byte, parses the field descriptors, opens any memo file, chooses the
 * encoding and decodes the field names, then seeks to the first record. next reads one
 * fixed-length record into record_ and decodes each visible field with value. value uses flag for
 * the null bits and memo for block data, both reading shared state: record_ and the memo file's
 * position. Problems raise Error through malformed or text.
 */
#include "core/importing/DbfSource.h"

#include "core/Error.h"
#include "core/importing/DbfCodePage.h"
#include "core/text/TextCodec.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace kesto {
namespace {

// dBase II's header always has this length. It is also how much is read up front: enough for dBase
// II's descriptors and for the 32-byte header of the later formats.
constexpr int Dbase2HeaderLength = 521;
// Caps the records sampled when guessing UTF-8. With 100-byte records, 4 MiB / 100 gives 41943
// records.
constexpr qint64 GuessBytes = 4 << 20;

// The memo file beside a table: same name, extension .dbt or .fpt in any letter case.
QString memoFile(const QString& path, bool fox)
{
    const QFileInfo info(path);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString ext = fox ? QStringLiteral(".fpt") : QStringLiteral(".dbt");
    // Tries ".fpt", ".FPT" and ".Fpt" (or the .dbt equivalents) and returns the first that exists.
    for (const QString& e : {ext, ext.toUpper(), ext.left(2).toUpper() + ext.mid(2)}) {
        const QString p = base + e;
        if (QFileInfo::exists(p))
            return p;
    }
    return {};
}

// dBase II and FoxBASE both write version byte 2; dBase II's fixed header holds up to 32
// descriptors of 16 bytes from offset 8, whose widths add up to the record length.
bool isDbase2(const QByteArray& head, qint64 fileSize)
{
    if (head.size() < Dbase2HeaderLength || fileSize < Dbase2HeaderLength)
        return false;
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    const int recordLength = qFromLittleEndian<quint16>(h + 6);
    // Starts at 1 for the deletion-flag byte in front of every record. Fields 10 and 5 wide
    // therefore need a record length of 16.
    int sum = 1;
    int k = 0;
    for (; k < 32; ++k) {
        const uchar* d = h + 8 + 16 * k;
        if (d[0] == 0x0D)
            break;
        // Each descriptor needs a nonzero first name byte and a type byte (offset 11) of C, N or
        // L. 0x0D ends the list.
        if (d[0] == 0 || QByteArray("CNL").indexOf(char(d[11])) < 0)
            return false;
        sum += d[12];
    }
    // At least one field is required. Any other layout is taken as FoxBASE and read as dBase III.
    return k > 0 && sum == recordLength;
}

// A type code as a message can show it: the letter, or its number when it is none.
QString typeCode(char type)
{
    const auto u = static_cast<unsigned char>(type);
    // Printable ASCII only. Space, control bytes and bytes from 0x7F up are shown as hex, e.g.
    // "0x1f".
    if (u > 0x20 && u < 0x7F)
        return QString(QLatin1Char(type));
    return QStringLiteral("0x%1").arg(u, 2, 16, QLatin1Char('0'));
}

// dBase 7 keeps numbers so that their bytes sort as the numbers do: big-endian, the sign
// bit of a whole number flipped, every bit of a negative double flipped.
qint32 sortableInt32(const uchar* p)
{
    // Stored bytes 80 00 00 05 give 5. Bytes 7F FF FF FF give 0xFFFFFFFF, which is -1.
    return qint32(qFromBigEndian<quint32>(p) ^ 0x80000000u);
}

double sortableDouble(const uchar* p)
{
    quint64 bits = qFromBigEndian<quint64>(p);
    // A set sign bit marks a stored non-negative value, so only that bit is cleared. Otherwise
    // every bit is inverted. For example, 1.0 is stored as 0xBFF0… and becomes 0x3FF0…, while -1.0
    // is stored as 0x400F…F and becomes 0xBFF0….
    bits = (bits & (quint64(1) << 63)) ? bits ^ (quint64(1) << 63) : ~bits;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QByteArray trimmedRight(QByteArrayView raw)
{
    qsizetype n = raw.size();
    // Only trailing spaces and NULs go; leading blanks stay.
    while (n > 0 && (raw[n - 1] == ' ' || raw[n - 1] == '\0'))
        --n;
    return raw.first(n).toByteArray();
}

} // namespace

DbfSource::DbfSource(const QString& path, const QString& encoding) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("文件打开出错！  ") + file_.errorString());
    const QByteArray head = file_.read(Dbase2HeaderLength);
    // Files shorter than 521 bytes are still accepted when the 32-byte header is complete.
    if (head.size() < 32)
        malformed(QStringLiteral("文件头不完整"));
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    const quint8 version = h[0];
    switch (version) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63:
    case 0x83: case 0x8B: case 0x8C: case 0x8E: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
        break;
    default:
        malformed(QStringLiteral("不认识的文件类型（%1）").arg(version, 2, 16, QLatin1Char('0')));
    }
    Level level = Level::Dbase3;
    // Version byte 2 counts as dBase II only when the descriptor layout checks out; otherwise the
    // file is read with dBase III's layout.
    if (version == 0x02 && isDbase2(head, file_.size()))
        level = Level::Dbase2;
    else if (version == 0x04 || version == 0x8C)
        level = Level::Dbase7;
    dbase7_ = level == Level::Dbase7;
    visualFox_ = version == 0x30 || version == 0x31 || version == 0x32;
    // Memo format is chosen by version: .fpt blocks for FoxPro versions, dBase IV blocks for the
    // 0x8B/0xCB/0x8E/0x8C family, and plain dBase III memos for 0x83.
    foxMemo_ = visualFox_ || version == 0xF5 || version == 0xE5 || version == 0xFB;
    dbase4Memo_ = version == 0x8B || version == 0xCB || version == 0x8E || version == 0x8C;
    const bool hasMemo = version == 0x83 || dbase4Memo_ || foxMemo_;
    int headerLength = 0;
    int descriptorsFrom = 32;
    if (level == Level::Dbase2) {
        // dBase II keeps a 16-bit record count at offset 1 and the record length at 6. Its header
        // length is fixed.
        records_ = qFromLittleEndian<quint16>(h + 1);
        recordLength_ = qFromLittleEndian<quint16>(h + 6);
        headerLength = Dbase2HeaderLength;
        descriptorsFrom = 8;
    } else {
        records_ = qFromLittleEndian<quint32>(h + 4);
        headerLength = qFromLittleEndian<quint16>(h + 8);
        recordLength_ = qFromLittleEndian<quint16>(h + 10);
        driverId_ = h[29];
        if (level == Level::Dbase7)
            descriptorsFrom = 68;
    }
    // The header must leave at least the terminator byte after the descriptor start, and a record
    // needs at least the deletion flag.
    if (headerLength < descriptorsFrom + 1 || recordLength_ < 1)
        malformed(QStringLiteral("文件头的长度不对"));
    if (file_.size() < headerLength)
        malformed(QStringLiteral("文件比文件头说的短"));
    // For example, a 10000-byte file with a 300-byte header and 97-byte records holds 100 records.
    // A header claiming 101 is refused here, before any reading.
    const qint64 holds = (file_.size() - headerLength) / recordLength_;
    if (records_ > holds)
        malformed(QStringLiteral("文件不完整：文件头说有%1条记录，文件只容得下%2条").arg(records_).arg(holds));

    file_.seek(descriptorsFrom);
    // Only the bytes between the descriptor start and the header's end are parsed.
    readDescriptors(file_.read(headerLength - descriptorsFrom), level);
    if (fields_.isEmpty())
        throw Error(QStringLiteral("文件打开出错！  %1中没有字段，没有可导入的内容").arg(QFileInfo(path_).fileName()));
    // Offsets grow in descriptor order, so the last field's end is the furthest any field reaches.
    if (fields_.last().offset + fields_.last().length > recordLength_)
        malformed(QStringLiteral("字段的宽度之和超过记录长度"));

    bool needsMemo = false;
    // B counts as a memo only outside Visual FoxPro, where B is an 8-byte double.
    for (const Field& f : fields_)
        needsMemo = needsMemo || f.type == 'M' || f.type == 'G' || f.type == 'P' || (f.type == 'B' && !visualFox_);
    // The memo file is looked for when the version or a field calls for one. Its absence is an
    // error only when a field needs it.
    if (hasMemo || needsMemo) {
        const QString memoPath = memoFile(path, foxMemo_);
        if (!memoPath.isEmpty()) {
            memo_ = std::make_unique<QFile>(memoPath);
            if (!memo_->open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("文件打开出错！  ") + memo_->errorString());
            const QByteArray mh = memo_->read(512);
            // FoxPro keeps the block size big-endian at offset 6, dBase IV little-endian at 20. A
            // missing or zero size falls back to 64 for FoxPro and 512 otherwise.
            if (foxMemo_ && mh.size() >= 8)
                memoBlock_ = qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(mh.constData()) + 6);
            else if (dbase4Memo_ && mh.size() >= 22)
                memoBlock_ = qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(mh.constData()) + 20);
            if (memoBlock_ <= 0)
                memoBlock_ = foxMemo_ ? 64 : 512;
        } else if (needsMemo) {
            malformed(QStringLiteral("缺少备注文件（%1）").arg(foxMemo_ ? QStringLiteral(".fpt") : QStringLiteral(".dbt")));
        }
    }

    // The converter must exist before the names go through text(). Guessing may move the file
    // position, hence the seek afterwards.
    chooseEncoding(encoding, headerLength);
    for (int i = 0; i < fields_.size(); ++i)
        fields_[i].name = text(rawNames_.at(i), nullptr).trimmed();
    if (!file_.seek(headerLength))
        malformed(QStringLiteral("找不到第一条记录"));
}

DbfSource::~DbfSource() = default;

void DbfSource::readDescriptors(const QByteArray& descriptors, Level level)
{
    // Descriptors are 16, 48 or 32 bytes wide; dBase 7 keeps name and type at different places.
    const int size = level == Level::Dbase2 ? 16 : level == Level::Dbase7 ? 48 : 32;
    const int typeAt = level == Level::Dbase7 ? 32 : 11;
    const int nameLength = level == Level::Dbase7 ? 32 : 11;
    QList<uchar> flags;
    int offset = 1;
    // Stops at the '\r' terminator or where a whole descriptor no longer fits.
    for (qsizetype at = 0; at + size <= descriptors.size() && descriptors.at(at) != '\r'; at += size) {
        // dBase II allows at most 32 descriptors.
        if (level == Level::Dbase2 && fields_.size() == 32)
            break;
        const char* d = descriptors.constData() + at;
        const auto* u = reinterpret_cast<const uchar*>(d);
        Field f;
        // The name runs to its first NUL, at most nameLength bytes. It is decoded only after the
        // encoding is chosen.
        rawNames_ << QByteArray(d, qstrnlen(d, nameLength));
        // Upper-casing lets lower-case type codes match the list below.
        f.type = char(QChar::toUpper(uint(u[typeAt])));
        if (level == Level::Dbase2) {
            f.length = u[12];
            f.decimals = u[15];
        } else if (level == Level::Dbase7) {
            f.length = u[33];
            f.decimals = u[34];
        } else {
            f.length = u[16];
            f.decimals = u[17];
        }
        if (f.type == 'C' && level == Level::Dbase3 && !visualFox_)
            f.length += f.decimals << 8; // Clipper's long text fields
        f.offset = offset;
        // Type '0' is the hidden null-flag column. Its offset is kept for flag().
        f.hidden = f.type == '0';
        if (f.hidden)
            nullFlags_ = offset;
        // Offsets start at 1, after the deletion flag, and fields lie back to back in descriptor
        // order.
        offset += f.length;
        if (QByteArray("CNFDLMIBYTGPV0Q@+O").indexOf(f.type) < 0)
            malformed(QStringLiteral("第%1个字段的类型%2不认识").arg(fields_.size() + 1).arg(typeCode(f.type)));
        // Only the 32-byte descriptors carry flags (byte 18). Bit 0x02 is later read as "may be
        // NULL".
        flags << (level == Level::Dbase3 ? u[18] : 0);
        fields_ << f;
    }
    if (!visualFox_ || nullFlags_ < 0)
        return;
    // Visual FoxPro's null-flag column: a bit for each V and Q field (the value is shorter
    // than the field, its length in the field's last byte), then one for each field that
    // may be NULL, in field order.
    int bit = 0;
    // Bits count over visible fields only. For example, a nullable V followed by a nullable N
    // gives the V varBit 0 and nullBit 1, and the N nullBit 2.
    for (int i = 0; i < fields_.size(); ++i) {
        Field& f = fields_[i];
        if (f.hidden)
            continue;
        if (f.type == 'V' || f.type == 'Q')
            f.varBit = bit++;
        if (flags.at(i) & 0x02)
            f.nullBit = bit++;
    }
}

void DbfSource::chooseEncoding(const QString& named, int headerLength)
{
    QString encoding;
    if (!named.isEmpty()) {
        encoding = encodingName(named);
        if (encoding.isEmpty())
            throw Error(QStringLiteral("不能按%1编码读文件：本机没有这种编码，或它不是与ASCII相容的编码").arg(named));
        // A named encoding sets keepBytes_, which is passed to toText for every conversion.
        keepBytes_ = true;
    }
    if (encoding.isEmpty())
        encoding = DbfCodePage::fromCpgFile(path_);
    if (encoding.isEmpty())
        encoding = DbfCodePage::forDriverId(driverId_);
    if (encoding.isEmpty()) {
        // No code page named: GIS programs write UTF-8, older ones GBK.
        bool utf8 = true;
        // Every raw name, and every C field of the sampled records after trimming, must be valid
        // UTF-8. A single invalid byte chooses GB18030.
        for (const QByteArray& name : std::as_const(rawNames_))
            utf8 = utf8 && invalidUtf8At(name) < 0;
        file_.seek(headerLength);
        // At least one record (if there are any) and at most records_. With no records, the names
        // alone decide.
        const qint64 sample = std::min(records_, std::max<qint64>(1, GuessBytes / recordLength_));
        for (qint64 r = 0; utf8 && r < sample; ++r) {
            const QByteArray record = file_.read(recordLength_);
            // A short read ends sampling; the record count was already checked against the file
            // size.
            if (record.size() < recordLength_)
                break;
            for (const Field& f : std::as_const(fields_))
                if (f.type == 'C' && invalidUtf8At(trimmedRight(QByteArrayView(record).sliced(f.offset, f.length))) >= 0)
                    utf8 = false;
        }
        encoding = utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GB18030");
    }
    converter_ = std::make_unique<ByteConverter>(encoding);
}

QString DbfSource::encoding() const
{
    return converter_->encoding();
}

QList<SourceColumn> DbfSource::columns() const
{
    QList<SourceColumn> out;
    for (const Field& f : fields_)
        if (!f.hidden)
            out.append({f.name, f.type == 'G' || f.type == 'P' || (f.type == 'B' && !visualFox_) || f.type == 'Q'});
    return out;
}

void DbfSource::malformed(const QString& what) const
{
    throw Error(QStringLiteral("文件打开出错！  %1不是完好的表文件：%2").arg(QFileInfo(path_).fileName(), what));
}

QString DbfSource::text(QByteArrayView bytes, const Field* f) const
{
    qsizetype bad = -1;
    // When toText reports the offset of a byte it could not convert, that byte is shown in hex in
    // the error.
    QString out = converter_->toText(bytes, keepBytes_, &bad);
    if (bad < 0)
        return out;
    const QString byte = QStringLiteral("0x%1").arg(uchar(bytes[bad]), 2, 16, QLatin1Char('0'));
    const QString hint = QStringLiteral("，不能导入；若知道文件的编码，请在导入时指定编码");
    if (!f)
        throw Error(QStringLiteral("%1的字段名中有不能按%2编码读的字节（%3）")
                        .arg(QFileInfo(path_).fileName(), converter_->encoding(), byte) + hint);
    throw Error(QStringLiteral("%1第%2条记录“%3”列有不能按%4编码读的字节（%5）")
                    .arg(QFileInfo(path_).fileName())
                    .arg(read_)
                    .arg(f->name, converter_->encoding(), byte) + hint);
}

bool DbfSource::flag(int bit) const
{
    // Without a null-flag column, for a negative bit, or past the record's end, the answer is
    // false.
    if (bit < 0 || nullFlags_ < 0 || nullFlags_ + bit / 8 >= record_.size())
        return false;
    // Bit 9, for example, is bit 1 of the byte at nullFlags_ + 1.
    return (uchar(record_.at(nullFlags_ + bit / 8)) >> (bit % 8)) & 1;
}

QVariant DbfSource::memo(const Field& f, quint32 block) const
{
    // Block 0 means no memo. With no memo file, every memo is NULL.
    if (block == 0 || !memo_)
        return {};
    // For example, block 3 with 64-byte blocks starts at byte 192.
    const qint64 at = qint64(block) * memoBlock_;
    if (at >= memo_->size())
        malformed(QStringLiteral("备注块%1在备注文件之外").arg(block));
    memo_->seek(at);
    QByteArray bytes;
    const bool binary = f.type != 'M';
    if (foxMemo_) {
        const QByteArray head = memo_->read(8);
        if (head.size() < 8)
            malformed(QStringLiteral("备注块%1不完整").arg(block));
        // A FoxPro block starts with 8 bytes, the length big-endian at offset 4. It must fit in
        // the rest of the file.
        const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(head.constData()) + 4);
        if (length > memo_->size() - at - 8)
            malformed(QStringLiteral("备注块%1的长度不对").arg(block));
        bytes = memo_->read(length);
    } else if (dbase4Memo_) {
        const QByteArray head = memo_->read(8);
        const auto* hp = reinterpret_cast<const uchar*>(head.constData());
        // A dBase IV block starts FF FF 08 00 with a length that includes those 8 bytes. Without
        // that head, the position is rewound and the text is read as dBase III.
        if (head.size() == 8 && hp[0] == 0xFF && hp[1] == 0xFF && hp[2] == 0x08 && hp[3] == 0x00) {
            const quint32 length = qFromLittleEndian<quint32>(hp + 4);
            if (length < 8 || length - 8 > memo_->size() - at - 8)
                malformed(QStringLiteral("备注块%1的长度不对").arg(block));
            bytes = memo_->read(length - 8);
        } else {
            memo_->seek(at);
        }
    }
    // Reads block-sized pieces up to the first 0x1A. Over 64 MiB without one is refused.
    if (!foxMemo_ && bytes.isEmpty()) {
        // dBase III: the text runs to the end mark.
        while (true) {
            const QByteArray piece = memo_->read(memoBlock_);
            if (piece.isEmpty())
                break;
            const qsizetype end = piece.indexOf('\x1A');
            if (end >= 0) {
                bytes += piece.left(end);
                break;
            }
            bytes += piece;
            if (bytes.size() > (64 << 20))
                malformed(QStringLiteral("备注块%1没有结束标记").arg(block));
        }
    }
    // Types other than M return their raw bytes. Empty data is NULL for every type.
    if (binary)
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    return bytes.isEmpty() ? QVariant() : QVariant(text(bytes, &f));
}

QVariant DbfSource::value(const Field& f, const char* data) const
{
    // A zero-width field and a set null bit are both NULL.
    if (f.length <= 0 || flag(f.nullBit))
        return {};
    const QByteArrayView raw(data, f.length);
    const auto* u = reinterpret_cast<const uchar*>(data);
    switch (f.type) {
    case 'C': {
        const QByteArray b = trimmedRight(raw);
        // A field that is all blanks is NULL, not empty text.
        return b.isEmpty() ? QVariant() : QVariant(text(b, &f));
    }
    case 'V':
    case 'Q': {
        QByteArrayView b = raw;
        QByteArray trimmed; // holds the bytes `b` views when padding is dropped
        if (f.varBit >= 0) {
            // Shorter than the field: its length is in the last byte.
            if (flag(f.varBit))
                b = raw.first(std::min<qsizetype>(u[f.length - 1], f.length - 1));
        } else if (f.type == 'V') {
            // Without a varBit, V is trimmed while Q keeps every byte.
            trimmed = trimmedRight(raw); // no flags to tell: padding dropped as for C
            b = trimmed;
        }
        if (f.type == 'Q')
            return b.isEmpty() ? QVariant() : QVariant(b.toByteArray());
        return b.isEmpty() ? QVariant() : QVariant(text(b, &f));
    }
    case 'N':
    case 'F': {
        const QByteArray t = raw.toByteArray().trimmed();
        // Blank and '*'-prefixed values are NULL.
        if (t.isEmpty() || t.startsWith('*'))
            return {};
        bool ok = false;
        // With no declared decimals and no point, "  42" becomes the integer 42. "4.2" becomes a
        // double, and unparsable text is kept as Latin-1 text.
        if (f.decimals == 0 && !t.contains('.')) {
            const qlonglong n = t.toLongLong(&ok);
            if (ok)
                return n;
        }
        const double v = t.toDouble(&ok);
        return ok ? QVariant(v) : QVariant(QString::fromLatin1(t));
    }
    case 'D': {
        const QByteArray t = raw.toByteArray().trimmed();
        // "00000000" is NULL. A date that does not parse is returned as its text.
        if (t.isEmpty() || t == "00000000")
            return {};
        const QDate d = QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant(QString::fromLatin1(t));
    }
    case 'L':
        // Only the first byte counts. Anything other than these letters, e.g. '?' or a blank, is
        // NULL.
        switch (data[0]) {
        case 'T': case 't': case 'Y': case 'y': return true;
        case 'F': case 'f': case 'N': case 'n': return false;
        default: return {};
        }
    case 'I':
    case '+':
        if (f.length < 4)
            return {};
        // In dBase 7 all-zero bytes are NULL. Other formats read a plain little-endian integer.
        if (dbase7_)
            return std::all_of(u, u + 4, [](uchar b) { return b == 0; }) ? QVariant() : QVariant(qlonglong(sortableInt32(u)));
        return qlonglong(qFromLittleEndian<qint32>(u));
    case 'Y':
        // A 64-bit integer in ten-thousandths: 123456 gives 12.3456.
        return f.length >= 8 ? QVariant(double(qFromLittleEndian<qint64>(u)) / 10000.0) : QVariant();
    case 'O':
        if (f.length >= 8) {
            if (dbase7_)
                return std::all_of(u, u + 8, [](uchar b) { return b == 0; }) ? QVariant() : QVariant(sortableDouble(u));
            double v;
            std::memcpy(&v, data, 8);
            return qFromLittleEndian(v);
        }
        return {};
    case 'T':
    case '@': {
        if (f.length < 8)
            return {};
        if (dbase7_ && f.type == '@') {
            // Milliseconds, day 1 being 0001-01-01.
            if (std::all_of(u, u + 8, [](uchar b) { return b == 0; }))
                return {};
            const double ms = sortableDouble(u);
            // Values under one day, over 4e17 or not finite are NULL. For example, 2 × 86400000 +
            // 3600000 gives day 2 minus 1, so 0001-01-02 01:00.
            if (!std::isfinite(ms) || ms < 86400000.0 || ms > 4.0e17)
                return {};
            const qint64 whole = qint64(ms);
            const QDate date = QDate(1, 1, 1).addDays(whole / 86400000 - 1);
            return QDateTime(date, QTime(0, 0).addMSecs(int(whole % 86400000)));
        }
        // A Julian day number then milliseconds since midnight, both little-endian. Both zero, an
        // invalid day or a time outside one day gives NULL.
        const qint32 day = qFromLittleEndian<qint32>(u);
        const qint32 ms = qFromLittleEndian<qint32>(u + 4);
        if (day == 0 && ms == 0)
            return {};
        const QDate date = QDate::fromJulianDay(day);
        if (!date.isValid() || ms < 0 || ms >= 86400000)
            return {};
        return QDateTime(date, QTime(0, 0).addMSecs(ms));
    }
    case 'B':
        // Only Visual FoxPro's 8-byte B is a double. Otherwise B is a memo reference.
        if (visualFox_ && f.length == 8) {
            double v;
            std::memcpy(&v, data, 8);
            return qFromLittleEndian(v);
        }
        [[fallthrough]];
    case 'M':
    case 'G':
    case 'P': {
        // A 4-byte field holds the block number in binary. Wider fields hold it as digits, where
        // blank or non-numeric means NULL.
        if (f.length == 4)
            return memo(f, qFromLittleEndian<quint32>(u));
        const QByteArray t = raw.toByteArray().trimmed();
        if (t.isEmpty())
            return {};
        bool ok = false;
        const quint32 block = t.toUInt(&ok);
        return ok ? memo(f, block) : QVariant();
    }
    default:
        return {};
    }
}

bool DbfSource::next(QVariantList& row)
{
    // read_ counts every record, deleted ones included, so reading stops at the header's count.
    while (read_ < records_) {
        record_ = file_.read(recordLength_);
        ++read_;
        if (record_.size() < recordLength_)
            malformed(QStringLiteral("第%1条记录不完整").arg(read_));
        // A '*' deletion flag skips the record without producing a row.
        if (record_.at(0) == '*')
            continue; // deleted
        if (record_.at(0) == '\x1A')
            return false; // the end mark before the count the header gave
        row.clear();
        for (const Field& f : std::as_const(fields_))
            if (!f.hidden)
                row << value(f, record_.constData() + f.offset);
        return true;
    }
    return false;
}

} // namespace kesto
