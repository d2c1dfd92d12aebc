// The Access reader over stand-ins for the mdbtools programs (no program here can write
// an .mdb file): what they print is streamed, byte columns come back as bytes, and the
// programs get the file as an argument and the GB code page for old files.

#include "core/Error.h"
#include "core/importing/ChildLimits.h"
#include "core/importing/MdbSource.h"

#include "ImportFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto;
using kesto::test::columnNames;

namespace {

class FakeMdbTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin_ = dir_.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin_));
        tool("mdb-tables", "printf '%s\\n' '往来单位' '空表'\n");
        tool("mdb-schema",
             "cat <<'END'\n-- MDB Tools\nCREATE TABLE `往来单位`\n (\n\t`编号`\t\t\tINTEGER, \n\t`名称`\t\t\tvarchar, \n"
             "\t`照片`\t\t\tBLOB, \n\t`建档`\t\t\tDateTime\n);\nEND\n");
        // The last column shows the code page the program was given; "$8" is the file, after
        // the "--" that ends the options, "$9" the table.
        tool("mdb-export",
             "[ \"$7\" = \"--\" ] || { echo 'Error: options after the file' >&2; exit 1; }\n"
             "[ \"$9\" = \"坏表\" ] && { echo 'Error: no such table' >&2; exit 1; }\n"
             "[ \"$9\" = \"慢表\" ] && exec sleep 30\n"
             "[ \"$9\" = \"崩表\" ] && kill -SEGV $$\n"
             "printf '编号,名称,照片,建档\\n'\n"
             "i=1; while [ $i -le 3000 ]; do printf '%s,\"东方, \"\"新\"\"\",89504E47,2007-09-01 00:00:00\\n' $i; i=$((i+1)); done\n"
             "printf '3001,\"%s\",,\\n' \"$MDB_JET3_CHARSET:$8\"\n");
        path_ = qgetenv("PATH");
        qputenv("PATH", bin_.toLocal8Bit() + ':' + path_);
        file_ = dir_.filePath(QStringLiteral("old file.mdb"));
        QFile(file_).open(QIODevice::WriteOnly);
    }
    void TearDown() override { qputenv("PATH", path_); }
    void tool(const char* name, const char* body)
    {
        QFile f(bin_ + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\n") + body);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

    QTemporaryDir dir_;
    QString bin_;
    QByteArray path_;
    QString file_;
};

TEST_F(FakeMdbTools, StreamsRowsWithBytesAndGbCodePage)
{
    ASSERT_TRUE(MdbTools::available());
    EXPECT_EQ(MdbTools::tables(file_), (QStringList{"往来单位", "空表"}));
    MdbTableSource source(file_, QStringLiteral("往来单位"));
    EXPECT_EQ(columnNames(source), (QStringList{"编号", "名称", "照片", "建档"}));
    EXPECT_TRUE(source.columns().at(2).binary);
    EXPECT_FALSE(source.columns().at(1).binary);
    QVariantList row;
    qint64 n = 0;
    while (source.next(row)) {
        ++n;
        if (n == 1) {
            EXPECT_EQ(row.at(1), QVariant(QStringLiteral("东方, \"新\"")));
            EXPECT_EQ(row.at(2), QVariant(QByteArray("\x89PNG")));
            EXPECT_EQ(row.at(3).toString(), QStringLiteral("2007-09-01 00:00:00"));
        }
    }
    EXPECT_EQ(n, 3001);
    EXPECT_EQ(row.at(1).toString(), QStringLiteral("CP936:") + file_);
    EXPECT_TRUE(row.at(2).isNull());
}

TEST_F(FakeMdbTools, ProgramFailureIsAnError)
{
    try {
        MdbTableSource source(file_, QStringLiteral("坏表"));
        QVariantList row;
        while (source.next(row)) {
        }
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.message().toStdString();
    }
}

TEST_F(FakeMdbTools, FileSourcePicksTheTableByName)
{
    EXPECT_EQ(openImportSource({file_, QStringLiteral("往来单位"), {}})->columns().size(), 4);
    EXPECT_THROW(openImportSource({file_, QStringLiteral("别的"), {}}), Error);
}

// A table whose name looks like an option reaches the program as a name; a program that
// stalls or crashes is an error naming the file, within the time limit.
TEST_F(FakeMdbTools, TableNamesAfterOptionsAndNoWaitWithoutLimit)
{
    MdbTableSource dashed(file_, QStringLiteral("-x"));
    EXPECT_EQ(columnNames(dashed).size(), 4);

    const ChildLimits before = ChildLimits::current();
    ChildLimits::set({before.memoryBytes, 1});
    for (const QString& table : {QStringLiteral("慢表"), QStringLiteral("崩表")}) {
        try {
            MdbTableSource source(file_, table);
            QVariantList row;
            while (source.next(row)) {
            }
            ADD_FAILURE() << table.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("old file.mdb"))) << e.message().toStdString();
        }
    }
    ChildLimits::set(before);
}

} // namespace
