/*
 * Checks TextCodec. decodeText chooses UTF-8 with a byte-order mark, UTF-8, or GB18030 for a
 * file's bytes, and encodeText writes the decoded text back to exactly the original bytes,
 * including bytes that do not decode and text added around them. A random test covers round trips
 * of arbitrary buffers. The import helpers are also covered: guessEncoding, encodingName and
 * ByteConverter.
 */
#include "core/text/TextCodec.h"
#include "core/Error.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using kesto::TextEncoding;

namespace {

QByteArray gb(const QString& text)
{
    return kesto::toGb18030(text);
}

// Gives readable encoding names for failure messages. "?" covers any value outside the three
// listed.
const char* nameOf(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Utf8: return "utf8";
    case TextEncoding::Utf8Bom: return "utf8-bom";
    case TextEncoding::Gb18030: return "gb18030";
    }
    return "?";
}

} // namespace

TEST(TextCodec, ChoosesTheEncodingTheBytesWereWrittenIn)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        QString text;
    } cases[] = {
        // Short GB texts whose bytes happen to be well-formed UTF-8 as well.
        {"gb 模", gb(QStringLiteral("SysName=模")), TextEncoding::Gb18030, QStringLiteral("SysName=模")},
        {"gb 系统", gb(QStringLiteral("[系统]")), TextEncoding::Gb18030, QStringLiteral("[系统]")},
        {"gb 谢石 叶", gb(QStringLiteral("谢石=叶\r\n")), TextEncoding::Gb18030, QStringLiteral("谢石=叶\r\n")},
        {"gb 商品", gb(QStringLiteral("商品=库存")), TextEncoding::Gb18030, QStringLiteral("商品=库存")},
        {"utf8 模", QStringLiteral("SysName=模").toUtf8(), TextEncoding::Utf8, QStringLiteral("SysName=模")},
        {"utf8 punctuation", QStringLiteral("名称=（商品）：“甲”—①").toUtf8(), TextEncoding::Utf8,
         QStringLiteral("名称=（商品）：“甲”—①")},
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + QStringLiteral("é模").toUtf8(), TextEncoding::Utf8Bom,
         QStringLiteral("é模")},
        {"ascii", QByteArray("[Form]\r\nStar=1\r\n"), TextEncoding::Gb18030, QStringLiteral("[Form]\r\nStar=1\r\n")},
        {"empty", QByteArray(), TextEncoding::Gb18030, QString()},
    };
    // Short GB text whose bytes are also valid UTF-8 is still read as GB18030. Pure ASCII and
    // empty input count as GB18030 too. Every case must encode back to its input bytes.
    for (const Case& c : cases) {
        const kesto::DecodedText d = kesto::decodeText(c.bytes);
        EXPECT_EQ(nameOf(d.encoding), std::string(nameOf(c.encoding))) << c.name;
        EXPECT_EQ(d.text, c.text) << c.name;
        EXPECT_EQ(kesto::encodeText(d.text, d.encoding), c.bytes) << c.name;
    }
}

// Latin letters in a UTF-8 file without a byte-order mark are read as GB18030 (the
// rule above); the bytes still come back exactly.
TEST(TextCodec, LatinUtf8WithoutAMarkIsReadAsGbAndKeptByteForByte)
{
    const QByteArray bytes = QStringLiteral("Name=café").toUtf8();
    const kesto::DecodedText d = kesto::decodeText(bytes);
    // The é bytes decode to other characters as GB18030, so only the ASCII start is checked. The
    // round trip still restores the bytes.
    EXPECT_EQ(d.encoding, TextEncoding::Gb18030);
    EXPECT_TRUE(d.text.startsWith(QStringLiteral("Name=caf")));
    EXPECT_EQ(kesto::encodeText(d.text, d.encoding), bytes);
}

TEST(TextCodec, BytesThatDoNotDecodeAreWrittenBackAsTheyWere)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString readable; // what the text starts with
    } cases[] = {
        {"gb 0x80 0xFF", QByteArray("SysName=") + gb(QStringLiteral("该")) + "\xFF\x80\r\n", QStringLiteral("SysName=该")},
        {"gb cut-off lead byte at the end", gb(QStringLiteral("商品=甲")) + "\xB8", QStringLiteral("商品=甲")},
        {"gb cut-off four-byte sequence", gb(QStringLiteral("甲")) + "\x81\x30\r\n", QStringLiteral("甲")},
        {"utf-16 with its mark", QByteArray("\xFF\xFE[\0F\0]\0", 8), QString()},
        {"utf8 bom with a stray byte", QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称=甲").toUtf8() + "\xC4\r\n",
         QStringLiteral("名称=甲")},
        {"utf8 bom with a surrogate and an overlong", QByteArray("\xEF\xBB\xBF" "a\xED\xA0\x80" "b\xC0\xAF"),
         QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        const kesto::DecodedText d = kesto::decodeText(c.bytes);
        EXPECT_TRUE(d.text.startsWith(c.readable)) << c.name;
        // Hex strings are compared so a failure prints the differing bytes.
        EXPECT_EQ(kesto::encodeText(d.text, d.encoding).toHex(' '), c.bytes.toHex(' ')) << c.name;
        // Text added around the kept bytes is encoded normally beside them.
        const bool bom = d.encoding == TextEncoding::Utf8Bom;
        const TextEncoding plain = bom ? TextEncoding::Utf8 : d.encoding;
        // With a byte-order mark, the mark stays first and the added text is encoded as plain
        // UTF-8 on either side of the kept bytes.
        const QByteArray expected = (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray())
                                    + kesto::encodeText(QStringLiteral("新"), plain) + c.bytes.mid(bom ? 3 : 0)
                                    + kesto::encodeText(QStringLiteral("末"), plain);
        EXPECT_EQ(kesto::encodeText(QStringLiteral("新") + d.text + QStringLiteral("末"), d.encoding).toHex(' '),
                  expected.toHex(' '))
            << c.name;
    }
}

