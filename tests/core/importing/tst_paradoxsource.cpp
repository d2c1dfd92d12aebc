/*
 * Tests that ParadoxSource reads a table built on the spot with pxlib. makeParadox writes two
 * records into a temporary folder. One test checks the column names, the row count and each typed
 * value, and another feeds ParadoxSource damaged copies of the same bytes.
 */
#include "core/Error.h"
#include "core/importing/ParadoxSource.h"
#include "core/text/TextCodec.h"

#include "ImportFixtures.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>
// pxlib's header declares its functions without C linkage.
extern "C" {
#include <paradox.h>
}

using namespace kesto;
using kesto::test::columnNames;
using kesto::test::writeFile;

namespace {

// A Paradox table written with pxlib itself: GB text, whole numbers, a number, a date,
// a time stamp, a truth value; the second record's fields left empty.
QString makeParadox(const QString& folder)
{
    const QString path = folder + QStringLiteral("/goods.db");
    pxdoc_t* doc = PX_new();
    // pxlib owns the field list and the names: both come from its own allocator.
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, 7 * sizeof(pxfield_t), "fields"));
    const QByteArray names[] = {toGb18030(QStringLiteral("品名")), "Qty", "Big", "Price", "Day", "Stamp", "Ok"};
    const char types[] = {pxfAlpha, pxfShort, pxfLong, pxfNumber, pxfDate, pxfTimestamp, pxfLogical};
    const int lengths[] = {20, 2, 4, 8, 4, 8, 1};
    for (int i = 0; i < 7; ++i)
        fields[i] = {PX_strdup(doc, names[i].constData()), types[i], lengths[i], 0};
    EXPECT_EQ(PX_create_file(doc, fields, 7, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB), 0);
    const int size = PX_get_recordsize(doc);
    QByteArray record(size, '\0');
    char* at = record.data();
    QByteArray name = toGb18030(QStringLiteral("螺丝"));
    PX_put_data_alpha(doc, at, 20, name.data());
    PX_put_data_short(doc, at + 20, 2, 12);
    PX_put_data_long(doc, at + 22, 4, -70000);
    PX_put_data_double(doc, at + 26, 8, 1.25);
    const long day = PX_GregorianToSdn(2000, 10, 12) - 1721425;
    PX_put_data_long(doc, at + 34, 4, int(day));
    // The time stamp is in milliseconds: the day count times 86400 seconds, plus 12:29:10 as 44950
    // seconds, all times 1000. The reading test expects it back as 2000-10-12 12:29:10.
    PX_put_data_double(doc, at + 38, 8, (double(day) * 86400.0 + 12 * 3600 + 29 * 60 + 10) * 1000.0);
    PX_put_data_byte(doc, at + 46, 1, 1);
    EXPECT_GE(PX_put_record(doc, record.data()), 0);
    // Every byte of the second record is zero, and the reading test expects all seven of its
    // fields back as null.
    QByteArray empty(size, '\0');
    EXPECT_GE(PX_put_record(doc, empty.data()), 0);
    PX_close(doc);
    PX_delete(doc);
    return path;
}

TEST(ParadoxReading, ReadsTypedFieldsAndGbText)
{
    QTemporaryDir dir;
    ParadoxSource px(makeParadox(dir.path()));
    EXPECT_EQ(columnNames(px), (QStringList{"品名", "Qty", "Big", "Price", "Day", "Stamp", "Ok"}));
    EXPECT_EQ(px.rowCount(), 2);
    QVariantList row;
    ASSERT_TRUE(px.next(row));
    // The GB18030 bytes written into the alpha field must come back as the same Chinese text, so
    // the source decodes them as GB text.
    EXPECT_EQ(row.at(0), QVariant(QStringLiteral("螺丝")));
    EXPECT_EQ(row.at(1), QVariant(qlonglong(12)));
    EXPECT_EQ(row.at(2), QVariant(qlonglong(-70000)));
    EXPECT_EQ(row.at(3), QVariant(1.25));
    EXPECT_EQ(row.at(4), QVariant(QDate(2000, 10, 12)));
    EXPECT_EQ(row.at(5), QVariant(QDateTime(QDate(2000, 10, 12), QTime(12, 29, 10))));
    EXPECT_EQ(row.at(6), QVariant(true));
    ASSERT_TRUE(px.next(row));
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(row.at(i).isNull()) << i << " " << row.at(i).toString().toStdString();
    EXPECT_FALSE(px.next(row));
}

TEST(ParadoxCorruption, DamagedFilesAreRefusedCleanly)
{
    QTemporaryDir dir;
    QFile good(makeParadox(dir.path()));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const QString path = dir.filePath(QStringLiteral("bad.db"));
    // The header and field descriptors lie in the first 2 KB.
    test::forDamagedCopies(
        bytes, path, 2000,
        [&](int) {
            ParadoxSource px(path);
            QVariantList row;
            // Reading stops after 1000 rows, so a damaged header that claims a huge record count
            // still ends quickly.
            for (int n = 0; n < 1000 && px.next(row); ++n) {
            }
        },
        0x800);
}

} // namespace
