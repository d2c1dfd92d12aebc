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

// goods.xls is made by make_goods_xls.py beside it, formulas.xls, wide.xls, dates.xls and
// dates1904.xls by make_biff_xls.py.
const QString Goods = QStringLiteral(KESTO_IMPORT_TEST_DATA "/goods.xls");
const QString Formulas = QStringLiteral(KESTO_IMPORT_TEST_DATA "/formulas.xls");
const QString Wide = QStringLiteral(KESTO_IMPORT_TEST_DATA "/wide.xls");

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
    XlsSource xls(Goods, WorkbookOptions{false, 2, {}});
    EXPECT_EQ(columnNames(xls), (QStringList{"1", "2"}));
    QVariantList row;
    ASSERT_TRUE(xls.next(row));
    EXPECT_EQ(row, (QVariantList{QStringLiteral("品名"), QStringLiteral("数量")}));
}

// The active sheet is read unless one is named; formula cells give their stored results,
// TRUE/FALSE cells truth values (as from an .xlsx), error results nothing.
TEST(XlsReading, FormulaResultsAndTruthValuesOfTheActiveSheet)
{
    XlsSource xls(Formulas);
    EXPECT_EQ(columnNames(xls), (QStringList{"数量", "单价", "金额", "说明", "真假", "错误", "空", "逻辑"}));
    QVariantList row;
    ASSERT_TRUE(xls.next(row));
    EXPECT_EQ(row, (QVariantList{3.0, 2.5, 7.5, QStringLiteral("三件"), true, QVariant(), QVariant(), false}));
    ASSERT_TRUE(xls.next(row));
    EXPECT_EQ(row, (QVariantList{4.0, false, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), true}));
    EXPECT_FALSE(xls.next(row));
}

// A formula's stored number is a date, a date and time or a time when its cell's format
// (built-in or the workbook's own) shows one, as for a plain number with a date format;
// the workbook says whether its days count from 1900 or 1904.
TEST(XlsReading, FormulaResultsShownAsDatesAreDates)
{
    const struct {
        const char* file;
        QDate day;
    } cases[] = {{"dates.xls", QDate(2000, 10, 12)}, {"dates1904.xls", QDate(2004, 10, 13)}};
    for (const auto& c : cases) {
        XlsSource xls(QStringLiteral(KESTO_IMPORT_TEST_DATA "/") + QLatin1String(c.file));
        EXPECT_EQ(columnNames(xls), (QStringList{"日期", "时刻", "时间", "自定", "数", "原样"}));
        QVariantList row;
        ASSERT_TRUE(xls.next(row));
        EXPECT_EQ(row, (QVariantList{c.day, QDateTime(c.day, QTime(12, 29, 10)), QTime(12, 29, 10), c.day, 7.5, c.day}))
            << c.file;
    }
}

TEST(XlsReading, SheetChosenByNameWhateverTheLetterCase)
{
    const struct {
        QString sheet;
        QStringList header; // empty: refused
    } cases[] = {
        {QStringLiteral("数据"), {QStringLiteral("不读")}},
        {QStringLiteral("公式"), {QStringLiteral("数量")}},
        {QStringLiteral("没有"), {}},
    };
    for (const auto& c : cases) {
        WorkbookOptions options;
        options.sheet = c.sheet;
        try {
            XlsSource xls(Formulas, options);
            EXPECT_EQ(columnNames(xls).mid(0, 1), c.header) << c.sheet.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(c.header.isEmpty()) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("数据、公式"))) << e.message().toStdString();
        }
    }
}

TEST(XlsReading, SheetOf256ColumnsKeepsEveryColumn)
{
    XlsSource xls(Wide);
    ASSERT_EQ(xls.columns().size(), 256);
    EXPECT_EQ(xls.columns().last().name, QStringLiteral("c256"));
    QVariantList row;
    ASSERT_TRUE(xls.next(row));
    EXPECT_EQ(row.last().toInt(), 256);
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
