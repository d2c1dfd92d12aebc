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
#include <gtest/gtest.h>

using namespace kesto;
using kesto::test::columnNames;
using kesto::test::writeFile;

namespace {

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
    int recordLength = 1;
    for (const DbfField& f : fields)
        recordLength += f.length;
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray out(32, '\0');
    out[0] = char(version);
    out[1] = 124;
    out[2] = 1;
    out[3] = 1;
    qToLittleEndian<quint32>(quint32(records.size()), out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), out.data() + 10);
    out[29] = char(codePage);
    for (const DbfField& f : fields) {
        QByteArray d(32, '\0');
        d.replace(0, f.name.size(), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        out += d;
    }
    out += '\r';
    for (int r = 0; r < records.size(); ++r) {
        out += deleted.value(r) ? '*' : ' ';
        for (int i = 0; i < fields.size(); ++i) {
            QByteArray v = records[r].value(i);
            v = v.leftJustified(fields[i].length, fields[i].type == 'I' || fields[i].type == 'T' || fields[i].type == 'Y' ? '\0' : ' ', true);
            out += v;
        }
    }
    out += '\x1A';
    return out;
}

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
    const QByteArray memoText = toGb18030(QStringLiteral("备注：第一行\r\n第二行"));
    QByteArray dbt(512, '\0');
    qToLittleEndian<quint32>(2, dbt.data());
    QByteArray block = memoText + "\x1A\x1A";
    dbt += block.leftJustified(512, '\0');
    writeFile(folder + QStringLiteral("/goods.dbt"), dbt);
    const QList<DbfField> fields{{toGb18030(QStringLiteral("品名")), 'C', 10},
                                 {"QTY", 'N', 6},
                                 {"PRICE", 'N', 8, 2},
                                 {"DAY", 'D', 8},
                                 {"OK", 'L', 1},
                                 {"NOTE", 'M', 10}};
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
    qToBigEndian<quint32>(10, fpt.data());
    qToBigEndian<quint16>(64, fpt.data() + 6);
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
    qToLittleEndian<qint64>(123450, money.data());
    QByteArray stamp = le32(qint32(QDate(2000, 10, 12).toJulianDay())) + le32((12 * 3600 + 29 * 60 + 10) * 1000);
    const QList<DbfField> fields{{"ID", 'I', 4}, {"PAY", 'Y', 8}, {"AT", 'T', 8}, {"NOTE", 'M', 4}, {"PIC", 'G', 4}};
    writeFile(folder + QStringLiteral("/fox.dbf"),
              dbfFile(0x30, 0x7A, fields, {{le32(-7), money, stamp, le32(8), le32(9)}}));
}

TEST(DbfReading, DbaseWithGbTextAndMemo)
{
    QTemporaryDir dir;
    writeDbase(dir.path());
    DbfSource dbf(dir.filePath(QStringLiteral("goods.dbf")));
    EXPECT_EQ(columnNames(dbf), (QStringList{"品名", "QTY", "PRICE", "DAY", "OK", "NOTE"}));
    EXPECT_TRUE(dbf.isDatabaseFile());
    QVariantList row;
    ASSERT_TRUE(dbf.next(row));
    EXPECT_EQ(row, (QVariantList{QStringLiteral("螺丝"), qlonglong(12), 1.5, QDate(2000, 10, 12), true,
                                 QStringLiteral("备注：第一行\r\n第二行")}));
    ASSERT_TRUE(dbf.next(row)); // the deleted record is skipped
    EXPECT_EQ(row.at(0), QVariant(QStringLiteral("垫圈")));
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
    EXPECT_TRUE(columns.at(4).binary);
    EXPECT_FALSE(columns.at(3).binary);
    QVariantList row;
    ASSERT_TRUE(dbf.next(row));
    EXPECT_EQ(row.at(0), QVariant(qlonglong(-7)));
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
    ASSERT_TRUE(f.resize(32 + 2 * 32));
    f.close();
    EXPECT_THROW(DbfSource(dir.filePath(QStringLiteral("goods.dbf"))), Error);
}

// Thousands of damaged copies of both fixtures: an Error or rows, never a crash.
TEST(DbfCorruption, DamagedFilesAreRefusedCleanly)
{
    QTemporaryDir dir;
    writeDbase(dir.path());
    writeFox(dir.path());
    QRandomGenerator random(16);
    for (const char* name : {"goods", "fox"}) {
        const QString base = dir.filePath(QString::fromLatin1(name));
        QFile table(base + QStringLiteral(".dbf"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        const QByteArray tableBytes = table.readAll();
        table.close();
        const QString memoPath = base + (QString::fromLatin1(name) == QLatin1String("fox") ? QStringLiteral(".fpt") : QStringLiteral(".dbt"));
        QFile memo(memoPath);
        ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
        const QByteArray memoBytes = memo.readAll();
        memo.close();
        for (int i = 0; i < 1500; ++i) {
            QByteArray t = tableBytes, m = memoBytes;
            QByteArray& bad = i % 4 == 3 ? m : t;
            if (i % 3 == 0)
                bad.truncate(random.bounded(int(bad.size())));
            else
                for (int k = 0; k < 1 + i % 4; ++k)
                    bad[random.bounded(int(bad.size()))] = char(random.bounded(256));
            writeFile(dir.filePath(QStringLiteral("bad.dbf")), t);
            writeFile(dir.filePath(QString::fromLatin1(name) == QLatin1String("fox") ? QStringLiteral("bad.fpt") : QStringLiteral("bad.dbt")), m);
            try {
                DbfSource dbf(dir.filePath(QStringLiteral("bad.dbf")));
                QVariantList row;
                while (dbf.next(row)) {
                }
            } catch (const Error&) {
            }
            QFile::remove(dir.filePath(QStringLiteral("bad.fpt")));
            QFile::remove(dir.filePath(QStringLiteral("bad.dbt")));
        }
    }
}

} // namespace
