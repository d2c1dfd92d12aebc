#include "core/Error.h"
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

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedWidthSplit,
    ::testing::Values(WidthCase{"separated", QStringLiteral("AB CDE FG"), {3, 4, 2}, {"AB", "CDE", "FG"}},
                      // Without separators no piece takes its neighbour's first character.
                      WidthCase{"packed", QStringLiteral("ABCDEFG"), {2, 3, 2}, {"AB", "CDE", "FG"}},
                      WidthCase{"chinese", QStringLiteral("张三  25男"), {4, 2, 1}, {"张三", "25", "男"}},
                      WidthCase{"short_line", QStringLiteral("AB C"), {3, 4, 2}, {"AB", "C", ""}},
                      WidthCase{"longer_line_cut", QStringLiteral("AB CDE FGHIJ"), {3, 4, 2}, {"AB", "CDE", "FG"}}),
    [](const auto& info) { return std::string(info.param.name); });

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
    layout.widths = {3, 4, 2};
    TextSource source(path, layout);
    EXPECT_EQ(allRows(source), (QList<QStringList>{{"AB", "CDE", "FG"}}));
}

} // namespace
