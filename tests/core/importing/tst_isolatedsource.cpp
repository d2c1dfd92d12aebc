// The child reader: FreeXL and pxlib run in kesto-import-reader, which streams the rows
// back. Rows arrive as the reader in this process gives them; a crash or a limit in the
// child is an error naming the file, and this process goes on.

#include "core/Error.h"
#include "core/importing/ChildLimits.h"
#include "core/importing/IsolatedSource.h"
#include "core/importing/XlsSource.h"

#include "ImportFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto;
using kesto::test::allRows;
using kesto::test::columnNames;

namespace {

const QString Data = QStringLiteral(KESTO_IMPORT_TEST_DATA);

// Limits for one test, the defaults again after it.
class LimitsFor {
public:
    explicit LimitsFor(const ChildLimits& limits) { ChildLimits::set(limits); }
    ~LimitsFor() { ChildLimits::set(before_); }

private:
    ChildLimits before_ = ChildLimits::current();
};

TEST(IsolatedReading, RowsAsTheReaderInThisProcessGivesThem)
{
    for (const QString& name : {QStringLiteral("goods.xls"), QStringLiteral("formulas.xls")}) {
        XlsSource here(Data + QLatin1Char('/') + name);
        const std::unique_ptr<ImportSource> there = openImportSource({Data + QLatin1Char('/') + name, {}, {}});
        EXPECT_EQ(columnNames(*there), columnNames(here));
        QVariantList a, b;
        while (here.next(a)) {
            ASSERT_TRUE(there->next(b));
            EXPECT_EQ(a, b); // typed values: dates, truth values, nulls
        }
        EXPECT_FALSE(there->next(b));
    }
    WorkbookOptions options;
    options.sheet = QStringLiteral("数据");
    IsolatedSource sheet(IsolatedSource::Kind::Workbook, Data + QStringLiteral("/formulas.xls"), options);
    EXPECT_EQ(columnNames(sheet), QStringList{QStringLiteral("不读")});
}

TEST(IsolatedReading, ReaderErrorsComeBackAsTheyAre)
{
    WorkbookOptions options;
    options.sheet = QStringLiteral("没有");
    try {
        IsolatedSource s(IsolatedSource::Kind::Workbook, Data + QStringLiteral("/formulas.xls"), options);
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("formulas.xls"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("没有工作表没有"))) << e.message().toStdString();
    }
}

// 5 KB that declare 65536 x 256 cells: FreeXL asks for a quarter of a gigabyte.
TEST(IsolatedReading, MemoryLimitIsAMessageNamingTheFile)
{
    const LimitsFor limits({qint64(200) << 20, 60});
    try {
        IsolatedSource s(IsolatedSource::Kind::Workbook, Data + QStringLiteral("/bomb.xls"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("bomb.xls"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("内存"))) << e.message().toStdString();
    }
}

// A reader that runs away (a stand-in that only spins, in the reader's place) is stopped
// by its processor time limit long before the wait for its output runs out: a message
// naming the file, and this process reads the next file as before.
TEST(IsolatedReading, ProcessorTimeLimitIsAMessageNamingTheFile)
{
    QTemporaryDir dir;
    const QString spinner = dir.filePath(QStringLiteral("spinner"));
    {
        QFile f(spinner);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nwhile :; do :; done\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    {
        const LimitsFor limits({ChildLimits{}.memoryBytes, 600, 1}); // a busy machine gives it little time
        struct Reader { // the stand-in for this block only
            explicit Reader(const QString& program) { qputenv("KESTO_IMPORT_READER", program.toLocal8Bit()); }
            ~Reader() { qunsetenv("KESTO_IMPORT_READER"); }
        } reader(spinner);
        try {
            IsolatedSource s(IsolatedSource::Kind::Workbook, Data + QStringLiteral("/goods.xls"));
            ADD_FAILURE() << "the stand-in gave columns";
        } catch (const Error& e) {
            for (const QString& part : {QStringLiteral("文件打开出错！"), QStringLiteral("goods.xls"), QStringLiteral("处理器时间超过了1秒")})
                EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString();
        }
    }
    IsolatedSource s(IsolatedSource::Kind::Workbook, Data + QStringLiteral("/goods.xls"));
    EXPECT_EQ(columnNames(s).value(0), QStringLiteral("品名"));
    EXPECT_EQ(allRows(s).size(), 3);
}

// Files that crash FreeXL or pxlib themselves (found by fuzzing, kept in fuzz/crashers):
// each is a message naming it, or rows, never the end of this process.
TEST(IsolatedReading, ParserCrashesAreMessages)
{
    int crashers = 0;
    for (const auto& [folder, kind] : {std::pair{QStringLiteral("xls"), IsolatedSource::Kind::Workbook},
                                       std::pair{QStringLiteral("paradox"), IsolatedSource::Kind::Paradox}}) {
        const QDir dir(QStringLiteral(KESTO_IMPORT_TEST_DATA "/../../../fuzz/crashers/") + folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            ++crashers;
            try {
                IsolatedSource s(kind, dir.filePath(name));
                allRows(s);
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
            }
        }
    }
    EXPECT_GT(crashers, 0);
}

} // namespace
