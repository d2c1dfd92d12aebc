/*
 * Tests for DbfSource on tables assembled byte by byte. Helpers write dBase III and FoxPro tables
 * with their .dbt and .fpt memo files and a dBase 7 table; dBase II and Visual FoxPro layouts are
 * built inside their tests. Each test writes the bytes into a QTemporaryDir, opens the .dbf and
 * checks column names, the typed values next gives, skipped deleted records and the end of rows. A
 * parameterised table checks which encoding wins among header byte 29, a .cpg file and the
 * encoding the user names, and the rest check that damaged, cut or odd files throw Error with a
 * message naming the fault.
 */
#include "core/Error.h"
#include "core/importing/DbfSource.h"
#include "core/text/TextCodec.h"

#include "ImportFixtures.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

using namespace kesto;
using kesto::test::columnNames;
using kesto::test::writeFile;

namespace {

// One descriptor for dbfFile; decimals defaults to 0, and the tests expect an N field with 0
// decimals as a qlonglong but one with 2 as a double.
struct DbfField {
    QByteArray name;
    char type;
    int length;
    int decimals = 0;
};

// A table file as dBase and FoxPro write it: header, 32-byte descriptors, the end mark,
// then records of a deletion flag and fixed-width fields.
QByteArray dbfFile(quint8 version, quint8 codePage, const QList<DbfField>& fields, const QList<QList<QByteArray>>& records,
                   const QList<bool>& deleted = {})
{
    // One leading byte for the deletion flag plus every field width; for writeDbase that is 1 + 10
    // + 6 + 8 + 8 + 1 + 10 = 44.
    int recordLength = 1;
    for (const DbfField& f : fields)
        recordLength += f.length;
    // 32 fixed bytes, 32 per descriptor and the one-byte end mark: 32 + 6 * 32 + 1 = 225 for
    // writeDbase.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray out(32, '\0');
    out[0] = char(version);
    out[1] = 124;
    out[2] = 1;
    out[3] = 1;
    // Record count, header length and record length are little-endian at offsets 4, 8 and 10; byte
    // 29 carries the code page given.
    qToLittleEndian<quint32>(quint32(records.size()), out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), out.data() + 10);
    out[29] = char(codePage);
    for (const DbfField& f : fields) {
        QByteArray d(32, '\0');
        // The name overwrites the start of the zeroed descriptor, so a shorter name ends in NUL
        // bytes; type goes at 11, width at 16, decimals at 17.
        d.replace(0, f.name.size(), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        out += d;
    }
    out += '\r';
    for (int r = 0; r < records.size(); ++r) {
        // A '*' marks a deleted record; deleted.value(r) yields false past the list's end, so the
        // default empty list keeps every record.
        out += deleted.value(r) ? '*' : ' ';
        for (int i = 0; i < fields.size(); ++i) {
            QByteArray v = records[r].value(i);
            // Values are cut or padded to the field width; the binary types I, T and Y are padded
            // with NUL and the rest with spaces, so an empty text value becomes a blank field.
            v = v.leftJustified(fields[i].length, fields[i].type == 'I' || fields[i].type == 'T' || fields[i].type == 'Y' ? '\0' : ' ', true);
            out += v;
        }
    }
    out += '\x1A';
    return out;
}

// A memo block number as decimal text right-aligned in the memo field's width: digits(1) is nine
// spaces then 1.
QByteArray digits(quint32 block, int width = 10)
{
    return QByteArray::number(block).rightJustified(width, ' ');
}

QByteArray le32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// dBase III with a .dbt: GBK names and text (code page byte 0x7A), numbers, dates,
// truth values, a memo in Chinese, and a deleted record.
void writeDbase(const QString& folder)
{
    // The memo goes in as GB18030 bytes, so reading it back checks that memos are decoded like the
    // table's text.
    const QByteArray memoText = toGb18030(QStringLiteral("备注：第一行\r\n第二行"));
    QByteArray dbt(512, '\0');
    // The .dbt header fills block 0 (512 bytes); its first four bytes hold 2, the block after the
    // single memo written.
    qToLittleEndian<quint32>(2, dbt.data());
    // The memo ends at two 0x1A bytes and is padded to fill block 1, the block the first record
    // names with digits(1).
    QByteArray block = memoText + "\x1A\x1A";
    dbt += block.leftJustified(512, '\0');
    writeFile(folder + QStringLiteral("/goods.dbt"), dbt);
    const QList<DbfField> fields{{toGb18030(QStringLiteral("品名")), 'C', 10},
                                 {"QTY", 'N', 6},
                                 {"PRICE", 'N', 8, 2},
                                 {"DAY", 'D', 8},
                                 {"OK", 'L', 1},
                                 {"NOTE", 'M', 10}};
    // The second record is marked deleted below; the third has blank numbers and date, a '?' truth
    // value and memo block 0.
    const QList<QList<QByteArray>> records{
        {toGb18030(QStringLiteral("螺丝")), "    12", "    1.50", "20001012", "T", digits(1)},
        {"gone", "1", "1", "20000101", "F", digits(0)},
        {toGb18030(QStringLiteral("垫圈")), "", "", "        ", "?", digits(0)}};
    writeFile(folder + QStringLiteral("/goods.dbf"), dbfFile(0x83, 0x7A, fields, records, {false, true, false}));
}

// FoxPro with an .fpt: whole numbers, currency, date-times, a text memo and a picture.
void writeFox(const QString& folder)
{
    QByteArray fpt(512, '\0');
    // The .fpt header is 512 bytes, blocks 0 to 7 at the size of 64 stored big-endian at offset 6;
    // offset 0 gets 10, the block after the two written.
    qToBigEndian<quint32>(10, fpt.data());
    qToBigEndian<quint16>(64, fpt.data() + 6);
    // Each block is a big-endian type and data length, then the data, padded up to a multiple of
    // 64, so a memo of under 56 bytes takes one block.
    auto addBlock = [&](quint32 type, const QByteArray& data) {
        QByteArray b(8, '\0');
        qToBigEndian(type, b.data());
        qToBigEndian(quint32(data.size()), b.data() + 4);
        b += data;
        fpt += b.leftJustified(((b.size() + 63) / 64) * 64, '\0');
    };
    addBlock(1, toGb18030(QStringLiteral("福克斯备注"))); // block 8
    addBlock(0, QByteArray("\x89PNG\r\n\x1A\n", 8));      // block 9
    writeFile(folder + QStringLiteral("/fox.fpt"), fpt);
    QByteArray money(8, '\0');
    // Currency is a little-endian 64-bit integer; the test expects 123450 to read as 12.345, four
    // decimal places.
    qToLittleEndian<qint64>(123450, money.data());
    // A date-time is the Julian day then milliseconds since midnight, both 32-bit little-endian:
    // 12:29:10 is 45010 seconds, 45,010,000 ms.
    QByteArray stamp = le32(qint32(QDate(2000, 10, 12).toJulianDay())) + le32((12 * 3600 + 29 * 60 + 10) * 1000);
    // The M and G fields hold 4-byte block numbers, here 8 and 9, the blocks addBlock wrote.
    const QList<DbfField> fields{{"ID", 'I', 4}, {"PAY", 'Y', 8}, {"AT", 'T', 8}, {"NOTE", 'M', 4}, {"PIC", 'G', 4}};
    writeFile(folder + QStringLiteral("/fox.dbf"),
              dbfFile(0x30, 0x7A, fields, {{le32(-7), money, stamp, le32(8), le32(9)}}));
}

TEST(DbfReading, DbaseWithGbTextAndMemo)
{
    QTemporaryDir dir;
    writeDbase(dir.path());
    // No memo path is passed; the reader is expected to find goods.dbt beside goods.dbf.
    DbfSource dbf(dir.filePath(QStringLiteral("goods.dbf")));
    EXPECT_EQ(columnNames(dbf), (QStringList{"品名", "QTY", "PRICE", "DAY", "OK", "NOTE"}));
    EXPECT_TRUE(dbf.isDatabaseFile());
    QVariantList row;
    ASSERT_TRUE(dbf.next(row));
    // N with 0 decimals gives a qlonglong, N with 2 a double, D a QDate, L a bool, and the memo
    // keeps its CRLF.
    EXPECT_EQ(row, (QVariantList{QStringLiteral("螺丝"), qlonglong(12), 1.5, QDate(2000, 10, 12), true,
                                 QStringLiteral("备注：第一行\r\n第二行")}));
    ASSERT_TRUE(dbf.next(row)); // the deleted record is skipped
    EXPECT_EQ(row.at(0), QVariant(QStringLiteral("垫圈")));
    // Blank numbers and date, the '?' truth value and memo block 0 are all expected as null.
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(row.at(i).isNull()) << i;
    EXPECT_FALSE(dbf.next(row));
}

TEST(DbfReading, FoxProTypesAndMemoFile)
{
    QTemporaryDir dir;
    writeFox(dir.path());
    DbfSource dbf(dir.filePath(QStringLiteral("fox.dbf")));
    const QList<SourceColumn> columns = dbf.columns();
    ASSERT_EQ(columns.size(), 5);
    // The G column is flagged binary and comes back as the raw bytes of its block, while the M
    // memo is decoded as text.
    EXPECT_TRUE(columns.at(4).binary);
    EXPECT_FALSE(columns.at(3).binary);
    QVariantList row;
    ASSERT_TRUE(dbf.next(row));
    EXPECT_EQ(row.at(0), QVariant(qlonglong(-7)));
    // 123450 / 10000 = 12.345, compared as a double.
    EXPECT_DOUBLE_EQ(row.at(1).toDouble(), 12.345);
    EXPECT_EQ(row.at(2), QVariant(QDateTime(QDate(2000, 10, 12), QTime(12, 29, 10))));
    EXPECT_EQ(row.at(3), QVariant(QStringLiteral("福克斯备注")));
    EXPECT_EQ(row.at(4), QVariant(QByteArray("\x89PNG\r\n\x1A\n", 8)));
    EXPECT_FALSE(dbf.next(row));
}

TEST(DbfReading, MissingMemoFileIsNamed)
{
    QTemporaryDir dir;
    writeDbase(dir.path());
    // The Error comes from the constructor, before any row, and must name the missing file's
    // suffix.
    QFile::remove(dir.filePath(QStringLiteral("goods.dbt")));
    try {
        DbfSource dbf(dir.filePath(QStringLiteral("goods.dbf")));
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(".dbt"))) << e.message().toStdString();
    }
}