TEST(TextCodec, AnyBytesRoundTripExactly)
{
    // A fixed seed gives the same 3000 buffers on every run, each 1 to 39 bytes long.
    QRandomGenerator random(20261213);
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes(int(random.bounded(1, 40)), '\0');
        for (char& b : bytes) {
            // Half the buffers lean to GB-like bytes, half are anything.
            b = char(i % 2 ? random.bounded(256) : (random.bounded(3) ? random.bounded(0x81, 0xFF) : random.bounded(0x20, 0x80)));
        }
        const kesto::DecodedText d = kesto::decodeText(bytes);
        ASSERT_EQ(kesto::encodeText(d.text, d.encoding).toHex(' '), bytes.toHex(' ')) << nameOf(d.encoding);
    }
}

TEST(TextCodec, SupplementaryCharactersAreNotTakenForKeptBytes)
{
    // U+20080 is the surrogate pair D840 DC80; its low half lies in the kept-byte range.
    const QString text = QString::fromUcs4(U"甲\U00020080乙");
    for (TextEncoding e : {TextEncoding::Gb18030, TextEncoding::Utf8Bom}) {
        // Encoding must not swap the character for '?', and decoding must give back the same text.
        const QByteArray bytes = kesto::encodeText(text, e);
        EXPECT_FALSE(bytes.contains('?')) << nameOf(e);
        EXPECT_EQ(kesto::decodeText(bytes).text, text) << nameOf(e);
    }
}

// Imports: whatever is valid UTF-8 is UTF-8, not only Chinese text.
TEST(ImportEncoding, GuessTakesValidUtf8ThenGb18030ThenNeither)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* guess;
    } cases[] = {
        {"ascii", "a,b\n", "UTF-8"},
        {"utf8 times sign", "3\xC3\x97" "4", "UTF-8"},
        {"utf8 emoji", "\xF0\x9F\x98\x80", "UTF-8"},
        {"utf8 accent yen hangul", "caf\xC3\xA9 \xC2\xA5 \xED\x95\x9C", "UTF-8"},
        {"gb", "\xD5\xC5\xC8\xFD", "GB18030"},
        {"gb four bytes", "\x81\x30\x81\x30", "GB18030"},
        {"neither", "\xD5\xC5\x80", ""},
        {"cut in both", "ab\xE5", ""},
    };
    // Valid UTF-8 wins first, then GB18030. Bytes valid in neither, including UTF-8 cut off
    // mid-character, give an empty guess.
    for (const Case& c : cases)
        EXPECT_EQ(kesto::guessEncoding(c.bytes), QString::fromLatin1(c.guess)) << c.name;
}

TEST(ImportEncoding, NamesAreCanonicalAndOnlyAsciiCompatibleOnesRead)
{
    struct Case {
        const char* given;
        const char* name;
    } cases[] = {
        {"utf8", "UTF-8"}, {"UTF-8", "UTF-8"}, {"gbk", "GBK"},   {"1252", "CP1252"},   {" big5 ", "BIG5"},
        {"866", "CP866"},  {"UTF-16", ""},     {"UTF-16LE", ""}, {"no-such-page", ""}, {"", ""},
    };
    // Names are trimmed and upper-cased, and bare numbers get a CP prefix. UTF-16 forms, unknown
    // names and an empty name give an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(kesto::encodingName(QString::fromLatin1(c.given)), QString::fromLatin1(c.name)) << c.given;
}

TEST(ImportEncoding, ConverterStopsAtOrKeepsBytesItCannotRead)
{
    kesto::ByteConverter gb(QStringLiteral("GB18030"));
    const QByteArray bytes("\xD5\xC5\x80" "x");
    // In both cases bad matches the offset of the unreadable byte: 2 here and 1 for the UTF-8 case
    // below.
    EXPECT_EQ(gb.toUtf8(bytes, false).bad, 2);
    // With true, an unreadable byte stays in the text as a \xNN escape and reading goes on after
    // it.
    EXPECT_EQ(gb.toText(bytes, true), QStringLiteral("张\\x80x"));
    kesto::ByteConverter utf8(QStringLiteral("UTF-8"));
    EXPECT_EQ(utf8.toUtf8("a\xFF", false).bad, 1);
    EXPECT_EQ(utf8.toText("a\xFF" "b", true), QStringLiteral("a\\xFFb"));
    EXPECT_EQ(utf8.toText("ascii", false), QStringLiteral("ascii"));
    // An unknown encoding name throws kesto::Error when the converter is constructed.
    EXPECT_THROW(kesto::ByteConverter(QStringLiteral("NO-SUCH-PAGE")), kesto::Error);
}
