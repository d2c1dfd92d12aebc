#include "reportdesigner/render/PdfTextLayer.h"

#include <gtest/gtest.h>

using namespace kesto::report;

namespace {

// Only the names a glyph reads back as change, and each keeps its length; glyph numbers
// that look like radicals, ranges counting up and other text stay.
TEST(PdfTextLayer, RadicalNamesReadAsTheirIdeographs)
{
    struct Case {
        const char* name;
        QByteArray in;
        QByteArray out;
        int changed;
    } cases[] = {
        {"array of names",
         "2 beginbfrange\n<0001> <0004> [<2F47> <0041> <2EDA> <671F>]\nendbfrange",
         "2 beginbfrange\n<0001> <0004> [<65E5> <0041> <9875> <671F>]\nendbfrange", 2},
        {"glyph numbers stay", "1 beginbfchar\n<2F47> <2F0A>\nendbfchar", "1 beginbfchar\n<2F47> <5165>\nendbfchar", 1},
        {"one-glyph range", "beginbfrange\n<2F00> <2F00> <2F42>\nendbfrange", "beginbfrange\n<2F00> <2F00> <6587>\nendbfrange", 1},
        {"counting range stays", "beginbfrange\n<0005> <0006> <2F08>\nendbfrange", "beginbfrange\n<0005> <0006> <2F08>\nendbfrange", 0},
        {"outside the maps", "(<2F47>) Tj beginbfchar\n<0003> <4EBA>\nendbfchar", "(<2F47>) Tj beginbfchar\n<0003> <4EBA>\nendbfchar", 0},
        {"unmapped radical", "beginbfchar\n<0003> <2E80>\nendbfchar", "beginbfchar\n<0003> <2E80>\nendbfchar", 0},
        {"unclosed map", "beginbfchar\n<0003> <2F47>\n", "beginbfchar\n<0003> <2F47>\n", 0},
    };
    for (Case& c : cases) {
        QByteArray pdf = c.in;
        EXPECT_EQ(unifyRadicalNames(pdf), c.changed) << c.name;
        EXPECT_EQ(pdf, c.out) << c.name;
    }
}

} // namespace
