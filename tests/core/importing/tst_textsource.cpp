/*
 * Tests the plain-text import path. TextSplit cuts a line at runs of blanks, at fixed character
 * widths or at fixed byte widths of an encoding. TextChunks::guess names a file's encoding, and
 * TextSource reads a whole file through a TextLayout into rows of strings. The split tests are
 * table driven, with each case named after what it covers, while the file tests write a temporary
 * file and compare every row through allRows.
 */
#include "core/Error.h"
#include "core/importing/TextChunks.h"
#include "core/importing/TextSource.h"
#include "core/importing/TextSplit.h"
#include "core/text/TextCodec.h"

#include "ImportFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto;
using kesto::test::allRows;
using kesto::test::writeFile;

namespace {

// Holds one line, the column count n and the pieces expected back. n caps the number of pieces but
// does not pad them, as the fewer_pieces case shows.
struct BlankCase {
    const char* name;
    QString line;
    int n;
    QStringList pieces;
};

class BlankSplit : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankSplit, CutsAtRunsOfBlanks)
{
    EXPECT_EQ(TextSplit::blanks(GetParam().line, GetParam().n), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankSplit,
    ::testing::Values(BlankCase{"spaces_and_tab", QStringLiteral("  张三   25\t男 "), 3, {"张三", "25", "男"}},
                      BlankCase{"more_pieces_than_columns", QStringLiteral("a b c d"), 2, {"a", "b"}},
                      BlankCase{"fewer_pieces", QStringLiteral("a"), 3, {"a"}},
                      BlankCase{"full_width_space_is_text", QStringLiteral("张　三 25"), 2, {"张　三", "25"}},
                      BlankCase{"blank_line", QStringLiteral(" \t "), 2, {}},
                      BlankCase{"no_columns", QStringLiteral("a b"), 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Widths count the QString's characters. In the chinese case a width of 4 takes 张三 and two spaces,
// which are trimmed to leave 张三.
struct WidthCase {
    const char* name;
    QString line;
    QList<int> widths;
    QStringList pieces;
};

class FixedWidthSplit : public ::testing::TestWithParam<WidthCase> {};

TEST_P(FixedWidthSplit, CutsExactColumns)
{
    EXPECT_EQ(TextSplit::fixedWidths(GetParam().line, GetParam().widths), GetParam().pieces);
}

// A short line gives an empty last piece instead of dropping it, and characters past the last
// width, such as HIJ, are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedWidthSplit,
    ::testing::Values(WidthCase{"separated", QStringLiteral("AB CDE FG"), {3, 4, 2}, {"AB", "CDE", "FG"}},
                      // Without separators no piece takes its neighbour's first character.
                      WidthCase{"packed", QStringLiteral("ABCDEFG"), {2, 3, 2}, {"AB", "CDE", "FG"}},
                      WidthCase{"chinese", QStringLiteral("张三  25男"), {4, 2, 1}, {"张三", "25", "男"}},
                      WidthCase{"short_line", QStringLiteral("AB C"), {3, 4, 2}, {"AB", "C", ""}},
                      WidthCase{"longer_line_cut", QStringLiteral("AB CDE FGHIJ"), {3, 4, 2}, {"AB", "CDE", "FG"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ByteWidthCase {
    const char* name;
    QByteArray line;
    const char* encoding;
    QList<int> widths;
    QStringList pieces;
};

class FixedByteWidthSplit : public ::testing::TestWithParam<ByteWidthCase> {};

// Files aligned by their bytes: a Chinese character is two columns wide in GBK.
TEST_P(FixedByteWidthSplit, CutsByTheBytesOfTheEncoding)
{
    const ByteWidthCase& c = GetParam();
    const QString encoding = QString::fromLatin1(c.encoding);
    QStringList got;
    ByteConverter converter(encoding);
    for (const QByteArrayView piece : TextSplit::fixedWidthBytes(c.line, c.widths, encoding))
        got << TextSplit::trimmed(converter.toText(piece, true));
    EXPECT_EQ(got, c.pieces);
}

// In gbk_names, 张三 is four GB18030 bytes plus two spaces, so its width is 6. In utf8_names the
// same name is six bytes plus two spaces, so its width is 8, and 男 takes 3. In the cut-inside case
// the first width of 3 ends inside 三, and the expected pieces are 张三, then 李, then nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedByteWidthSplit,
    ::testing::Values(
        ByteWidthCase{"gbk_names", toGb18030(QStringLiteral("张三  25男")), "GB18030", {6, 2, 2}, {"张三", "25", "男"}},
        ByteWidthCase{"gbk_mixed", toGb18030(QStringLiteral("A张B 李")), "GB18030", {3, 2, 2}, {"A张", "B", "李"}},
        ByteWidthCase{"utf8_names", QStringLiteral("张三  25男").toUtf8(), "UTF-8", {8, 2, 3}, {"张三", "25", "男"}},
        // A width that ends inside a character leaves it whole to the piece it began in.
        ByteWidthCase{"gbk_cut_inside_character", toGb18030(QStringLiteral("张三李")), "GB18030", {3, 2, 2},
                      {"张三", "李", ""}},
        ByteWidthCase{"gb18030_four_byte_character", toGb18030(QStringLiteral("😀ab")), "GB18030", {4, 2},
                      {"😀", "ab"}},
        ByteWidthCase{"single_byte_page", "caf\xE9 12", "CP1252", {4, 3}, {"café", "12"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextSourceFile, ChineseFixedWidthFileIsCutByItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    writeFile(path, toGb18030(QStringLiteral("张三   25男\r\n欧阳修  8男\r\n")));
    TextLayout layout;
    layout.split = TextLayout::Split::FixedWidths;
    // The widths span bytes of the GB18030 file. On the first line, 张三 plus two blanks fill 6, a
    // blank and 25 fill 3, and 男 fills 2. On the second line, 欧阳修 alone fills 6.
    layout.widths = {6, 3, 2};
    TextSource source(path, layout);
    EXPECT_EQ(allRows(source), (QList<QStringList>{{"张三", "25", "男"}, {"欧阳修", "8", "男"}}));
}

// A UTF-8 file with a multiplication sign or an emoji is UTF-8; CR alone ends a line.
TEST(TextSourceFile, Utf8SymbolsAndCrOnlyLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    writeFile(path, QStringLiteral("3×4 😀\r2×2 é\r").toUtf8());
    TextLayout layout;
    // Only the column count is set, so each line is cut at blanks, and the lone CR after each line
    // must end it.
    layout.columns = 2;
    TextSource source(path, layout);
    EXPECT_EQ(allRows(source), (QList<QStringList>{{"3×4", "😀"}, {"2×2", "é"}}));
    EXPECT_EQ(TextChunks::guess(path), QStringLiteral("UTF-8"));
}

TEST(TextSourceFile, GuessNamesTheEncodingOrNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    struct GuessCase {
        QByteArray bytes;
        const char* guess;
    };
    for (const GuessCase& c : {GuessCase{toGb18030(QStringLiteral("张三 25\n")), "GB18030"},
                               GuessCase{QStringLiteral("张三 25\n").toUtf8(), "UTF-8"},
                               GuessCase{"plain ascii\n", "UTF-8"},
                               GuessCase{"\xD5\xC5\x80\n", ""}}) {
        writeFile(path, c.bytes);
        // An empty expected string means guess names no encoding for those bytes.
        EXPECT_EQ(TextChunks::guess(path), QString::fromLatin1(c.guess)) << c.guess;
    }
    // The explicit length of 6 keeps the zero bytes in the array. For these bytes guess must throw
    // Error instead of returning a name.
    writeFile(path, QByteArray("\xFF\xFE" "a\0\n\0", 6));
    EXPECT_THROW(TextChunks::guess(path), Error);
}

TEST(TextSourceFile, ReadsGbAndUtf8LinesKeepingLineNumbers)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("  张三   25\t男 \r\n\r\n李四 30\n");
    for (const QByteArray& bytes : {toGb18030(text), text.toUtf8()}) {
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        writeFile(path, bytes);
        TextLayout layout;
        layout.columns = 3;
        TextSource source(path, layout);
        EXPECT_EQ(test::columnNames(source), (QStringList{"1", "2", "3"}));
        // The empty line between the two rows is kept as a row of three empty strings, so row
        // positions follow the file's lines. The short last line is padded to three columns.
        EXPECT_EQ(allRows(source), (QList<QStringList>{{"张三", "25", "男"}, {"", "", ""}, {"李四", "30", ""}}));
    }
}

TEST(TextSourceFile, FixedWidthsTakeTheirCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    writeFile(path, "AB CDE FG\n");
    TextLayout layout;
    layout.split = TextLayout::Split::FixedWidths;
    // layout.columns is left unset, and the three widths give three columns.
    layout.widths = {3, 4, 2};
    TextSource source(path, layout);
    EXPECT_EQ(allRows(source), (QList<QStringList>{{"AB", "CDE", "FG"}}));
}

} // namespace
