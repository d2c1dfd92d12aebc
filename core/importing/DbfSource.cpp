#include "core/importing/DbfSource.h"

#include "core/Error.h"
#include "core/text/TextCodec.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace kesto {
namespace {

bool isLatinCodePage(quint8 id)
{
    // The Western code pages (437, 850, 1252 and their relatives).
    switch (id) {
    case 0x01: case 0x02: case 0x03: case 0x57: case 0x58: case 0x59: case 0x64: case 0x65: case 0x66:
        return true;
    default:
        return false;
    }
}

// The memo file beside a table: same name, extension .dbt or .fpt in any letter case.
QString memoFile(const QString& path, bool fox)
{
    const QFileInfo info(path);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString ext = fox ? QStringLiteral(".fpt") : QStringLiteral(".dbt");
    for (const QString& e : {ext, ext.toUpper(), ext.left(2).toUpper() + ext.mid(2)}) {
        const QString p = base + e;
        if (QFileInfo::exists(p))
            return p;
    }
    return {};
}

} // namespace

DbfSource::DbfSource(const QString& path) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("文件打开出错！  ") + file_.errorString());
    const QByteArray head = file_.read(32);
    if (head.size() < 32)
        malformed(QStringLiteral("文件头不完整"));
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    const quint8 version = h[0];
    switch (version) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63:
    case 0x83: case 0x8B: case 0x8E: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
        break;
    default:
        malformed(QStringLiteral("不认识的文件类型（%1）").arg(version, 2, 16, QLatin1Char('0')));
    }
    visualFox_ = version == 0x30 || version == 0x31 || version == 0x32;
    foxMemo_ = visualFox_ || version == 0xF5 || version == 0xE5 || version == 0xFB;
    dbase4Memo_ = version == 0x8B || version == 0xCB || version == 0x8E;
    const bool hasMemo = version == 0x83 || dbase4Memo_ || foxMemo_;
    records_ = qFromLittleEndian<quint32>(h + 4);
    const int headerLength = qFromLittleEndian<quint16>(h + 8);
    recordLength_ = qFromLittleEndian<quint16>(h + 10);
    codePage_ = h[29];
    if (headerLength < 33 || recordLength_ < 1)
        malformed(QStringLiteral("文件头的长度不对"));
    if (file_.size() < headerLength)
        malformed(QStringLiteral("文件比文件头说的短"));
    const qint64 need = qint64(headerLength) + records_ * qint64(recordLength_);
    if (need > file_.size()) {
        // A file cut short: read the records it still holds whole.
        records_ = (file_.size() - headerLength) / recordLength_;
    }

    const QByteArray descriptors = file_.read(headerLength - 32);
    int offset = 1;
    for (qsizetype at = 0; at + 32 <= descriptors.size() && descriptors.at(at) != '\r'; at += 32) {
        const char* d = descriptors.constData() + at;
        Field f;
        const qsizetype nameLength = qstrnlen(d, 11);
        f.name = text(QByteArray(d, nameLength)).trimmed();
        f.type = char(QChar::toUpper(uint(uchar(d[11]))));
        f.length = uchar(d[16]);
        f.decimals = uchar(d[17]);
        if (f.type == 'C' && !visualFox_)
            f.length += uchar(d[17]) << 8; // Clipper's long text fields
        f.offset = offset;
        f.hidden = f.type == '0';
        offset += f.length;
        if (QByteArray("CNFDLMIBYTGPV0Q@+O").indexOf(f.type) < 0)
            malformed(QStringLiteral("字段%1的类型%2不认识").arg(f.name, QChar(f.type)));
        fields_ << f;
    }
    if (fields_.isEmpty())
        malformed(QStringLiteral("没有字段"));
    if (offset > recordLength_)
        malformed(QStringLiteral("字段的宽度之和超过记录长度"));
    if (!file_.seek(headerLength))
        malformed(QStringLiteral("找不到第一条记录"));

    bool needsMemo = false;
    for (const Field& f : fields_)
        needsMemo = needsMemo || f.type == 'M' || f.type == 'G' || f.type == 'P' || (f.type == 'B' && !visualFox_);
    if (hasMemo || needsMemo) {
        const QString memoPath = memoFile(path, foxMemo_);
        if (!memoPath.isEmpty()) {
            memo_ = std::make_unique<QFile>(memoPath);
            if (!memo_->open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("文件打开出错！  ") + memo_->errorString());
            const QByteArray mh = memo_->read(512);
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
}

DbfSource::~DbfSource() = default;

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

QString DbfSource::text(const QByteArray& bytes) const
{
    if (isLatinCodePage(codePage_))
        return QString::fromLatin1(bytes);
    return fromGb18030(bytes);
}

QVariant DbfSource::memo(const Field& f, quint32 block) const
{
    if (block == 0 || !memo_)
        return {};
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
        const quint32 length = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(head.constData()) + 4);
        if (length > memo_->size() - at - 8)
            malformed(QStringLiteral("备注块%1的长度不对").arg(block));
        bytes = memo_->read(length);
    } else if (dbase4Memo_) {
        const QByteArray head = memo_->read(8);
        const auto* hp = reinterpret_cast<const uchar*>(head.constData());
        if (head.size() == 8 && hp[0] == 0xFF && hp[1] == 0xFF && hp[2] == 0x08 && hp[3] == 0x00) {
            const quint32 length = qFromLittleEndian<quint32>(hp + 4);
            if (length < 8 || length - 8 > memo_->size() - at - 8)
                malformed(QStringLiteral("备注块%1的长度不对").arg(block));
            bytes = memo_->read(length - 8);
        } else {
            memo_->seek(at);
        }
    }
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
    if (binary)
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    return bytes.isEmpty() ? QVariant() : QVariant(text(bytes));
}

