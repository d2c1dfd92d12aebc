/*
 * Tests for CsvSource in four groups. A table of well-formed files checks the header and rows read
 * back at two piece sizes. A table of bad files checks the text of the Error message. A fuzz run
 * feeds thousands of damaged copies, and single tests cover a named encoding and a missing file.
 * Each test writes its bytes into a QTemporaryDir and reads them through the shared fixtures,
 * which turn every value into text so rows compare as string lists.
 */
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

// One well-formed file: name becomes the test's suffix, bytes is the whole file, header the column
// names expected and rows the values expected as text.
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
        // The encoding argument is left empty, so the reader chooses it itself; the third argument
        // is the piece size, 1 MiB and then 3 bytes, and each pass opens the file anew.
        CsvSource csv(path, {}, chunk);
        EXPECT_EQ(columnNames(csv), GetParam().header) << chunk;
        EXPECT_EQ(allRows(csv), GetParam().rows) << chunk;
    }
}

// The header most cases share; a short row is expected padded with empty text up to these two
// names, as the lone "1" row shows.
const QStringList AB{QStringLiteral("a"), QStringLiteral("b")};

// The last argument turns each case's name into its test name, so a failure shows which file
// broke.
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
        // A UTF-8 file is UTF-8 whatever it holds, not only when its letters are Chinese.
        CsvCase{"utf8_times_sign_and_emoji", "a,b\n3\xC3\x97" "4,\xF0\x9F\x98\x80\n", AB, {{"3×4", "😀"}}},
        CsvCase{"utf8_accents_yen_hangul", "a,b\ncaf\xC3\xA9,\xC2\xA5" "5 \xED\x95\x9C\n", AB, {{"café", "¥5 한"}}},
        // Old Mac files end their lines with a CR alone.
        CsvCase{"cr_only_line_ends", "a,b\r1,2\r\r3,\"x\ry\"\r", AB, {{"1", "2"}, {"3", "x\ry"}}},
        // In a file of LF lines a CR alone is text, as spreadsheets keep it.
        CsvCase{"lone_cr_inside_a_field_kept", "a,b\nx\ry,\"q\"z\n", AB, {{"x\ry", "qz"}}},
        CsvCase{"lone_cr_in_crlf_file_kept", "a,b\r\nx\ry,2\r\n", AB, {{"x\ry", "2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the reader must refuse; messagePart is text the Error message has to contain.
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
    // The refusal may come from the constructor or from reading rows, so both sit inside the try;
    // reaching FAIL means neither threw.
    try {
        CsvSource csv(path);
        allRows(csv);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().messagePart))) << e.message().toStdString();
    }
}

// In utf8_then_gb, 2 MiB of x puts the GB bytes far after UTF-8 bytes that already fixed the
// encoding; the expected line is 4: header, the UTF-8 row, the x line, then the GB row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRefusing,
    ::testing::Values(BadCsv{"empty_file", "", "没有标题行"},
                      BadCsv{"unterminated_quote", "a,b\n1,\"open\n2,3\n", "第2行开始的引号"},
                      BadCsv{"more_values_than_header", "a,b\n1,2,3\n", "多于标题行"},
                      BadCsv{"utf8_then_gb", "a,b\n\xE5\xBC\xA0,1\n" + QByteArray(2 << 20, 'x') + "\n\xD5\xC5,2\n",
                             "第4行的文字不是UTF-8编码"},
                      BadCsv{"neither_utf8_nor_gb", "a,b\n1,2\n\xD5\xC5\x80,3\n", "第3行的文字既不是UTF-8也不是GB18030"},
                      BadCsv{"neither_after_cr_only_lines", "a,b\r1,2\r\xFF,3\r", "第3行"},
                      BadCsv{"nul_byte", QByteArray("a,b\n1,x\0y\n", 10), "第2行有空字符（NUL）"},
                      BadCsv{"utf16_with_mark", QByteArray("\xFF\xFE" "a\0,\0b\0\n\0", 10), "UTF-16"},
                      BadCsv{"utf16_without_mark", QByteArray("a\0,\0b\0\n\0" "1\0,\0" "2\0\n\0", 16), "UTF-16"}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged copies of a quoted GB file: an Error or rows, never a crash or a hang.
TEST(CsvCorruption, DamagedFilesAreReadOrRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.csv"));
    // Mixes a doubled quote, GB bytes, a CRLF ending and a quoted newline, so damage can land in
    // each.
    const QByteArray good = "a,b,c\n\"x,\"\"y\"\"\",\xD5\xC5\xC8\xFD,3\r\n\"multi\nline\",,\n";
    // Piece sizes cycle from 1 to 7 bytes (1 + i % 7), so damage meets piece ends at many offsets.
    test::forDamagedCopies(good, path, 3000, [&](int i) {
        CsvSource csv(path, {}, 1 + i % 7);
        allRows(csv);
    });
}

// A named encoding reads the file in it; bytes it cannot read are kept, visibly.
TEST(CsvSourceFile, NamedEncodingIsReadAndKeepsWhatItCannotRead)
{
    struct NamedCase {
        const char* name;
        QByteArray bytes;
        const char* encoding;
        QString value;
    };
    // The encodings are named in different forms, a name, a number, upper case; the last case
    // reads GB bytes as UTF-8 and expects them kept as escaped hex beside the readable x.
    const QList<NamedCase> cases{
        {"gbk_by_name", "a\n\xD5\xC5\xC8\xFD\n", "gbk", QStringLiteral("张三")},
        {"cp1252_by_number", "a\ncaf\xE9 \x80\n", "1252", QStringLiteral("café €")},
        {"big5", "a\n\xA4\xA4\xA4\xE5\n", "BIG5", QStringLiteral("中文")},
        {"gb_read_as_utf8_keeps_bytes", "a\n\xD5\xC5x\n", "utf8", QStringLiteral("\\xD5\\xC5x")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    for (const NamedCase& c : cases) {
        writeFile(path, c.bytes);
        CsvSource csv(path, QString::fromLatin1(c.encoding));
        EXPECT_EQ(allRows(csv), (QList<QStringList>{{c.value}})) << c.name;
    }
    // An encoding the reader cannot use is refused when the source is built, before any row, and
    // the message repeats the name given.
    writeFile(path, "a\n1\n");
    for (const char* unreadable : {"UTF-16LE", "no-such-encoding"}) {
        try {
            CsvSource csv(path, QString::fromLatin1(unreadable));
            ADD_FAILURE() << unreadable;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(unreadable))) << e.message().toStdString();
        }
    }
}

TEST(CsvSourceFile, MissingFileIsRefused)
{
    // The Error comes from the constructor itself.
    EXPECT_THROW(CsvSource(QStringLiteral("/nonexistent/x.csv")), Error);
}

} // namespace
