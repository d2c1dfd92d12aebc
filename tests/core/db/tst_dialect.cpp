/*
 * Checks how the dialects spell column types, type names, literals and identifiers. Most tests
 * build SqliteDialect and PostgresDialect without a connection. They compare the type text for
 * each DType, the round trips between type names, DTypes and FieldKinds, the escaping of string
 * and date literals, and how SQLite classifies declared column types. Identifier quoting runs once
 * per backend on a live connection, because the keyword lists come from the SQLite library or from
 * the server.
 */
#include "core/db/PostgresDialect.h"
#include "core/db/SqliteDialect.h"

#include "support/TestDatabases.h"

#include <gtest/gtest.h>

using namespace kesto;

namespace {
// Empty fixture: the connection and dialect come from DatabaseTest for each backend.
class DialectOnConnection : public kesto::test::DatabaseTest {};
} // namespace

TEST(Dialect, ColumnTypesForEveryType)
{
    const SqliteDialect s;
    const PostgresDialect p;
    struct Case {
        DType type;
        const char* sqliteCreate;
        const char* sqliteAdded; // "" when not offered
        const char* pgCreate;
    } cases[] = {
        {DType::AutoInc, "INTEGER PRIMARY KEY AUTOINCREMENT", "", "SERIAL PRIMARY KEY"},
        {DType::String, "Varchar(12)", "VARCHAR(12)", "Varchar(12)"},
        {DType::Integer, "Integer", "INT", "Integer"},
        {DType::Float, "Float", "FLOAT", "Double Precision"},
        {DType::Currency, "Money", "", "Numeric(19,4)"},
        {DType::Date, "Date", "DATE", "Date"},
        {DType::DateTime, "DateTime", "", "Timestamp"},
        {DType::Time, "Varchar(20)", "TIME", "Varchar(20)"},
        {DType::Memo, "Text", "", "Text"},
        {DType::Graphic, "Image", "", "image"},
        {DType::Blob, "Blob", "", "Bytea"},
        {DType::BCD, "Decimal(19,4)", "", "Numeric(18,4)"},
    };
    // Ties the table to DTypeCount, so adding a DType without a row here fails to compile.
    static_assert(std::size(cases) == DTypeCount, "every type needs a row");
    for (const Case& c : cases) {
        const QString name = dtypeName(c.type);
        // A size of 12 is passed to every type; the string rows show it as Varchar(12).
        EXPECT_EQ(s.createColumnType(c.type, 12), QLatin1String(c.sqliteCreate)) << name.toStdString();
        EXPECT_EQ(s.addedColumnType(c.type, 12).value_or(QString()), QLatin1String(c.sqliteAdded)) << name.toStdString();
        EXPECT_EQ(p.createColumnType(c.type, 12), QLatin1String(c.pgCreate)) << name.toStdString();
        // Both backends agree on which types can be added to an existing table.
        EXPECT_EQ(s.addedColumnType(c.type, 12).has_value(), p.addedColumnType(c.type, 12).has_value());
    }
}

TEST(Dialect, TypeNamesMapBothWays)
{
    for (int i = 0; i < DTypeCount; ++i) {
        const DType t = DType(i);
        // Every DType survives a name round trip and a round trip through its FieldKind.
        EXPECT_EQ(dtypeFromName(dtypeName(t)), t);
        EXPECT_EQ(dtypeOf(fieldKindOf(t)), t);
    }
    // WideString has no DType of its own and maps to String.
    EXPECT_EQ(dtypeOf(FieldKind::WideString), DType::String);
    EXPECT_EQ(fieldKindName(FieldKind::BCD), QStringLiteral("ftBCD"));
    EXPECT_EQ(dtypeName(dtypeOf(*fieldKindFromName(QStringLiteral("ftBCD")))), QStringLiteral("BCD数型"));
    // A name that is not one of the types gives no value.
    EXPECT_FALSE(dtypeFromName(QStringLiteral("布尔型")).has_value());
    // One fewer than the twelve DTypes is offered by name.
    EXPECT_EQ(offeredDTypeNames().size(), 11);
}