// Cut inside the field descriptors: the records are gone, which is no empty table.
TEST(DbfReading, FileCutInsideItsHeaderIsRefused)
{
    QTemporaryDir dir;
    writeDbase(dir.path());
    QFile f(dir.filePath(QStringLiteral("goods.dbf")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // 96 bytes keep the 32-byte header and two of the six descriptors, while the header still
    // claims three records.
    ASSERT_TRUE(f.resize(32 + 2 * 32));
    f.close();
    EXPECT_THROW(DbfSource(dir.filePath(QStringLiteral("goods.dbf"))), Error);
}

struct CodePageCase {
    const char* name;
    quint8 driverId;     // header byte 29
    const char* cpg;     // the .cpg file's text, nullptr: none
    const char* chosen;  // the encoding the user names, "" for none
    QByteArray nameBytes;
    QByteArray textBytes;
    QString name_;       // the column name read
    QString text;        // the value read; empty: refused
    const char* messagePart = "";
};

class DbfCodePages : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(DbfCodePages, ReadsTextInTheFilesOwnEncoding)
{
    // A case with empty text expects the constructor or the first read to throw with messagePart
    // in the message; a case with text must read without throwing.
    const CodePageCase& c = GetParam();
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("t.dbf")),
              dbfFile(0x03, c.driverId, {{c.nameBytes, 'C', 12}, {"N", 'N', 3}}, {{c.textBytes, "  1"}}));
    // A .cpg beside the table gives an encoding as text.
    if (c.cpg)
        writeFile(dir.filePath(QStringLiteral("t.cpg")), c.cpg);
    try {
        DbfSource dbf(dir.filePath(QStringLiteral("t.dbf")), QString::fromLatin1(c.chosen));
        EXPECT_EQ(columnNames(dbf).value(0), c.name_);
        QVariantList row;
        ASSERT_TRUE(dbf.next(row));
        EXPECT_EQ(row.value(0).toString(), c.text);
        EXPECT_FALSE(c.text.isEmpty()) << "read, not refused";
    } catch (const Error& e) {
        EXPECT_TRUE(c.text.isEmpty()) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart))) << e.message().toStdString();
    }
}

