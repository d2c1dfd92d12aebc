/*
 * Tests IniDocument, which parses INI text, reads and changes it in memory and turns it back into
 * text. The tests fix its rules: untouched text comes back identical, each line keeps its own
 * break and new lines take the file's first break, and names compare without regard to case. A
 * repeated key or section counts only where it first appears. Line breaks inside names or values
 * are refused before anything changes. sample is shared text with a comment, an empty value and
 * blank lines between sections.
 */
#include "core/Error.h"
#include "core/config/IniDocument.h"

#include <gtest/gtest.h>

using kesto::IniDocument;
using kesto::IniEntries;

namespace {

// CRLF breaks, a comment line, an empty NetPath value, blank lines between sections and non-ASCII
// names.
const QString sample = QStringLiteral(
    "[Form]\r\n"
    "SysName=星岚\r\n"
    "; a comment\r\n"
    "NetPath=\r\n"
    "\r\n"
    "[SysName]\r\n"
    "进销存=商品\r\n"
    "人事=员工\r\n"
    "\r\n"
    "[进销存Table]\r\n"
    "商品=商品\r\n");

} // namespace

TEST(IniDocument, RoundTripsUntouchedTextExactly)
{
    // Includes empty text, text without a final break, CR-only breaks, mixed breaks and stray
    // breaks before the first section; each must come back unchanged.
    for (const QString& text : {sample, QStringLiteral("[a]\nx=1\n"), QStringLiteral("[a]\nx=1"),
                                QStringLiteral(""), QStringLiteral("[a]\rx=1\r"), QStringLiteral("[a]\r\nx=1\ny=2\r\n"),
                                QStringLiteral("[a]\nx=1\r"), QStringLiteral("\r\r\n\n[a]\n\r")}) {
        EXPECT_EQ(IniDocument::parse(text).toText(), text);
    }
}