TEST(Dialect, LiteralsAreEscapedAndDatesAreIso)
{
    const SqliteDialect d;
    // Single quotes are doubled and the whole value is wrapped in quotes.
    EXPECT_EQ(d.stringLiteral(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(d.stringLiteral(QStringLiteral("'; DROP TABLE x; --")), QStringLiteral("'''; DROP TABLE x; --'"));
    // A null string gives the empty literal.
    EXPECT_EQ(d.stringLiteral(QString()), QStringLiteral("''"));
    EXPECT_EQ(d.dateLiteral(QDate(2007, 9, 1)), QStringLiteral("'2007-09-01'"));
    // A leap day stays as written.
    EXPECT_EQ(d.dateLiteral(QDate(2000, 2, 29)), QStringLiteral("'2000-02-29'"));
    EXPECT_EQ(d.dateTimeLiteral(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58))), QStringLiteral("'1999-12-31 23:59:58'"));
    EXPECT_EQ(d.timeLiteral(QTime(8, 5, 0)), QStringLiteral("'08:05:00'"));
}

// Keywords are judged from each backend's own list, read from the library or the server.
TEST_P(DialectOnConnection, IdentifiersAreQuotedOnlyWhenNeeded)
{
    const bool pg = GetParam() == DbKind::PostgreSQL;
    struct Case {
        const char* name;
        const char* sqlite;
        const char* pg;
    } cases[] = {
        {"商品", "商品", "商品"},
        {"price_1", "price_1", "price_1"},
        {"FName", "FName", "\"FName\""},
        {"order", "\"order\"", "\"order\""},
        {"Order", "\"Order\"", "\"Order\""},
        {"unit price", "\"unit price\"", "\"unit price\""},
        {"1st", "\"1st\"", "\"1st\""},
        {"a\"b", "\"a\"\"b\"", "\"a\"\"b\""},
        {"commit", "\"commit\"", "commit"},   // unreserved on the server
        {"raise", "\"raise\"", "raise"},      // SQLite takes it in CREATE, not in SELECT
        {"verbose", "verbose", "\"verbose\""},
        {"window", "\"window\"", "\"window\""},
        {"only", "only", "\"only\""},
    };
    // The server quotes mixed-case names such as FName because it folds unquoted names to lower
    // case. Keywords differ between the two lists, as in commit, verbose and only.
    for (const Case& c : cases)
        EXPECT_EQ(dialect().ident(QString::fromUtf8(c.name)), QString::fromUtf8(pg ? c.pg : c.sqlite)) << c.name;
    // 63 bytes on the server and 0 on SQLite.
    EXPECT_EQ(dialect().maxIdentifierBytes(), pg ? 63 : 0);
}

KESTO_ON_EVERY_BACKEND(DialectOnConnection);

TEST(Dialect, SqliteDeclaredTypesClassify)
{
    struct Case {
        const char* declared;
        bool autoInc;
        FieldKind kind;
    } cases[] = {
        {"Varchar(20)", false, FieldKind::String}, {"BOOLEAN", false, FieldKind::String},
        {"INTEGER", true, FieldKind::AutoInc},     {"INT", false, FieldKind::Integer},
        {"Float", false, FieldKind::Float},        {"Money", false, FieldKind::Currency},
        {"Decimal(19,4)", false, FieldKind::BCD},  {"Date", false, FieldKind::Date},
        {"TIME", false, FieldKind::Time},          {"DateTime", false, FieldKind::DateTime},
        {"Text", false, FieldKind::Memo},          {"Image", false, FieldKind::Graphic},
        {"Blob", false, FieldKind::Blob},          {"", false, FieldKind::Blob},
        {"Geometry", false, FieldKind::String},
    };
    // The declared text and the auto-increment flag decide the kind: INTEGER with the flag is
    // AutoInc. Unknown names such as BOOLEAN and Geometry fall to String, and an empty declaration
    // falls to Blob.
    for (const Case& c : cases)
        EXPECT_EQ(SqliteDialect::classify(QLatin1String(c.declared), c.autoInc), c.kind) << c.declared;
}
