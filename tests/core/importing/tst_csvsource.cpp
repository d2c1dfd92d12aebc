#include "core/Error.h"
#include "core/importing/CsvSource.h"

#include "ImportFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto;
using kesto::test::allRows;
using kesto::test::columnNames;
using kesto::test::writeFile;

namespace {

struct CsvCase {
    const char* name;
    QByteArray bytes;
    QStringList header;
    QList<QStringList> rows;
};

class CsvReading : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvReading, ReadsHeaderAndRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    writeFile(path, GetParam().bytes);
    // A tiny piece size puts piece ends inside quoted fields and line ends.
    for (const qint64 chunk : {qint64(1) << 20, qint64(3)}) {
        CsvSource csv(path, chunk);
        EXPECT_EQ(columnNames(csv), GetParam().header) << chunk;
        EXPECT_EQ(allRows(csv), GetParam().rows) << chunk;
    }
}

const QStringList AB{QStringLiteral("a"), QStringLiteral("b")};

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReading,
    ::testing::Values(
        CsvCase{"plain", "a,b\n1,2\n3,4\n", AB, {{"1", "2"}, {"3", "4"}}},
        CsvCase{"crlf_and_no_last_newline", "a,b\r\n1,2\r\n3,4", AB, {{"1", "2"}, {"3", "4"}}},
        CsvCase{"quoted_comma_quote_newline", "a,b\n\"x,y\",\"say \"\"hi\"\"\"\n\"line1\nline2\",z\n", AB,
                {{"x,y", "say \"hi\""}, {"line1\nline2", "z"}}},
        CsvCase{"empty_fields_and_short_rows", "a,b\n,2\n1\n\"\",\n", AB, {{"", "2"}, {"1", ""}, {"", ""}}},
        CsvCase{"blank_lines_skipped", "a,b\n\n1,2\n\r\n3,4\n\n", AB, {{"1", "2"}, {"3", "4"}}},
        CsvCase{"trailing_empty_values_allowed", "a,b\n1,2,,\n", AB, {{"1", "2"}}},
        CsvCase{"header_trimmed_utf8_bom", "\xEF\xBB\xBF a ,b\n\xE5\xBC\xA0\xE4\xB8\x89,1\n", AB, {{"张三", "1"}}},
        CsvCase{"gb18030", QByteArray("\xD0\xD5\xC3\xFB,\xC4\xEA\xC1\xE4\n\xD5\xC5\xC8\xFD,25\n"),
                {QStringLiteral("姓名"), QStringLiteral("年龄")}, {{"张三", "25"}}},
        // Pieces of plain ASCII decide nothing: the first one with other bytes does.
        CsvCase{"ascii_start_then_utf8", "a,b\n1,2\n\xE5\xBC\xA0\xE4\xB8\x89,3\n", AB, {{"1", "2"}, {"张三", "3"}}},
        CsvCase{"ascii_start_then_gb18030", "a,b\n1,2\n\xD5\xC5\xC8\xFD,3\n", AB, {{"1", "2"}, {"张三", "3"}}},
        CsvCase{"cr_inside_a_field_dropped", "a,b\nx\ry,\"q\"z\n", AB, {{"xy", "qz"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCsv {
    const char* name;
    QByteArray bytes;
    const char* messagePart;
};

class CsvRefusing : public ::testing::TestWithParam<BadCsv> {};

TEST_P(CsvRefusing, SaysWhatIsWrong)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    writeFile(path, GetParam().bytes);
    try {
        CsvSource csv(path);
        allRows(csv);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().messagePart))) << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRefusing,
    ::testing::Values(BadCsv{"empty_file", "", "没有标题行"},
                      BadCsv{"unterminated_quote", "a,b\n1,\"open\n2,3\n", "第2行开始的引号"},
                      BadCsv{"more_values_than_header", "a,b\n1,2,3\n", "多于标题行"},
                      BadCsv{"utf8_then_gb", "a,b\n\xE5\xBC\xA0,1\n" + QByteArray(2 << 20, 'x') + "\n\xD5\xC5,2\n", "UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged copies of a quoted GB file: an Error or rows, never a crash or a hang.
TEST(CsvCorruption, DamagedFilesAreReadOrRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    const QByteArray good = "a,b,c\n\"x,\"\"y\"\"\",\xD5\xC5\xC8\xFD,3\r\n\"multi\nline\",,\n";
    test::forDamagedCopies(good, path, 3000, [&](int i) {
        CsvSource csv(path, 1 + i % 7);
        allRows(csv);
    });
}

TEST(CsvSourceFile, MissingFileIsRefused)
{
    EXPECT_THROW(CsvSource(QStringLiteral("/nonexistent/x.csv")), Error);
}

} // namespace
