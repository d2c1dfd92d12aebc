// The workbook's XML reader over input handed over in pieces of every size, so that each
// tag, entity, line end and character is cut somewhere: the same tokens whatever the
// pieces, and damaged XML refused with a message saying where.

#include "core/Error.h"
#include "core/importing/XmlScanner.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kesto;

namespace {

// The tokens of `xml` read `piece` bytes at a time, one line each: "<name a=v>", "</name>",
// and the text between two tags joined from its pieces ("'text'"); last "error: ..." for a
// refusal (text read before it is left out: how much of it came depends on the pieces).
QStringList tokens(const QByteArray& xml, qsizetype piece)
{
    qsizetype at = 0;
    XmlScanner x(
        QStringLiteral("part.xml"),
        [&](char* into, qsizetype max) {
            const qsizetype n = std::min({max, piece, xml.size() - at});
            std::copy_n(xml.constData() + at, n, into);
            at += n;
            return n;
        },
        [](const QString& message) { throw Error(message); });
    QStringList out;
    QByteArray text;
    const auto flush = [&] {
        if (!text.isEmpty())
            out << QStringLiteral("'%1'").arg(QString::fromUtf8(text));
        text.clear();
    };
    try {
        for (auto t = x.next(); t != XmlScanner::EndDocument; t = x.next()) {
            if (t == XmlScanner::Text) {
                text += x.text();
                continue;
            }
            flush();
            if (t == XmlScanner::StartElement) {
                QString tag = QStringLiteral("<") + QString::fromUtf8(x.name());
                bool found = false;
                const auto show = [&](const char* name, QByteArrayView value) {
                    if (found)
                        tag += QStringLiteral(" %1=%2").arg(QLatin1String(name), QString::fromUtf8(value));
                };
                show("r", x.attribute("r", &found));
                show("t", x.attribute("t", &found));
                show("id", x.attribute("id", &found));
                show("code", x.attribute("code", &found));
                out << tag + QLatin1Char('>');
            } else {
                out << QStringLiteral("</%1>").arg(QString::fromUtf8(x.name()));
            }
        }
    } catch (const Error& e) {
        out << QStringLiteral("error: ") + e.message();
    }
    return out;
}

TEST(XmlScanner, SameTokensWhateverThePieces)
{
    const struct {
        const char* name;
        QByteArray xml;
        QStringList want;
    } cases[] = {
        {"declaration, comment, prefixes, empty elements",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<!-- a > b -->"
         "<x:row xmlns:x=\"urn:x\" r=\"1\"><x:c r='B1' t = \"s\" /><c/></x:row>",
         {"<row r=1>", "<c r=B1 t=s>", "</c>", "<c>", "</c>", "</row>"}},
        {"entities and character references, in text and attributes",
         "<t code=\"a&amp;b&lt;&#x4E2D;&#25991;\">&lt;&gt;&amp;&quot;&apos;&#x1F600;&#20013;</t>",
         {"<t code=a&b<中文>", "'<>&\"'😀中'", "</t>"}},
        {"line ends, and white space in attribute values",
         "<t code=\"a\tb\r\nc\">one\r\ntwo\rthree\n</t>", {"<t code=a b c>", "'one\ntwo\nthree\n'", "</t>"}},
        {"CDATA is text as it stands", "<t><![CDATA[a<b>&amp;]]>c</t>", {"<t>", "'a<b>&amp;c'", "</t>"}},
        {"a greater-than sign inside a quoted value", "<c r=\"a>b\"><v>1</v></c>", {"<c r=a>b>", "<v>", "'1'", "</v>", "</c>"}},
        {"text outside the root is not given", "\n<a>x</a>\n", {"<a>", "'x'", "</a>"}},
        {"UTF-8 text", "<t>螺丝，十字</t>", {"<t>", "'螺丝，十字'", "</t>"}},
        {"end tags that do not pair", "<a><b></a></b>", {"<a>", "<b>", "error: part.xml的第7字节：结束标记a不配对"}},
        {"a cut document", "<a><b>text", {"<a>", "<b>", "error: part.xml不完整"}},
        {"a cut tag", "<a><b r=\"1", {"<a>", "error: part.xml的第4字节：标记不完整"}},
        {"no element at all", "<?xml version=\"1.0\"?>", {"error: part.xml不完整"}},
        {"an unknown entity", "<a>x&nbsp;</a>", {"<a>", "error: part.xml的第5字节：不认识的实体&nbsp;"}},
        {"a bare ampersand", "<a>fish & chips, and a long line after them</a>",
         {"<a>", "error: part.xml的第9字节：“&”后不是实体"}},
        {"a reference to no character", "<a>&#xD800;</a>", {"<a>", "error: part.xml的第4字节：不认识的实体&#xD800;"}},
        {"a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
         {"error: part.xml的第1字节：有文档类型声明或不认识的标记，不能读取"}},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"GB2312\"?><a/>", {"error: part.xml的第1字节：编码gb2312不是UTF-8"}},
        {"UTF-16", QByteArray("\xFF\xFE<\0a\0/\0>\0", 10), {"error: part.xml不是UTF-8编码的"}},
        {"an attribute without quotes", "<a r=1/>", {"error: part.xml的第4字节：属性r的值没有引号"}},
        {"a less-than sign in a value", "<a r=\"<\"/>", {"error: part.xml的第4字节：属性r的值中有“<”"}},
    };
    for (const auto& c : cases)
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(1) << 16})
            EXPECT_EQ(tokens(c.xml, piece), c.want) << c.name << ", pieces of " << piece;
}

// A tag longer than the cap is refused, a text of any length passes in pieces; elements
// nested deeper than any workbook nests them are refused.
TEST(XmlScanner, LongTagsAndDeepNestingAreRefused)
{
    const QByteArray longText = "<a>" + QByteArray(XmlScanner::MaxTokenBytes + 100, 'x') + "</a>";
    const QStringList read = tokens(longText, qsizetype(1) << 16);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.at(1).size(), XmlScanner::MaxTokenBytes + 102);

    const QByteArray longTag = "<a " + QByteArray(XmlScanner::MaxTokenBytes + 100, 'x') + "=\"1\"/>";
    EXPECT_EQ(tokens(longTag, qsizetype(1) << 16).last(), QStringLiteral("error: part.xml中有超过16 MB的标记或文字"));

    QByteArray deep;
    for (int i = 0; i <= XmlScanner::MaxDepth; ++i)
        deep += "<a>";
    EXPECT_TRUE(tokens(deep, 4096).last().endsWith(QStringLiteral("元素嵌套太深")));
}

} // namespace