// Each line keeps its own break through a write; new lines take the file's first one.
TEST(IniDocument, LineBreaksAreKeptAsTheFileHasThem)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"crlf", QStringLiteral("[a]\r\nx=1\r\n[b]\r\n"), QStringLiteral("[a]\r\nx=2\r\nn=3\r\n[b]\r\n")},
        {"lf", QStringLiteral("[a]\nx=1\n[b]\n"), QStringLiteral("[a]\nx=2\nn=3\n[b]\n")},
        {"cr only", QStringLiteral("[a]\rx=1\r[b]\r"), QStringLiteral("[a]\rx=2\rn=3\r[b]\r")},
        {"mixed", QStringLiteral("[a]\nx=1\r\n[b]\r\n"), QStringLiteral("[a]\nx=2\r\nn=3\n[b]\r\n")},
        {"no final break", QStringLiteral("[b]\r\n[a]\r\nx=1"), QStringLiteral("[b]\r\n[a]\r\nx=2\r\nn=3")},
    };
    // x is rewritten in place and keeps its own break; n is appended to section a with the file's
    // first break. In the last row x=1 had no break: x=2 is given the first break so that n=3 can
    // follow, and n=3 ends the text without one.
    for (const Case& c : cases) {
        IniDocument d = IniDocument::parse(c.text);
        EXPECT_EQ(d.value(QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("1")) << c.name;
        d.setValue(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("2"));
        d.setValue(QStringLiteral("a"), QStringLiteral("n"), QStringLiteral("3"));
        EXPECT_EQ(d.toText(), c.expected) << c.name;
    }
    // Removing the last line of a file without a final break leaves it without one.
    IniDocument d = IniDocument::parse(QStringLiteral("[a]\nx=1\ny=2"));
    d.removeKey(QStringLiteral("a"), QStringLiteral("y"));
    EXPECT_EQ(d.toText(), QStringLiteral("[a]\nx=1"));
    // The new section [c] follows after the file's first break, and k=v again ends without one.
    d.setValue(QStringLiteral("c"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(d.toText(), QStringLiteral("[a]\nx=1\n[c]\nk=v"));
}

TEST(IniDocument, ASectionLineMayCarryAComment)
{
    // A section line may be followed by a ; comment and surrounded by blanks, and the name is
    // trimmed. Other text after ], a missing ], or a leading ; makes it no section line.
    struct Case {
        const char* line;
        const char* section; // nullptr: not a section line
    } cases[] = {
        {"[Form] ; 全局设置", "Form"}, {"[Form];c", "Form"}, {"  [ Form ]  ", "Form"}, {"[Form]", "Form"},
        {"[Form] x", nullptr}, {"[Form", nullptr}, {"; [Form]", nullptr},
    };
    for (const Case& c : cases) {
        // k=v follows the tested line, so the section that holds k shows how the line was parsed.
        const IniDocument d = IniDocument::parse(QStringLiteral("[Top]\n") + QString::fromUtf8(c.line) + QStringLiteral("\nk=v\n"));
        if (c.section) {
            EXPECT_EQ(d.sections(), (QStringList{QStringLiteral("Top"), QString::fromUtf8(c.section)})) << c.line;
            EXPECT_EQ(d.value(QString::fromUtf8(c.section), QStringLiteral("k")), QStringLiteral("v")) << c.line;
        } else {
            EXPECT_EQ(d.sections(), QStringList{QStringLiteral("Top")}) << c.line;
            EXPECT_EQ(d.value(QStringLiteral("Top"), QStringLiteral("k")), QStringLiteral("v")) << c.line;
        }
    }
}

// A line break would write lines of its own: `v\r\n[Evil]\r\nx=1` would add a section.
TEST(IniDocument, LineBreaksInNamesAndValuesAreRefusedAndNothingChanges)
{
    struct Case {
        const char* name;
        QString section, key, value;
    } cases[] = {
        {"value crlf", QStringLiteral("Form"), QStringLiteral("A"), QStringLiteral("v\r\n[Evil]\r\nx=1")},
        {"value lf", QStringLiteral("Form"), QStringLiteral("A"), QStringLiteral("line1\nline2=evil")},
        {"value cr", QStringLiteral("Form"), QStringLiteral("A"), QStringLiteral("a\rb=c")},
        {"key", QStringLiteral("Form"), QStringLiteral("A\nB"), QStringLiteral("1")},
        {"section", QStringLiteral("Form]\n[Evil"), QStringLiteral("A"), QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        IniDocument d = IniDocument::parse(sample);
        // Each row is tried through both setValue and rewriteSection.
        EXPECT_THROW(d.setValue(c.section, c.key, c.value), kesto::Error) << c.name;
        // The bad pair comes after a valid one, so every pair must be checked before anything is
        // written, as the unchanged text below shows.
        EXPECT_THROW(d.rewriteSection(c.section, {{QStringLiteral("ok"), QStringLiteral("1")}, {c.key, c.value}}), kesto::Error)
            << c.name;
        EXPECT_EQ(d.toText(), sample) << c.name;
    }
}

TEST(IniDocument, RepeatedKeysAndSectionsCountOnce)
{
    // entries(s) comes from the first [s] only and from the first of a and A.
    IniDocument d = IniDocument::parse(QStringLiteral("[s]\na=1\nA=2\nb=3\n[t]\nx=1\n[S]\nc=4\n"));
    EXPECT_EQ(d.entries(QStringLiteral("s")),
              (IniEntries{{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("3")}}));
    // k and K are the same key; the rewrite removes both [s] blocks and writes one new [s] at the
    // end.
    d.rewriteSection(QStringLiteral("s"), {{QStringLiteral("k"), QStringLiteral("1")},
                                           {QStringLiteral("m"), QStringLiteral("2")},
                                           {QStringLiteral("K"), QStringLiteral("3")}});
    // Every [s] goes; a key given twice is written once, in its first place, with its last value.
    EXPECT_EQ(d.toText(), QStringLiteral("[t]\nx=1\n[s]\nk=3\nm=2\n"));
}

TEST(IniDocument, NamesMatchWithoutRegardToCase)
{
    const IniDocument d = IniDocument::parse(sample);
    // Lookups ignore case.
    EXPECT_EQ(d.value(QStringLiteral("form"), QStringLiteral("SYSNAME")), QStringLiteral("星岚"));
    // NetPath= gives an empty string, while a missing key or section gives no value.
    EXPECT_EQ(d.value(QStringLiteral("FORM"), QStringLiteral("netpath")), QString());
    EXPECT_FALSE(d.value(QStringLiteral("Form"), QStringLiteral("missing")).has_value());
    EXPECT_FALSE(d.value(QStringLiteral("nosection"), QStringLiteral("SysName")).has_value());
    EXPECT_TRUE(d.hasSection(QStringLiteral("进销存table")));
}

TEST(IniDocument, KeysAreListedInFileOrder)
{
    const IniDocument d = IniDocument::parse(sample);
    // Keys and sections come back in the order they appear in the file.
    EXPECT_EQ(d.keys(QStringLiteral("SysName")), (QStringList{QStringLiteral("进销存"), QStringLiteral("人事")}));
    EXPECT_EQ(d.sections(), (QStringList{QStringLiteral("Form"), QStringLiteral("SysName"), QStringLiteral("进销存Table")}));
}

TEST(IniDocument, RewrittenKeyKeepsItsPlaceNewKeyGoesToTheEndOfItsSection)
{
    IniDocument d = IniDocument::parse(sample);
    // The existing key, found through a lowercase section name, is changed in its place.
    d.setValue(QStringLiteral("sysname"), QStringLiteral("进销存"), QStringLiteral("库存"));
    // The new key goes after the last key of its section, before the blank line.
    d.setValue(QStringLiteral("SysName"), QStringLiteral("财务"), QStringLiteral("账目"));
    EXPECT_EQ(d.entries(QStringLiteral("SysName")),
              (IniEntries{{QStringLiteral("进销存"), QStringLiteral("库存")},
                          {QStringLiteral("人事"), QStringLiteral("员工")},
                          {QStringLiteral("财务"), QStringLiteral("账目")}}));
    // The blank line that separates the section from the next one stays after it.
    EXPECT_TRUE(d.toText().contains(QStringLiteral("财务=账目\r\n\r\n[进销存Table]")));
}

TEST(IniDocument, NewSectionGoesToTheEnd)
{
    IniDocument d = IniDocument::parse(sample);
    // The new section is added at the end with the file's CRLF.
    d.setValue(QStringLiteral("TableVisite"), QStringLiteral("商品"), QStringLiteral("0"));
    EXPECT_EQ(d.sections().last(), QStringLiteral("TableVisite"));
    EXPECT_TRUE(d.toText().endsWith(QStringLiteral("[TableVisite]\r\n商品=0\r\n")));
}

TEST(IniDocument, EraseAndRewriteSectionInANewOrder)
{
    IniDocument d = IniDocument::parse(sample);
    d.rewriteSection(QStringLiteral("SysName"), {{QStringLiteral("人事"), QStringLiteral("员工")},
                                                 {QStringLiteral("进销存"), QStringLiteral("商品")}});
    EXPECT_EQ(d.keys(QStringLiteral("SysName")), (QStringList{QStringLiteral("人事"), QStringLiteral("进销存")}));
    // Rewriting erases the section and writes it again, which puts it at the end.
    EXPECT_EQ(d.sections().last(), QStringLiteral("SysName"));

    // Erasing drops the whole section, along with the comment line inside it.
    d.eraseSection(QStringLiteral("form"));
    EXPECT_FALSE(d.hasSection(QStringLiteral("Form")));
    EXPECT_FALSE(d.toText().contains(QStringLiteral("a comment")));
}

TEST(IniDocument, RemoveKeyAndMissingThingsAreNoOps)
{
    IniDocument d = IniDocument::parse(sample);
    d.removeKey(QStringLiteral("SysName"), QStringLiteral("人事"));
    // A missing key, a missing section and erasing a missing section each leave the text as it
    // was.
    d.removeKey(QStringLiteral("SysName"), QStringLiteral("nothing"));
    d.removeKey(QStringLiteral("Nothing"), QStringLiteral("x"));
    d.eraseSection(QStringLiteral("Nothing"));
    EXPECT_EQ(d.keys(QStringLiteral("SysName")), QStringList{QStringLiteral("进销存")});
}

TEST(IniDocument, ValueKeepsEqualsSignsAndTrimsBlanks)
{
    // Blanks around key and value are trimmed, and the line is split at its first =, so the value
    // keeps the later one.
    const IniDocument d = IniDocument::parse(QStringLiteral("[f]\n 金额 = 单价*数量=x \n"));
    EXPECT_EQ(d.value(QStringLiteral("f"), QStringLiteral("金额")), QStringLiteral("单价*数量=x"));
}
