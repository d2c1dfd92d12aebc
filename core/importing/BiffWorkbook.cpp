/*
 * Reads an old Excel workbook in two layers: compoundFileStream() follows an OLE2 compound file's
 * allocation tables and directory to pull out one named stream, and BiffWorkbook reads that
 * stream's BIFF records through Records, a forward cursor over type-length-body records. The
 * constructor scans the global records once. It gathers the code page, the date epoch, what each
 * cell format's number format shows, the active tab, and each sheet's name and stream offset.
 * cells() later starts a new cursor at one sheet's offset and reads formula results and truth
 * values with the tables the constructor built.
 */
#include "core/importing/BiffWorkbook.h"

#include "core/Error.h"
#include "core/text/TextCodec.h"

#include <QtEndian>

namespace kesto {
namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 LastSectorId = 0xFFFFFFFA; // ids from here on mark free or special sectors

enum Record : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    DateMode = 0x0022,
    Continue = 0x003C,
    Window1 = 0x003D,
    CodePage = 0x0042,
    BoundSheet = 0x0085,
    Xf = 0x00E0,
    BoolErr = 0x0205,
    String = 0x0207,
    Format = 0x041E,
    Bof = 0x0809,
};

// Every damage found while reading ends here, as one Error with the reason appended.
[[noreturn]] void damaged(const QString& why)
{
    throw Error(QStringLiteral("工作簿已损坏：%1").arg(why));
}

