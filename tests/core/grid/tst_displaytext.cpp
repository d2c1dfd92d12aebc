/*
 * Checks the text a grid cell shows. hashDotHash rounds numbers to at most two decimals, whether
 * they come as doubles or as decimal text, and drops trailing zeros and negative zero. displayText
 * picks the formatting from the FieldKind: numeric kinds go through that rounding, while dates,
 * memos, pictures and other values get their own forms.
 */
#include "core/grid/DisplayText.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace kesto;

// Rounding is half-up even where the binary double lies just below the half, as with 1.005 and
// 2.675. -0.004 rounds to zero and must not show a minus sign, and 1e20 is written out in full
// rather than in exponent form.
TEST(DisplayText, NumbersShowAtMostTwoDecimals)
{
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {0, "0"},           {1.5, "1.5"},          {10, "10"},          {3.14159, "3.14"},
        {2.675, "2.68"},    {1.005, "1.01"},       {9.999, "10"},       {0.5, "0.5"},
        {-1.239, "-1.24"},  {-0.004, "0"},         {0.005, "0.01"},     {1234567.891, "1234567.89"},
        {1e20, "100000000000000000000"},           {99.995, "100"},     {0.001, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hashDotHash(c.value), QString::fromLatin1(c.shown)) << c.value;
}

// Text that is not a plain decimal, such as "abc", empty text or the exponent form "1e5", comes
// back unchanged; a leading point gains a zero.
TEST(DisplayText, DecimalTextIsRoundedExactly)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"12.3450", "12.35"}, {"-0.001", "0"}, {"100.0000", "100"}, {".5", "0.5"},
        {"-7", "-7"},         {"abc", "abc"},  {"", ""},            {"1e5", "1e5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hashDotHash(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
}

TEST(DisplayText, CellsFollowTheFieldKind)
{
    EXPECT_EQ(displayText(QVariant(2.0 / 3), FieldKind::Float), QStringLiteral("0.67"));
    EXPECT_EQ(displayText(QVariant(QStringLiteral("19.9900")), FieldKind::BCD), QStringLiteral("19.99"));
    EXPECT_EQ(displayText(QVariant(5), FieldKind::Currency), QStringLiteral("5"));
    EXPECT_EQ(displayText(QVariant(2.0 / 3), FieldKind::String), QVariant(2.0 / 3).toString());
    // A null double shows as empty text, not as 0.
    EXPECT_EQ(displayText(QVariant(QMetaType(QMetaType::Double)), FieldKind::Float), QString());
    EXPECT_EQ(displayText(QVariant(QDate(2007, 9, 1)), FieldKind::Date), QStringLiteral("2007-09-01"));
    EXPECT_EQ(displayText(QVariant(QStringLiteral("2007-09-01 00:00:00")), FieldKind::Date),
              QStringLiteral("2007-09-01"));
    EXPECT_EQ(displayText(QVariant(QStringLiteral("2007-09-01T08:30:00")), FieldKind::DateTime),
              QStringLiteral("2007-09-01 08:30:00"));
    // The memo's CRLF line break becomes a single space, so the cell stays on one line.
    EXPECT_EQ(displayText(QVariant(QStringLiteral("第一行\r\n第二行")), FieldKind::Memo), QStringLiteral("第一行 第二行"));
    // Graphic and blob cells never show their bytes: lower case marks an empty or null value,
    // upper case one that holds data.
    EXPECT_EQ(displayText(QVariant(), FieldKind::Graphic), QStringLiteral("(graphic)"));
    EXPECT_EQ(displayText(QVariant(QByteArray("x")), FieldKind::Graphic), QStringLiteral("(GRAPHIC)"));
    EXPECT_EQ(displayText(QVariant(QByteArray()), FieldKind::Blob), QStringLiteral("(blob)"));
    EXPECT_EQ(displayText(QVariant(QByteArray("x")), FieldKind::Blob), QStringLiteral("(BLOB)"));
    EXPECT_EQ(displayText(QVariant(true), FieldKind::String), QStringLiteral("True"));
}
