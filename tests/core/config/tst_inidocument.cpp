#include "core/config/IniDocument.h"

#include <gtest/gtest.h>

using kesto::IniDocument;
using kesto::IniEntries;

namespace {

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
    for (const QString& text : {sample, QStringLiteral("[a]\nx=1\n"), QStringLiteral("[a]\nx=1"),
                                QStringLiteral("")}) {
        EXPECT_EQ(IniDocument::parse(text).toText(), text);
    }
}

TEST(IniDocument, NamesMatchWithoutRegardToCase)
{
    const IniDocument d = IniDocument::parse(sample);
    EXPECT_EQ(d.value(QStringLiteral("form"), QStringLiteral("SYSNAME")), QStringLiteral("星岚"));
    EXPECT_EQ(d.value(QStringLiteral("FORM"), QStringLiteral("netpath")), QString());
    EXPECT_FALSE(d.value(QStringLiteral("Form"), QStringLiteral("missing")).has_value());
    EXPECT_FALSE(d.value(QStringLiteral("nosection"), QStringLiteral("SysName")).has_value());
    EXPECT_TRUE(d.hasSection(QStringLiteral("进销存table")));
}

TEST(IniDocument, KeysAreListedInFileOrder)
{
    const IniDocument d = IniDocument::parse(sample);
    EXPECT_EQ(d.keys(QStringLiteral("SysName")), (QStringList{QStringLiteral("进销存"), QStringLiteral("人事")}));
    EXPECT_EQ(d.sections(), (QStringList{QStringLiteral("Form"), QStringLiteral("SysName"), QStringLiteral("进销存Table")}));
}

TEST(IniDocument, RewrittenKeyKeepsItsPlaceNewKeyGoesToTheEndOfItsSection)
{
    IniDocument d = IniDocument::parse(sample);
    d.setValue(QStringLiteral("sysname"), QStringLiteral("进销存"), QStringLiteral("库存"));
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

    d.eraseSection(QStringLiteral("form"));
    EXPECT_FALSE(d.hasSection(QStringLiteral("Form")));
    EXPECT_FALSE(d.toText().contains(QStringLiteral("a comment")));
}

TEST(IniDocument, RemoveKeyAndMissingThingsAreNoOps)
{
    IniDocument d = IniDocument::parse(sample);
    d.removeKey(QStringLiteral("SysName"), QStringLiteral("人事"));
    d.removeKey(QStringLiteral("SysName"), QStringLiteral("nothing"));
    d.removeKey(QStringLiteral("Nothing"), QStringLiteral("x"));
    d.eraseSection(QStringLiteral("Nothing"));
    EXPECT_EQ(d.keys(QStringLiteral("SysName")), QStringList{QStringLiteral("进销存")});
}

TEST(IniDocument, ValueKeepsEqualsSignsAndTrimsBlanks)
{
    const IniDocument d = IniDocument::parse(QStringLiteral("[f]\n 金额 = 单价*数量=x \n"));
    EXPECT_EQ(d.value(QStringLiteral("f"), QStringLiteral("金额")), QStringLiteral("单价*数量=x"));
}