// The same column name in GB18030 and in UTF-8, so each case shows which encoding read the header.
const QByteArray GbName = toGb18030(QStringLiteral("品名"));
const QByteArray Utf8Name = QStringLiteral("品名").toUtf8();

INSTANTIATE_TEST_SUITE_P(
    Cases, DbfCodePages,
    ::testing::Values(
        CodePageCase{"gbk_driver_byte", 0x7A, nullptr, "", GbName, toGb18030(QStringLiteral("螺丝")), "品名", "螺丝"},
        CodePageCase{"gbk_no_driver_byte", 0, nullptr, "", GbName, toGb18030(QStringLiteral("螺丝")), "品名", "螺丝"},
        // GIS programs write UTF-8 with byte 29 left 0.
        CodePageCase{"utf8_no_driver_byte", 0, nullptr, "", Utf8Name, QStringLiteral("螺丝×2").toUtf8(), "品名", "螺丝×2"},
        CodePageCase{"utf8_cpg", 0, "UTF-8\r\n", "", Utf8Name, QStringLiteral("模").toUtf8(), "品名", "模"},
        // The .cpg file outranks the byte.
        CodePageCase{"gbk_cpg_over_latin_byte", 0x57, "936", "", GbName, toGb18030(QStringLiteral("垫圈")), "品名", "垫圈"},
        CodePageCase{"latin_cpg_ansi", 0, "ANSI 1252", "", "NAME", "caf\xE9", "NAME", QStringLiteral("café")},
        CodePageCase{"cyrillic_windows", 0xC9, nullptr, "", "NAME", "\xCF\xF0\xE8\xE2\xE5\xF2", "NAME", QStringLiteral("Привет")},
        CodePageCase{"cyrillic_dos", 0x65, nullptr, "", "NAME", "\x8F\xE0\xA8\xA2\xA5\xE2", "NAME", QStringLiteral("Привет")},
        CodePageCase{"central_europe_dos", 0x64, nullptr, "", "NAME", "\xA5\x86", "NAME", QStringLiteral("ąć")},
        CodePageCase{"big5", 0x78, nullptr, "", "NAME", "\xA4\xA4\xA4\xE5", "NAME", QStringLiteral("中文")},
        CodePageCase{"shift_jis", 0x7B, nullptr, "", "NAME", "\x93\xFA\x96\x7B", "NAME", QStringLiteral("日本")},
        CodePageCase{"korean", 0x79, nullptr, "", "NAME", "\xC7\xD1\xB1\xDB", "NAME", QStringLiteral("한글")},
        CodePageCase{"thai", 0x7C, nullptr, "", "NAME", "\xA1", "NAME", QStringLiteral("ก")},
        CodePageCase{"greek_windows", 0xCB, nullptr, "", "NAME", "\xE1", "NAME", QStringLiteral("α")},
        CodePageCase{"baltic_windows", 0xCC, nullptr, "", "NAME", "\xE0", "NAME", QStringLiteral("ą")},
        // The user's choice outranks everything.
        CodePageCase{"chosen_utf8_over_gbk_byte", 0x7A, nullptr, "UTF-8", Utf8Name, QStringLiteral("模").toUtf8(), "品名", "模"},
        // A byte no reading explains is refused with its record and column, or kept
        // visibly when the user names the encoding.
        CodePageCase{"undecodable_refused", 0x7A, nullptr, "", "NAME", "\xD5\xC5\x80", "NAME", "",
                     "第1条记录“NAME”列有不能按GB18030编码读的字节（0x80）"},
        CodePageCase{"undecodable_kept_when_chosen", 0x7A, nullptr, "GB18030", "NAME", "\xD5\xC5\x80", "NAME",
                     QStringLiteral("张\\x80")},
        CodePageCase{"unreadable_cpg", 0, "NO-SUCH-PAGE", "", "NAME", "x", "NAME", "", "NO-SUCH-PAGE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DbfReading, FileShorterThanItsRecordsIsRefused)
{
    QTemporaryDir dir;
    writeDbase(dir.path());
    const QString path = dir.filePath(QStringLiteral("goods.dbf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // goods.dbf is 225 + 3 * 44 + 1 = 358 bytes; 20 fewer leave 113 bytes after the header, room
    // for 2 whole records of 44, so the expected message sets 3 against 2.
    ASSERT_TRUE(f.resize(f.size() - 20)); // the last record cut
    f.close();
    try {
        DbfSource dbf(path);
        FAIL() << "opened";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("文件头说有3条记录，文件只容得下2条"))) << e.message().toStdString();
    }
}

// dBase 7: 48-byte descriptors from offset 68, numbers that sort as bytes, a dBase IV
// style memo file (or none).
QByteArray dbase7File(bool memo)
{
    // dBase 7 descriptors are 48 bytes: name in the first 32, type at 32, width at 33, decimals at
    // 34.
    struct F {
        QByteArray name;
        char type;
        int length;
        int decimals;
    };
    QList<F> fields{{"LONG_NAME_OF_GOODS", 'C', 10, 0}, {"QTY", 'I', 4, 0}, {"PRICE", 'N', 8, 2},
                    {"DAY", 'D', 8, 0}, {"RATE", 'O', 8, 0}};
    if (memo)
        fields.append({"NOTE", 'M', 10, 0});
    int recordLength = 1;
    for (const F& f : fields)
        recordLength += f.length;
    // 68 + 48 * 5 + 1 = 309 bytes without the memo field, 357 with it.
    const int headerLength = 68 + 48 * int(fields.size()) + 1;
    QByteArray out(68, '\0');
    // The version byte differs with and without a memo file, and the record count 2 goes
    // little-endian at offset 4.
    out[0] = char(memo ? 0x8C : 0x04);
    qToLittleEndian<quint32>(2, out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), out.data() + 10);
    out[29] = char(0x7A);
    out.replace(32, 8, "DBWINUS0");
    for (const F& f : fields) {
        QByteArray d(48, '\0');
        d.replace(0, f.name.size(), f.name);
        d[32] = f.type;
        d[33] = char(f.length);
        d[34] = char(f.decimals);
        out += d;
    }
    out += '\r';
    const auto sortable32 = [](qint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(quint32(v) ^ 0x80000000u, b.data());
        return b;
    };
    // O doubles flip the sign bit when not negative and invert every bit when negative, then go
    // big-endian, so -2.25 sorts below 0.5 as bytes.
    const auto sortableDouble = [](double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        bits = v >= 0 ? bits ^ (quint64(1) << 63) : ~bits;
        QByteArray b(8, '\0');
        qToBigEndian(bits, b.data());
        return b;
    };
    // Record one points at memo block 1; record two's blank memo field is expected as null.
    const QList<std::tuple<QByteArray, qint32, QByteArray, QByteArray, double, QByteArray>> rows{
        {toGb18030(QStringLiteral("螺丝")), -5, "    1.50", "20001012", -2.25, QByteArray::number(1).rightJustified(10, ' ')},
        {"NUT", 70000, "   12.00", "20240229", 0.5, QByteArray(10, ' ')}};
    for (const auto& [name, qty, price, day, rate, block] : rows) {
        out += ' ';
        out += name.leftJustified(10, ' ');
        out += sortable32(qty) + price + day + sortableDouble(rate);
        if (memo)
            out += block;
    }
    out += '\x1A';
    return out;
}

TEST(DbfReading, Dbase7WithAndWithoutMemo)
{
    for (const bool memo : {false, true}) {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("d7.dbf")), dbase7File(memo));
        if (memo) {
            QByteArray dbt(512, '\0');
            // The dBase IV style memo header keeps its block size, 512, as a little-endian 16-bit
            // value at offset 20.
            qToLittleEndian<quint16>(512, dbt.data() + 20);
            const QByteArray text = toGb18030(QStringLiteral("七版备注"));
            // Each block opens with FF FF 08 00, then a little-endian length that counts those
            // four bytes, itself and the text.
            QByteArray block("\xFF\xFF\x08\x00", 4);
            QByteArray length(4, '\0');
            qToLittleEndian<quint32>(quint32(8 + text.size()), length.data());
            dbt += (block + length + text).leftJustified(512, '\0');
            writeFile(dir.filePath(QStringLiteral("d7.dbt")), dbt);
        }
        DbfSource dbf(dir.filePath(QStringLiteral("d7.dbf")));
        QStringList names{"LONG_NAME_OF_GOODS", "QTY", "PRICE", "DAY", "RATE"};
        if (memo)
            names << "NOTE";
        EXPECT_EQ(columnNames(dbf), names) << memo;
        QVariantList row;
        ASSERT_TRUE(dbf.next(row));
        EXPECT_EQ(row.at(0), QVariant(QStringLiteral("螺丝")));
        EXPECT_EQ(row.at(1), QVariant(qlonglong(-5)));
        EXPECT_DOUBLE_EQ(row.at(2).toDouble(), 1.5);
        EXPECT_EQ(row.at(3), QVariant(QDate(2000, 10, 12)));
        EXPECT_DOUBLE_EQ(row.at(4).toDouble(), -2.25);
        if (memo) {
            EXPECT_EQ(row.at(5), QVariant(QStringLiteral("七版备注")));
        }
        ASSERT_TRUE(dbf.next(row));
        EXPECT_EQ(row.at(1), QVariant(qlonglong(70000)));
        EXPECT_DOUBLE_EQ(row.at(4).toDouble(), 0.5);
        if (memo) {
            EXPECT_TRUE(row.at(5).isNull());
        }
        EXPECT_FALSE(dbf.next(row));
    }
}