QVariant DbfSource::value(const Field& f, const char* data) const
{
    if (f.length <= 0)
        return {};
    const QByteArray raw(data, f.length);
    const auto* u = reinterpret_cast<const uchar*>(data);
    switch (f.type) {
    case 'C':
    case 'V': {
        QByteArray b = raw;
        while (!b.isEmpty() && (b.back() == ' ' || b.back() == '\0'))
            b.chop(1);
        return b.isEmpty() ? QVariant() : QVariant(text(b));
    }
    case 'N':
    case 'F': {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty() || t.startsWith('*'))
            return {};
        bool ok = false;
        if (f.decimals == 0 && !t.contains('.')) {
            const qlonglong n = t.toLongLong(&ok);
            if (ok)
                return n;
        }
        const double v = t.toDouble(&ok);
        return ok ? QVariant(v) : QVariant(QString::fromLatin1(t));
    }
    case 'D': {
        const QByteArray t = raw.trimmed();
        if (t.isEmpty() || t == "00000000")
            return {};
        const QDate d = QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant(QString::fromLatin1(t));
    }
    case 'L':
        switch (data[0]) {
        case 'T': case 't': case 'Y': case 'y': return true;
        case 'F': case 'f': case 'N': case 'n': return false;
        default: return {};
        }
    case 'I':
    case '+':
        return f.length >= 4 ? QVariant(qlonglong(qFromLittleEndian<qint32>(u))) : QVariant();
    case 'Y':
        return f.length >= 8 ? QVariant(double(qFromLittleEndian<qint64>(u)) / 10000.0) : QVariant();
    case 'O':
        if (f.length >= 8) {
            double v;
            std::memcpy(&v, data, 8);
            return qFromLittleEndian(v);
        }
        return {};
    case 'T':
    case '@': {
        if (f.length < 8)
            return {};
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
        if (visualFox_ && f.length == 8) {
            double v;
            std::memcpy(&v, data, 8);
            return qFromLittleEndian(v);
        }
        [[fallthrough]];
    case 'M':
    case 'G':
    case 'P': {
        if (f.length == 4)
            return memo(f, qFromLittleEndian<quint32>(u));
        const QByteArray t = raw.trimmed();
        if (t.isEmpty())
            return {};
        bool ok = false;
        const quint32 block = t.toUInt(&ok);
        return ok ? memo(f, block) : QVariant();
    }
    case 'Q':
        return raw;
    default:
        return {};
    }
}

bool DbfSource::next(QVariantList& row)
{
    while (read_ < records_) {
        record_ = file_.read(recordLength_);
        ++read_;
        if (record_.size() < recordLength_)
            malformed(QStringLiteral("第%1条记录不完整").arg(read_));
        if (record_.at(0) == '*')
            continue; // deleted
        if (record_.at(0) == '\x1A')
            return false; // the end mark before the count the header gave
        row.clear();
        for (const Field& f : fields_)
            if (!f.hidden)
                row << value(f, record_.constData() + f.offset);
        return true;
    }
    return false;
}

} // namespace kesto