// A read past the end gives 0 instead of failing, so short bodies read as zeros; peek() at the
// stream's end therefore yields 0, never Continue.
quint16 u16(const QByteArray& b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

// The records of a BIFF stream from `at`, one at a time.
class Records {
public:
    Records(const QByteArray& stream, qsizetype at) : s_(stream), at_(at) {}
    // Advances to the next record: a 2-byte type, a 2-byte body length, then the body. Returns
    // false once fewer than 4 bytes remain, and raises Error when a header promises more body than
    // the stream holds.
    bool next()
    {
        if (at_ + 4 > s_.size())
            return false;
        type_ = u16(s_, at_);
        const quint16 length = u16(s_, at_ + 2);
        if (at_ + 4 + length > s_.size())
            damaged(QStringLiteral("记录不完整"));
        // The body points into the stream without a copy, so it stays valid only while that stream
        // lives; each next() replaces it.
        body_ = QByteArray::fromRawData(s_.constData() + at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    quint16 type() const { return type_; }
    const QByteArray& body() const { return body_; }
    // The type of the record after the current one, without moving the cursor.
    quint16 peek() const { return u16(s_, at_); }

private:
    // Held by reference: the stream must outlive the cursor, as stream_ does for the cursors made
    // in BiffWorkbook.
    const QByteArray& s_;
    qsizetype at_;
    quint16 type_ = 0;
    QByteArray body_;
};

} // namespace

QByteArray compoundFileStream(const QByteArray& file, const QStringList& names)
{
    static const QByteArray magic = QByteArray::fromHex("D0CF11E0A1B11AE1");
    if (file.size() < 512 || !file.startsWith(magic))
        damaged(QStringLiteral("不是OLE2复合文件"));
    // The sector size is 2 to the power of this field: 9 gives 512 bytes, 12 gives 4096; the
    // second field must be 6, matching the 64-byte pieces read below.
    const int shift = u16(file, 0x1E);
    if ((shift != 9 && shift != 12) || u16(file, 0x20) != 6)
        damaged(QStringLiteral("扇区大小不对"));
    const qint64 size = qint64(1) << shift;
    // The number of sectors after the header, which takes one sector's room, with a partial last
    // sector counted: with 512-byte sectors a 5120-byte file gives (5120 - 512 + 511) / 512 = 9,
    // ids 0 to 8.
    const qint64 sectors = (file.size() - size + size - 1) / size;
    // Sector id N starts at (N + 1) * size; a short last sector is padded with zero bytes, so
    // every sector is size bytes long.
    const auto sector = [&](quint32 id) {
        if (id >= quint64(sectors))
            damaged(QStringLiteral("扇区号%1超出文件").arg(id));
        QByteArray s = file.mid((id + 1) * size, size);
        s.resize(size, '\0');
        return s;
    };
    // The allocation table, from the sector list in the header and its continuation.
    const quint32 fatSectors = u32(file, 0x2C);
    if (fatSectors > quint64(sectors))
        damaged(QStringLiteral("分配表太大"));
    QList<quint32> fatIds;
    // The header itself lists up to 109 allocation-table sectors; any beyond those come from the
    // continuation chain named at 0x44.
    for (int i = 0; i < 109 && quint32(fatIds.size()) < fatSectors; ++i)
        fatIds << u32(file, 0x4C + 4 * i);
    quint32 difat = u32(file, 0x44);
    // Each continuation sector holds ids in all but its last 4 bytes, which name the next
    // continuation sector; steps bounds the walk, so a looping chain ends in an error.
    for (qint64 steps = 0; quint32(fatIds.size()) < fatSectors; ++steps) {
        if (difat >= LastSectorId || steps > sectors)
            damaged(QStringLiteral("分配表不完整"));
        const QByteArray s = sector(difat);
        for (qsizetype at = 0; at + 4 < size && quint32(fatIds.size()) < fatSectors; at += 4)
            fatIds << u32(s, at);
        difat = u32(s, size - 4);
    }
    // fat maps each sector id to the next sector of its chain.
    QList<quint32> fat;
    for (const quint32 id : fatIds) {
        const QByteArray s = sector(id);
        for (qsizetype at = 0; at < size; at += 4)
            fat << u32(s, at);
    }
    // Follows a chain until an id at or above LastSectorId. An id outside the table is damage, and
    // so is a chain with more links than the table has entries, which can only be a loop.
    const auto chain = [](const QList<quint32>& table, quint32 first) {
        QList<quint32> ids;
        for (quint32 id = first; id < LastSectorId; id = table.at(id)) {
            if (id >= quint32(table.size()) || ids.size() >= table.size())
                damaged(QStringLiteral("扇区链不对"));
            ids << id;
        }
        return ids;
    };
    // Reads the first `bytes` bytes of the chain starting at `first`, stopping once enough sectors
    // are read.
    const auto read = [&](quint32 first, qint64 bytes) {
        QByteArray out;
        for (const quint32 id : chain(fat, first)) {
            if (out.size() >= bytes)
                break;
            out += sector(id);
        }
        if (out.size() < bytes)
            damaged(QStringLiteral("数据流比目录说的短"));
        out.truncate(bytes);
        return out;
    };

    // The directory's length is not stored, so its whole chain is read.
    const QByteArray directory = read(u32(file, 0x30), qint64(chain(fat, u32(file, 0x30)).size()) * size);
    // Each 128-byte directory entry holds a UTF-16 name with its byte length at 0x40, the closing
    // null counted. "Book" gives 10 bytes and 10 / 2 - 1 = 4 characters. The entry type sits at
    // 0x42, the start sector at 0x74 and the size at 0x78.
    for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
        const int nameBytes = std::min<int>(u16(directory, at + 0x40), 64);
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + at),
                                                std::max(0, nameBytes / 2 - 1));
        // Type 2 marks a stream entry; other entries are skipped even when their name matches.
        if (directory.at(at + 0x42) != 2 || !names.contains(name, Qt::CaseInsensitive))
            continue;
        const quint32 start = u32(directory, at + 0x74);
        const qint64 bytes = u32(directory, at + 0x78);
        if (bytes > file.size())
            damaged(QStringLiteral("数据流比文件长"));
        // A stream whose size is at or above the cutoff at header offset 0x38 lies in ordinary
        // sectors; a smaller one lies in the mini stream.
        if (bytes >= u32(file, 0x38))
            return read(start, bytes);
        // A short stream lives in 64-byte pieces inside the root entry's stream.
        const QByteArray mini = read(u32(directory, 0x74), std::min<qint64>(u32(directory, 0x78), file.size()));
        QList<quint32> miniFat;
        // The mini allocation table, stored in ordinary sectors on the chain named at header 0x3C,
        // maps each 64-byte piece to the next piece of its stream.
        for (const quint32 id : chain(fat, u32(file, 0x3C))) {
            const QByteArray s = sector(id);
            for (qsizetype i = 0; i < size; i += 4)
                miniFat << u32(s, i);
        }
        QByteArray out;
        for (const quint32 id : chain(miniFat, start)) {
            if (out.size() >= bytes)
                break;
            // Piece N covers bytes N * 64 up to N * 64 + 63 of the mini stream; a piece that runs
            // past the end is damage.
            if ((qint64(id) + 1) * 64 > mini.size())
                damaged(QStringLiteral("短数据流不对"));
            out += mini.mid(qint64(id) * 64, 64);
        }
        if (out.size() < bytes)
            damaged(QStringLiteral("数据流比目录说的短"));
        out.truncate(bytes);
        return out;
    }
    damaged(QStringLiteral("没有%1数据流").arg(names.join(QLatin1Char('/'))));
}

