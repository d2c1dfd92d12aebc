/*
 * Checks ImportValues::storable against a table of cases, one per way a source value meets a field
 * kind. Each case gives the field kind, the incoming value and the expected outcome, which is the
 * value stored, a thrown Error, or a null. Every case becomes its own named test through the gtest
 * parameter name. The expected value's type is compared as well as the value, so a whole number
 * that comes back as a double, or money that comes back as a number, fails.
 */
#include "core/Error.h"
#include "core/importing/ImportValues.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>
#include <limits>

using namespace kesto;

namespace {

// One conversion case. The name must be a valid gtest name, since it becomes the test's suffix.
struct ValueCase {
    const char* name;
    FieldKind kind;
    QVariant in;
    QVariant out; // Refused, or the value stored (invalid: NULL)
};

// Marks a case where storable must throw. A case whose expected text is literally "<refused>"
// would also be read as a refusal.
const QVariant Refused = QStringLiteral("<refused>");

class ImportValueConversion : public ::testing::TestWithParam<ValueCase> {};

// Refusals are checked first, then nulls, and only then a stored value, because an invalid
// expected value cannot be compared by type.
TEST_P(ImportValueConversion, StoresOrRefuses)
{
    const ValueCase& c = GetParam();
    if (c.out == Refused) {
        EXPECT_THROW(ImportValues::storable(c.kind, c.in), Error);
        return;
    }
    const QVariant got = ImportValues::storable(c.kind, c.in);
    // An invalid expected QVariant means the stored value must be null of any type, as for blank
    // text into a number field.
    if (!c.out.isValid()) {
        EXPECT_TRUE(got.isNull());
        return;
    }
    // QVariant equality compares numbers across types, so qlonglong 25 equals the double 25.0. The
    // separate type check is what proves an integer field gets qlonglong and a currency field gets
    // QString.
    EXPECT_EQ(got.typeId(), c.out.typeId()) << got.typeName();
    EXPECT_EQ(got, c.out) << got.toString().toStdString();
}

// A date with a time of day. It shows that a Date field drops the time and a Time field drops the
// date.
const QDateTime Noon(QDate(2000, 10, 12), QTime(12, 29, 10));

// For money, 0.1 + 0.2 is 0.30000000000000004 as a double and is stored as "0.3000", while
// qlonglong 3 is stored as "3". Blank text into a number is null rather than refused, and "1,5" is
// refused because a comma is no decimal point here.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportValueConversion,
    ::testing::Values(
        ValueCase{"text_into_text", FieldKind::String, QStringLiteral(" 张三 "), QStringLiteral(" 张三 ")},
        ValueCase{"number_text_into_integer", FieldKind::Integer, QStringLiteral("25"), qlonglong(25)},
        ValueCase{"letters_into_integer", FieldKind::Integer, QStringLiteral("abc"), Refused},
        ValueCase{"letters_into_float", FieldKind::Float, QStringLiteral("1,5"), Refused},
        ValueCase{"whole_double_into_integer", FieldKind::Integer, 25.0, qlonglong(25)},
        ValueCase{"fraction_into_integer", FieldKind::Integer, 2.5, Refused},
        ValueCase{"integer_into_float", FieldKind::Float, qlonglong(3), 3.0},
        // Money as exact decimal text to 4 places, as every other write of it.
        ValueCase{"integer_into_currency", FieldKind::Currency, qlonglong(3), QStringLiteral("3")},
        ValueCase{"double_into_currency", FieldKind::Currency, 0.1 + 0.2, QStringLiteral("0.3000")},
        ValueCase{"infinity_into_currency", FieldKind::Currency, std::numeric_limits<double>::infinity(), Refused},
        ValueCase{"double_into_text", FieldKind::String, 0.1, QStringLiteral("0.1")},
        ValueCase{"date_text_normalised", FieldKind::Date, QStringLiteral("2000-1-2"), QStringLiteral("2000-01-02")},
        ValueCase{"date_time_text_into_date", FieldKind::Date, QStringLiteral("2000-10-12 00:00:00"),
                  QStringLiteral("2000-10-12")},
        ValueCase{"date_time_into_date", FieldKind::Date, Noon, QStringLiteral("2000-10-12")},
        ValueCase{"date_time_into_time", FieldKind::Time, Noon, QStringLiteral("12:29:10")},
        ValueCase{"date_time_into_date_time", FieldKind::DateTime, Noon, QStringLiteral("2000-10-12 12:29:10")},
        ValueCase{"date_into_date_time", FieldKind::DateTime, QDate(2000, 10, 12), QStringLiteral("2000-10-12 00:00:00")},
        ValueCase{"date_into_integer", FieldKind::Integer, QDate(2000, 10, 12), Refused},
        ValueCase{"bad_date_text", FieldKind::Date, QStringLiteral("2000-13-40"), Refused},
        ValueCase{"time_text", FieldKind::Time, QStringLiteral("9:5"), QStringLiteral("09:05:00")},
        ValueCase{"true_into_integer", FieldKind::Integer, true, qlonglong(1)},
        ValueCase{"false_into_text", FieldKind::String, false, QStringLiteral("False")},
        ValueCase{"bytes_into_picture", FieldKind::Graphic, QByteArray("\x89PNG"), QByteArray("\x89PNG")},
        ValueCase{"bytes_into_memo", FieldKind::Memo, QByteArray("\x89PNG"), Refused},
        ValueCase{"text_into_file_field", FieldKind::Blob, QStringLiteral("abc"), Refused},
        ValueCase{"empty_text_into_number_is_null", FieldKind::Float, QStringLiteral("  "), QVariant()},
        ValueCase{"null_stays_null", FieldKind::Date, QVariant(), QVariant()}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