// dBase II: a fixed 521-byte header of 16-byte descriptors.
TEST(DbfReading, Dbase2)
{
    // The header is a fixed 521 bytes; the record count is a little-endian 16-bit value at offset
    // 1 and the record length at 6: 1 + 8 + 5 + 1 = 15.
    QByteArray out(521, '\0');
    out[0] = 0x02;
    qToLittleEndian<quint16>(2, out.data() + 1);
    qToLittleEndian<quint16>(1 + 8 + 5 + 1, out.data() + 6);
    // Descriptors are 16 bytes from offset 8: name, type at 11, width at 12, decimals at 15.
    const auto field = [&](int k, const QByteArray& name, char type, int length, int decimals) {
        char* d = out.data() + 8 + 16 * k;
        std::memcpy(d, name.constData(), size_t(name.size()));
        d[11] = type;
        d[12] = char(length);
        d[15] = char(decimals);
    };
    field(0, "NAME", 'C', 8, 0);
    field(1, "PRICE", 'N', 5, 2);
    field(2, "OK", 'L', 1, 0);
    // 0x0D after the third descriptor ends the field list.
    out[8 + 16 * 3] = 0x0D;
    // Each record is 15 bytes: flag, NAME padded to 8, PRICE " 1.25" in 5, then OK.
    out += QByteArray(" BOLT     1.25T") + QByteArray("*GONE     0.00F") + '\x1A';
    // The header says 2 records; the second is deleted.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("d2.dbf")), out);
    DbfSource dbf(dir.filePath(QStringLiteral("d2.dbf")));
    EXPECT_EQ(columnNames(dbf), (QStringList{"NAME", "PRICE", "OK"}));
    QVariantList row;
    ASSERT_TRUE(dbf.next(row));
    // The trailing spaces of the 8-byte NAME are dropped.
    EXPECT_EQ(row.at(0), QVariant(QStringLiteral("BOLT")));
    EXPECT_DOUBLE_EQ(row.at(1).toDouble(), 1.25);
    EXPECT_EQ(row.at(2), QVariant(true));
    EXPECT_FALSE(dbf.next(row));
}