BiffWorkbook::BiffWorkbook(const QByteArray& file)
    : stream_(compoundFileStream(file, {QStringLiteral("Workbook"), QStringLiteral("Book")}))
{
    Records r(stream_, 0);
    // A stream that does not open with BOF leaves the workbook with no sheets and active sheet 0.
    if (!r.next() || r.type() != Bof)
        return; // BIFF2-4: a single sheet, nothing FreeXL leaves out that we read
    // Version 0x0600 marks BIFF8, whose texts carry a flag for 8- or 16-bit characters; other
    // versions keep their text in the code page and read it through text().
    biff8_ = u16(r.body(), 0) == 0x0600;
    bool window = false;
    // Custom formats keyed by their index. An XF record looks up its format when it is read, so a
    // FORMAT record counts only for the XF records that follow it.
    QHash<int, NumberShown> customFormats;
    while (r.next() && r.type() != Eof) {
        const QByteArray& b = r.body();
        if (r.type() == CodePage) {
            codePage_ = u16(b, 0);
        } else if (r.type() == DateMode) {
            if (u16(b, 0) == 1)
                epoch_ = QDate(1904, 1, 1);
        } else if (r.type() == Format && b.size() >= 3) {
            QString code;
            if (biff8_) {
                // BIFF8 stores a 16-bit character count and a flag byte whose low bit means
                // UTF-16, and the count is clamped to what the body holds. BIFF5 stores an 8-bit
                // byte count followed by bytes in the code page.
                const int length = u16(b, 2);
                const bool wide = b.size() > 4 && (b.at(4) & 1);
                code = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 5),
                                                 std::min<qsizetype>(length, (b.size() - 5) / 2))
                            : QString::fromLatin1(b.mid(5, length));
            } else {
                code = text(b.mid(3, quint8(b.at(2))));
            }
            customFormats.insert(u16(b, 0), formatCodeShows(code));
        } else if (r.type() == Xf && b.size() >= 4) {
            const int format = u16(b, 2);
            // formats_[i] belongs to the i-th XF record, the index that cell records carry; an
            // index with no FORMAT record passes NumberShown::Number as the custom answer.
            formats_ << numberFormatShows(format, customFormats.value(format, NumberShown::Number));
        } else if (r.type() == Window1 && !window) {
            // Only the first WINDOW1 record counts; the active tab's index sits at byte 10 of its
            // body.
            active_ = u16(b, 10);
            window = true;
        } else if (r.type() == BoundSheet && b.size() >= 8) {
            // Offset 0 holds the position of the sheet's BOF in the stream, kept for cells(). Byte
            // 6 holds the name's 8-bit length, and BIFF8 adds the character flag at byte 7.
            const int length = quint8(b.at(6));
            QString name;
            if (biff8_) {
                const bool wide = b.at(7) & 1;
                name = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 8),
                                                 std::min<qsizetype>(length, (b.size() - 8) / 2))
                            : QString::fromLatin1(b.mid(8, length));
            } else {
                name = text(b.mid(7, length));
            }
            sheets_ << name;
            offsets_ << u32(b, 0);
        }
    }
    if (active_ < 0 || active_ >= sheets_.size())
        active_ = 0;
}

