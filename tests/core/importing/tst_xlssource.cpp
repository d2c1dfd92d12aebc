#include "core/Error.h"
#include "core/importing/XlsSource.h"

#include "ImportFixtures.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>
#include <gtest/gtest.h>

using namespace kesto;
using kesto::test::columnNames;
using kesto::test::writeFile;

namespace {

// goods.xls is made by make_goods_xls.py beside it.
const QString Goods = QStringLiteral(KESTO_IMPORT_TEST_DATA "/goods.xls");

TEST(XlsReading, ReadsTypedCellsOfTheFirstSheet)
{
    XlsSource xls(Goods);
    EXPECT_EQ(columnNames(xls), (QStringList{"品名", "数量", "单价", "日期", "时刻", "时间"}));
    QVariantList row;
    ASSERT_TRUE(xls.next(row));
    EXPECT_EQ(row.at(0), QVariant(QStringLiteral("螺丝")));
    EXPECT_EQ(row.at(1).toLongLong(), 12);
    EXPECT_EQ(row.at(2), QVariant(1.25));
    EXPECT_EQ(row.at(3), QVariant(QDate(2000, 10, 12)));
    EXPECT_EQ(row.at(4), QVariant(QDateTime(QDate(2000, 10, 12), QTime(12, 29, 10))));
    EXPECT_EQ(row.at(5), QVariant(QTime(12, 29, 10)));
    ASSERT_TRUE(xls.next(row));
    EXPECT_TRUE(row.at(0).isNull());
    ASSERT_TRUE(xls.next(row));
    EXPECT_EQ(row.at(0), QVariant(QStringLiteral("垫圈")));
    EXPECT_FALSE(xls.next(row));
}

TEST(XlsReading, WithoutHeaderEveryRowIsData)
{
    XlsSource xls(Goods, WorkbookOptions{false, 2});
    EXPECT_EQ(columnNames(xls), (QStringList{"1", "2"}));
    QVariantList row;
    ASSERT_TRUE(xls.next(row));
    EXPECT_EQ(row, (QVariantList{QStringLiteral("品名"), QStringLiteral("数量")}));
}

TEST(XlsCorruption, DamagedFilesAreRefusedCleanly)
{
    QFile good(Goods);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xls"));
    test::forDamagedCopies(bytes, path, 2000, [&](int) {
        XlsSource xls(path);
        QVariantList row;
        while (xls.next(row)) {
        }
    });
}

} // namespace