// Visual FoxPro's V fields: the length of a short value is in the field's last byte, as
// a bit of the null-flag column says; another bit says NULL.
TEST(DbfReading, VisualFoxProVarcharAndNulls)
{
    // 263 zero bytes after the end mark count in the header length, 32 + 96 + 1 + 263 = 392, so
    // records start past them.
    const int headerLength = 32 + 32 * 3 + 1 + 263;
    // Flag, NAME 10, ID 4 and one byte for _NullFlags.
    const int recordLength = 1 + 10 + 4 + 1;
    QByteArray out(32, '\0');
    out[0] = 0x30;
    qToLittleEndian<quint32>(3, out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), out.data() + 10);
    out[29] = char(0x7A);
    const auto descriptor = [&](const QByteArray& name, char type, int length, uchar flags) {
        QByteArray d(32, '\0');
        d.replace(0, name.size(), name);
        d[11] = type;
        d[16] = char(length);
        d[18] = char(flags);
        out += d;
    };
    // Byte 18 holds the field flags; 0x02 marks a field nullable, and _NullFlags, flagged 0x05, is
    // expected missing from the column names.
    descriptor("NAME", 'V', 10, 0x02); // nullable: a length bit, then a null bit
    descriptor("ID", 'I', 4, 0x02);    // nullable: a null bit
    descriptor("_NullFlags", '0', 1, 0x05);
    out += '\r';
    out += QByteArray(263, '\0');
    // The record's last byte is the _NullFlags value: bit 0 is NAME's length bit, bit 1 NAME's
    // null bit, bit 2 ID's null bit.
    const auto record = [&](const QByteArray& name, qint32 id, uchar flags) {
        out += ' ';
        out += name;
        out += le32(id);
        out += char(flags);
    };
    // Bit 0 is set, so NAME's last byte, 3, gives the length and the value is abc.
    record(QByteArray("abc") + QByteArray(6, '\0') + char(3), 1, 0x01); // short: 3 bytes
    // No bits set: all ten bytes are the value.
    record("abcdefghij", 2, 0x00);                                       // full width
    // Bits 1 and 2 make both columns null whatever their bytes hold.
    record(QByteArray(10, '\0'), 0, 0x02 | 0x04);                         // NULL name, NULL id
    out += '\x1A';
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("v.dbf")), out);
    DbfSource dbf(dir.filePath(QStringLiteral("v.dbf")));
    EXPECT_EQ(columnNames(dbf), (QStringList{"NAME", "ID"}));
    QVariantList row;
    ASSERT_TRUE(dbf.next(row));
    EXPECT_EQ(row, (QVariantList{QStringLiteral("abc"), qlonglong(1)}));
    ASSERT_TRUE(dbf.next(row));
    EXPECT_EQ(row, (QVariantList{QStringLiteral("abcdefghij"), qlonglong(2)}));
    ASSERT_TRUE(dbf.next(row));
    EXPECT_TRUE(row.at(0).isNull());
    EXPECT_TRUE(row.at(1).isNull());
}