QString BiffWorkbook::text(const QByteArray& bytes) const
{
    // BIFF5 keeps text in the writer's code page; Western ones read as Latin-1, the rest
    // (and files that do not say) as GB, the home code page of this system's users.
    if (codePage_ == 1252 || codePage_ == 367 || codePage_ == 0x8000)
        return QString::fromLatin1(bytes);
    return fromGb18030(bytes);
}

BiffWorkbook::Cells BiffWorkbook::cells(int index) const
{
    Cells out;
    if (index < 0 || index >= offsets_.size())
        return out;
    Records r(stream_, offsets_.at(index));
    if (!r.next() || r.type() != Bof)
        damaged(QStringLiteral("工作表%1的位置不对").arg(sheets_.at(index)));
    // Stores a value and stretches rows and columns to one past its place: a value at row 4,
    // column 2 makes them at least 5 and 3.
    const auto put = [&](quint32 row, quint32 column, const QVariant& v) {
        out.values.insert(key(row, column), v);
        out.rows = std::max<int>(out.rows, row + 1);
        out.columns = std::max<int>(out.columns, column + 1);
    };
    int depth = 1; // charts inside a sheet bring their own BOF ... EOF
    // The key of a formula cell whose text waits in a following STRING record, or -1 when none
    // waits; qint64 keeps -1 apart from every quint32 key.
    qint64 pendingText = -1;
    while (depth > 0 && r.next()) {
        const QByteArray& b = r.body();
        if (r.type() == Bof) {
            ++depth;
        } else if (r.type() == Eof) {
            --depth;
        } else if (depth != 1) {
            continue;
        } else if (r.type() == Formula && b.size() >= 14) {
            const quint32 row = u16(b, 0), column = u16(b, 2);
            // A new formula cancels a STRING still awaited by an earlier one.
            pendingText = -1;
            if (u16(b, 12) != 0xFFFF) {
                const double v = qFromLittleEndian<double>(b.constData() + 6);
                // A number whose XF shows a date becomes a date counted from the workbook's epoch
                // when serialDateValue() returns one, else it stays a number.
                const QVariant date = serialDateValue(v, formats_.value(u16(b, 4), NumberShown::Number), epoch_);
                put(row, column, date.isValid() ? date : QVariant(v));
            } else if (b.at(6) == 0) {
                pendingText = key(row, column); // the text follows in a STRING record
                // Put as null now, so rows and columns count the cell even when its text never
                // arrives or is empty.
                put(row, column, QVariant());
            } else if (b.at(6) == 1) {
                put(row, column, b.at(8) != 0);
            } else {
                put(row, column, QVariant()); // an error or an empty text
            }
        } else if (r.type() == String && pendingText >= 0) {
            QString s;
            if (biff8_) {
                // BIFF8 STRING body: a 16-bit character count, then a flag byte and the
                // characters.
                const int length = u16(b, 0);
                QByteArray piece = b.mid(2);
                // A long text goes on in CONTINUE records, each starting with its own flag.
                while (true) {
                    const bool wide = !piece.isEmpty() && (piece.at(0) & 1);
                    // Bytes still needed for the missing characters: 10 characters with 6 read and
                    // a UTF-16 piece want 4 * 2 = 8 bytes after the flag.
                    const qsizetype want = qsizetype(length - s.size()) * (wide ? 2 : 1);
                    const QByteArray chars = piece.mid(1, want);
                    s += wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(chars.constData()), chars.size() / 2)
                              : QString::fromLatin1(chars);
                    // Stops once the text is whole or the next record is not a CONTINUE.
                    if (s.size() >= length || r.peek() != Continue || !r.next())
                        break;
                    piece = r.body();
                }
            } else {
                s = text(b.mid(2, u16(b, 0)));
            }
            // An empty text leaves the null put by the formula record.
            if (!s.isEmpty())
                out.values.insert(quint32(pendingText), s);
            pendingText = -1;
        } else if (r.type() == BoolErr && b.size() >= 8) {
            // BOOLERR body: row, column, the value at byte 6 and an error flag at byte 7; an error
            // becomes null.
            put(u16(b, 0), u16(b, 2), b.at(7) ? QVariant() : QVariant(b.at(6) != 0));
        }
    }
    return out;
}

} // namespace kesto