TEST(DbfReading, MessagesNameTheFault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.dbf"));
    // A type byte of 0 is shown as a number, not as a character that ends the text.
    writeFile(path, dbfFile(0x03, 0, {{"ODD", '\0', 4}}, {{"abcd"}}));
    try {
        DbfSource dbf(path);
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("类型0x00不认识"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QChar(0)));
    }
    // A table without fields is empty, not damaged.
    writeFile(path, dbfFile(0x03, 0, {}, {}));
    try {
        DbfSource dbf(path);
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("没有字段"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("不是完好"))) << e.message().toStdString();
    }
}

// Thousands of damaged copies of both fixtures: an Error or rows, never a crash.
TEST(DbfCorruption, DamagedFilesAreRefusedCleanly)
{
    QTemporaryDir dir;
    writeDbase(dir.path());
    writeFox(dir.path());
    // A fixed seed, so every run damages the same bytes.
    QRandomGenerator random(16);
    for (const char* name : {"goods", "fox"}) {
        const QString base = dir.filePath(QString::fromLatin1(name));
        QFile table(base + QStringLiteral(".dbf"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        const QByteArray tableBytes = table.readAll();
        table.close();
        // Each fixture's memo file is read too, so damage can land in the memo as well.
        const QString memoPath = base + (QString::fromLatin1(name) == QLatin1String("fox") ? QStringLiteral(".fpt") : QStringLiteral(".dbt"));
        QFile memo(memoPath);
        ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
        const QByteArray memoBytes = memo.readAll();
        memo.close();
        for (int i = 0; i < 1500; ++i) {
            QByteArray t = tableBytes, m = memoBytes;
            // Every fourth copy damages the memo instead of the table; every third is cut at a
            // random length and the rest get 1 to 4 random bytes overwritten.
            QByteArray& bad = i % 4 == 3 ? m : t;
            if (i % 3 == 0)
                bad.truncate(random.bounded(int(bad.size())));
            else
                for (int k = 0; k < 1 + i % 4; ++k)
                    bad[random.bounded(int(bad.size()))] = char(random.bounded(256));
            // The copies go to bad.dbf and to bad.fpt or bad.dbt, so the reader pairs them by base
            // name as it does the fixtures.
            writeFile(dir.filePath(QStringLiteral("bad.dbf")), t);
            writeFile(dir.filePath(QString::fromLatin1(name) == QLatin1String("fox") ? QStringLiteral("bad.fpt") : QStringLiteral("bad.dbt")), m);
            try {
                DbfSource dbf(dir.filePath(QStringLiteral("bad.dbf")));
                QVariantList row;
                // Every row is read, so damage in records and memos is reached, not only in the
                // header.
                while (dbf.next(row)) {
                }
            } catch (const Error&) {
            }
            // Both memo copies are removed after each try, so one fixture's memo never sits beside
            // the other's table.
            QFile::remove(dir.filePath(QStringLiteral("bad.fpt")));
            QFile::remove(dir.filePath(QStringLiteral("bad.dbt")));
        }
    }
}

} // namespace
