/*
 * Runs ImportWriter and importFileIntoTable against a real table on each backend. Each test starts
 * from the 货物 table with one seeded row, H0, so count() == 1 afterwards proves that nothing of a
 * refused or cancelled import was kept. goodsFields gives the field dictionary the writer maps
 * onto, and a mapping pairs a source column with a field index in it. Conversion, row ranges,
 * progress and cancel, mapping checks, rules, error wording, whole-file imports and a round trip
 * through the program's own export are covered. One test checks that CSV cells taken directly give
 * the same results as the QVariant path.
 */
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/db/Database.h"
#include "core/exchange/TableExport.h"
#include "core/importing/CsvSource.h"
#include "core/importing/ImportWriter.h"
#include "core/importing/TableImport.h"
#include "core/metadata/Rules.h"
#include "core/relations/LevelRules.h"

#include "ImportFixtures.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kesto;
using kesto::test::writeFile;

namespace {

// Field indexes 0 to 6 follow the table's column order, and mappings refer to them by number. 日期
// is typed ftDate here although the table stores it as Varchar(10).
TableFields goodsFields()
{
    TableFields f;
    const QList<std::pair<const char*, const char*>> columns{
        {"编号", "ftAutoInc"}, {"货号", "ftString"}, {"品名", "ftString"}, {"数量", "ftInteger"},
        {"单价", "ftFloat"},   {"日期", "ftDate"},   {"照片", "ftGraphic"}};
    for (const auto& [name, type] : columns) {
        f.names << QString::fromUtf8(name);
        // Each display name is the field name plus 名, so 数量 becomes 数量名. The bad-value test looks
        // for that alias in the message.
        f.aliases << QString::fromUtf8(name) + QStringLiteral("名");
        f.typeNames << QString::fromUtf8(type);
    }
    return f;
}

// 货物: an automatic key, text, numbers, a date and a picture.
class ImportWriting : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // If the base fixture skipped this backend there is no database to create the table in.
        if (IsSkipped())
            return;
        // The key column must fill itself on both backends, because tests order rows by 编号 to
        // check import order.
        const QString key = db().kind() == DbKind::SQLite ? QStringLiteral("Integer PRIMARY KEY AUTOINCREMENT")
                                                          : QStringLiteral("SERIAL PRIMARY KEY");
        // 日期 holds dates as text of at most 10 characters, such as 2000-10-12. The picture column
        // uses the backend's binary type.
        db().exec(QStringLiteral("CREATE TABLE 货物(编号 %1, 货号 Varchar(20), 品名 Varchar(40), 数量 Integer, "
                                 "单价 Double Precision, 日期 Varchar(10), 照片 %2)")
                      .arg(key, dialect().binaryType()));
        // The seeded row. Tests that expect a refusal or a cancel check that the count stays 1.
        db().exec(QStringLiteral("INSERT INTO 货物(货号, 品名, 数量) VALUES('H0', '旧', 1)"));
    }
    // Always writes to the same in.csv, overwriting what an earlier call wrote.
    QString csv(const QByteArray& bytes)
    {
        const QString path = folder() + QStringLiteral("in.csv");
        writeFile(path, bytes);
        return path;
    }
    qint64 count() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM 货物")).toLongLong(); }
    // 货号, 品名, 数量, 单价, 日期 onto fields 1..5.
    static ImportMapping byPosition() { return {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}; }
};

// Row A1 has a date with a midnight time, which is stored as 2000-10-12. Row A2 has a quoted comma
// kept in 品名, an empty 数量 stored as NULL, and 2001-1-2 padded to 2001-01-02. The heading line is
// not counted in r.rows.
TEST_P(ImportWriting, WritesConvertedRowsInOrder)
{
    CsvSource source(csv("货号,品名,数量,单价,日期\nA1,螺丝,10,1.5,2000-10-12 00:00:00\nA2,\"垫,圈\",,2,2001-1-2\n"));
    ImportWriter writer(db(), QStringLiteral("货物"), goodsFields());
    const ImportResult r = writer.run(source, byPosition());
    EXPECT_EQ(r.rows, 2);
    EXPECT_FALSE(r.cancelled);
    // The H0 row is left out and rows are ordered by key, so the checks follow the file's order.
    QSqlQuery q = db().query(QStringLiteral("SELECT 货号, 品名, 数量, 单价, 日期 FROM 货物 WHERE 货号 <> 'H0' ORDER BY 编号"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("螺丝"));
    EXPECT_EQ(q.value(2).toLongLong(), 10);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 1.5);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("2000-10-12"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("垫,圈"));
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("2001-01-02"));
}

// A range gives the first and last data row, counting from 1, and -1 means up to the end. {4, 10}
// stops at R5, the end of the file. {4, 2} and {9, 12} take nothing, and r.rows stays 0.
TEST_P(ImportWriting, RangeTakesRowsBetweenAndStopsAtTheEnd)
{
    struct RangeCase {
        ImportRange range;
        QStringList numbers;
    };
    const QByteArray file = "货号\nR1\nR2\nR3\nR4\nR5\n";
    for (const RangeCase& c : {RangeCase{{3, -1}, {"R3", "R4", "R5"}}, RangeCase{{2, 3}, {"R2", "R3"}},
                               RangeCase{{4, 10}, {"R4", "R5"}}, RangeCase{{4, 2}, {}}, RangeCase{{9, 12}, {}}}) {
        // The seed is removed as well, so the list holds only what this case imported.
        db().exec(QStringLiteral("DELETE FROM 货物"));
        CsvSource source(csv(file));
        ImportWriter writer(db(), QStringLiteral("货物"), goodsFields());
        const ImportResult r = writer.run(source, {{0, 1}}, c.range);
        QStringList got;
        QSqlQuery q = db().query(QStringLiteral("SELECT 货号 FROM 货物 ORDER BY 编号"));
        while (q.next())
            got << q.value(0).toString();
        EXPECT_EQ(got, c.numbers) << c.range.first << ".." << c.range.last;
        EXPECT_EQ(r.rows, c.numbers.size());
    }
}

// Data rows N1 to N499999 come first, so BAD is data row 500,000, counted without the heading. The
// message must name that row, the column, the bad value and the field's display name.
TEST_P(ImportWriting, BadValueDeepInTheFileWritesNothingAndNamesRowColumnValue)
{
    // Row 500,000 holds letters in the number column.
    QByteArray file = "货号,数量\n";
    // About 8 MiB is reserved up front so the half-million appends do not keep reallocating.
    file.reserve(8 << 20);
    for (int i = 1; i < 500000; ++i)
        file += "N" + QByteArray::number(i) + "," + QByteArray::number(i % 97) + "\n";
    // A good row follows the bad one, to show that reading stops at the first refused value.
    file += "BAD,abc\nN500001,1\n";
    CsvSource source(csv(file));
    ImportWriter writer(db(), QStringLiteral("货物"), goodsFields());
    try {
        writer.run(source, {{0, 1}, {1, 3}});
        FAIL() << "imported";
    } catch (const Error& e) {
        const QString m = e.message();
        EXPECT_TRUE(m.contains(QStringLiteral("第500000行")) && m.contains(QStringLiteral("“数量”列"))
                    && m.contains(QStringLiteral("“abc”")) && m.contains(QStringLiteral("数量名")))
            << m.toStdString();
    }
    // None of the 499,999 good rows before the bad one remains.
    EXPECT_EQ(count(), 1);
}

// The same reader without its UTF-8 rows, so the import takes the QVariant way.
class ValuesOnly : public ImportSource {
public:
    // Holds a reference to the wrapped source, so the CsvSource must outlive it. The test declares
    // the file before the wrapper for that reason.
    explicit ValuesOnly(ImportSource& source) : source_(source) {}
    QList<SourceColumn> columns() const override { return source_.columns(); }
    bool next(QVariantList& row) override { return source_.next(row); }

private:
    ImportSource& source_;
};

// Cells of a text file go straight to the statement when plain; each must come out as
// it does through the QVariant way: the same stored value or the same message.
TEST_P(ImportWriting, TextCellsAreJudgedAsEveryOtherValue)
{
    // One cell tried both ways. stored is compared as text after the stored value's type name.
    struct CellCase {
        const char* name;
        int target; // 1 货号 text, 3 数量 whole number, 4 单价 number, 5 日期 date
        QByteArray cell;
        const char* stored; // as text; "<null>", "<error>", or nullptr: only alike
    };
    const QList<CellCase> cases{
        {"text", 1, "螺丝 M3", "螺丝 M3"},
        {"text_blanks_kept", 1, " a ", " a "},
        {"text_empty_is_null", 1, "", "<null>"},
        {"text_quoted_empty", 1, "\"\"", ""},
        {"text_tab_backslash_newline", 1, "\"a\tb\\c\nd\"", "a\tb\\c\nd"},
        // Longer than the column: refused before writing on both backends.
        {"text_longer_than_column", 1, "abcdefghijklmnopqrstuvwxyz", "<error>"},
        {"integer", 3, "12", "12"},
        {"integer_negative", 3, "-7", "-7"},
        {"integer_leading_zeros", 3, "007", "7"},
        {"integer_blanks", 3, " 12 ", "12"},
        {"integer_plus", 3, "+5", "5"},
        {"integer_quoted_empty", 3, "\"\"", "<null>"},
        {"integer_largest_int32", 3, "2147483647", "2147483647"},
        {"integer_decimal", 3, "1.0", "<error>"},
        {"integer_letters", 3, "abc", "<error>"},
        {"integer_sign_only", 3, "-", "<error>"},
        {"integer_full_width", 3, "１２", nullptr},
        {"number", 4, "1.5", "1.5"},
        {"number_negative", 4, "-0.25", "-0.25"},
        {"number_tenth", 4, "0.1", "0.1"},
        {"number_whole", 4, "42", "42"},
        {"number_exponent", 4, "1e3", "1000"},
        {"number_no_whole_part", 4, ".5", "0.5"},
        {"number_no_fraction", 4, "1.", nullptr},
        {"number_rounding", 4, "2.675", "2.675"},
        {"number_long", 4, "12345678901234567890.5", nullptr},
        {"number_past_double_precision", 4, "9007199254740993", nullptr},
        {"number_nan", 4, "nan", "<error>"},
        {"number_infinity", 4, "inf", "<error>"},
        {"number_minus_infinity", 4, "-Infinity", "<error>"},
        {"number_overflow", 4, "1e400", "<error>"},
        {"integer_nan", 3, "NaN", "<error>"},
        {"text_twenty_chinese_characters_fit", 1, "一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四五六七八九十"},
        {"text_twenty_one_characters", 1, "一二三四五六七八九十一二三四五六七八九十一", "<error>"},
        {"number_comma", 4, "\"1,5\"", "<error>"},
        {"number_letters", 4, "x1", "<error>"},
        {"date", 5, "2024-1-5", "2024-01-05"},
        {"date_slashes", 5, "2024/01/05", "2024-01-05"},
        {"date_dots", 5, "2024.1.5", "2024-01-05"},
        {"date_mixed_separators", 5, "2024-1/5", "2024-01-05"},
        {"date_with_time", 5, "2000-10-12 00:00:00", "2000-10-12"},
        {"date_blanks", 5, " 2024-1-5 ", "2024-01-05"},
        {"date_leap_day", 5, "2024-2-29", "2024-02-29"},
        {"date_no_leap_day", 5, "2023-2-29", "<error>"},
        {"date_thirtieth_february", 5, "2024-02-30", "<error>"},
        {"date_month_13", 5, "2024-13-1", "<error>"},
        {"date_short_year", 5, "24-1-5", "<error>"},
        {"date_three_digit_month", 5, "2024-001-05", "<error>"},
        {"date_trailing_letter", 5, "2024-01-05x", "<error>"},
        {"date_year_before_1000", 5, "0999-1-1", nullptr},
    };
    const TableFields fields = goodsFields();
    for (const CellCase& c : cases) {
        // Index 0 holds the result of reading the CsvSource directly, and index 1 the result
        // through ValuesOnly.
        QString outcome[2]; // cells, values
        for (const int way : {0, 1}) {
            db().exec(QStringLiteral("DELETE FROM 货物"));
            // Column k, holding "row", goes to 品名, so each case writes one row whose target field
            // holds the cell.
            CsvSource file(csv("k,v\nrow," + c.cell + "\n"));
            ValuesOnly values(file);
            // The cast gives both branches of the conditional one type, the base reference.
            ImportSource& source = way == 0 ? static_cast<ImportSource&>(file) : values;
            ImportWriter writer(db(), QStringLiteral("货物"), fields);
            try {
                writer.run(source, {{0, 2}, {1, c.target}});
                const QVariant v = db().scalar(QStringLiteral("SELECT %1 FROM 货物").arg(fields.names.at(c.target)));
                // The outcome records the stored type as well as the text, so both ways must store
                // the same type and not only the same text.
                outcome[way] = v.isNull() ? QStringLiteral("<null>") : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
            } catch (const Error& e) {
                // Errors are kept with their full message, so both ways must word a refusal the
                // same.
                outcome[way] = QStringLiteral("<error>") + e.message();
            }
        }
        EXPECT_EQ(outcome[0], outcome[1]) << c.name;
        // A null expectation only asks that both ways agree. This covers cases such as full-width
        // digits or a year before 1000, where no single stored form is fixed.
        if (!c.stored)
            continue;
        const QString stored = QString::fromUtf8(c.stored);
        // <null> must match exactly. <error> matches only the prefix, since the message follows
        // it.
        if (stored.startsWith(QLatin1Char('<')))
            EXPECT_TRUE(outcome[0].startsWith(stored)) << c.name << " " << outcome[0].toStdString();
        else
            EXPECT_EQ(outcome[0].section(QLatin1Char(':'), 1), stored) << c.name;
    }
}

TEST_P(ImportWriting, CancelWritesNothing)
{
    QByteArray file = "货号\n";
    for (int i = 0; i < 50; ++i)
        file += "C" + QByteArray::number(i) + "\n";
    CsvSource source(csv(file));
    ImportWriter writer(db(), QStringLiteral("货物"), goodsFields());
    qint64 seen = 0;
    // The callback gets the count of rows read, every 10 rows here. It returns true at 10 and
    // false at 20, which cancels the import, so seen ends at 20.
    writer.setProgress([&](qint64 read) { seen = read; return read < 20; }, 10);
    const ImportResult r = writer.run(source, {{0, 1}});
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(seen, 20);
    // The 20 rows read before the cancel are not kept.
    EXPECT_EQ(count(), 1);
}

// Each mapping is refused with its own message before any row is written. The cases are an empty
// mapping, field 1 used twice, the autoincrement field 0, text onto the picture field 6, and
// source column 7 in a two-column file. The last is named 第8列, counting from 1.
TEST_P(ImportWriting, MappingsThatCannotWorkAreRefusedBeforeWriting)
{
    struct MappingCase {
        const char* name;
        ImportMapping mapping;
        const char* messagePart;
    };
    for (const MappingCase& c : {MappingCase{"none", {}, "没有设置对应字段！  "},
                                 MappingCase{"twice", {{0, 1}, {1, 1}}, "此字段已被设置！  "},
                                 MappingCase{"autoinc", {{0, 0}}, "自动型"},
                                 MappingCase{"text_onto_picture", {{0, 6}}, "图像或文件"},
                                 MappingCase{"no_such_column", {{7, 1}}, "第8列"}}) {
        CsvSource source(csv("a,b\n1,2\n"));
        ImportWriter writer(db(), QStringLiteral("货物"), goodsFields());
        try {
            writer.run(source, c.mapping);
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart))) << c.name << e.message().toStdString();
        }
    }
    EXPECT_EQ(count(), 1);
}

// Field 货号 gets a running number and 品名 a repeat check. The seed's 货号 is set to 000007, so the two
// rows with an empty 货号 get 000008 and 000009, while X9 keeps the value it was given.
TEST_P(ImportWriting, RulesFireOnImportedRows)
{
    const QString ini = folder() + QStringLiteral("sys.ini");
    writeFile(ini, "");
    Rules rules(ini);
    ASSERT_TRUE(rules.setAutoNumber(QStringLiteral("货物"), QStringLiteral("货号"), QString(), QStringLiteral("连续编号")));
    ASSERT_TRUE(rules.setRepeatPrompt(QStringLiteral("货物"), QStringLiteral("品名")));
    db().exec(QStringLiteral("UPDATE 货物 SET 货号 = '000007'"));
    LevelRules level = loadLevelRules(db(), ConfigFile(ini), QString(), goodsFields(), QStringLiteral("货物"), 1, std::nullopt);

    CsvSource source(csv("货号,品名\n,旧\nX9,新\n,新二\n"));
    ImportWriter writer(db(), QStringLiteral("货物"), goodsFields());
    writer.setRules(&level);
    const ImportResult r = writer.run(source, {{0, 1}, {1, 2}});
    EXPECT_EQ(r.rows, 3);
    // 旧 repeats the seed row's 品名. The repeat is reported, but the row is still written, since
    // r.rows is 3.
    EXPECT_EQ(r.repeatedFields, QStringList{QStringLiteral("品名")});
    QStringList numbers;
    QSqlQuery q = db().query(QStringLiteral("SELECT 货号 FROM 货物 ORDER BY 编号"));
    while (q.next())
        numbers << q.value(0).toString();
    EXPECT_EQ(numbers, (QStringList{"000007", "000008", "X9", "000009"}));
}

TEST_P(ImportWriting, FileIntoTableMatchesColumnsByNameOrDisplayName)
{
    const QString ini = folder() + QStringLiteral("sys.ini");
    writeFile(ini, "");
    // No dictionary: the fields are read from the columns; 品名 comes by its name, the
    // unknown column is left out.
    const QString path = csv("品名,货号,其他\n钉子,K1,x\n");
    const ImportResult r = importFileIntoTable(db(), ConfigFile(ini), ConfigFile(ini), path, QStringLiteral("货物"));
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 品名 FROM 货物 WHERE 货号 = 'K1'")).toString(), QStringLiteral("钉子"));

    // A file whose columns match no field is refused, and so is a table that does not exist.
    EXPECT_THROW(importFileIntoTable(db(), ConfigFile(ini), ConfigFile(ini), csv("甲,乙\n1,2\n"), QStringLiteral("货物")), Error);
    EXPECT_THROW(importFileIntoTable(db(), ConfigFile(ini), ConfigFile(ini), path, QStringLiteral("没有")), Error);
}

// Text longer than its column is refused before anything is written, on both backends
// and by both ways of writing, naming the source row, the column and the value.
TEST_P(ImportWriting, TextLongerThanItsColumnIsRefusedByRowColumnAndValue)
{
    const QString ini = folder() + QStringLiteral("sys.ini");
    writeFile(ini, "");
    Rules rules(ini);
    ASSERT_TRUE(rules.setRepeatPrompt(QStringLiteral("货物"), QStringLiteral("品名")));
    LevelRules level = loadLevelRules(db(), ConfigFile(ini), QString(), goodsFields(), QStringLiteral("货物"), 1, std::nullopt);
    // The second data row's 品名 has 41 characters against Varchar(40). Row A1 before it must not be
    // kept either.
    const QByteArray file = "货号,品名\nA1,短\nA2," + QByteArray(41, 'x') + "\n";
    // Running with and without rules covers both ways of writing, which must give the same message
    // and write nothing.
    for (const bool withRules : {false, true}) {
        CsvSource source(csv(file));
        ImportWriter writer(db(), QStringLiteral("货物"), goodsFields());
        if (withRules)
            writer.setRules(&level);
        try {
            writer.run(source, {{0, 1}, {1, 2}});
            ADD_FAILURE() << "imported " << withRules;
        } catch (const Error& e) {
            const QString m = e.message();
            EXPECT_TRUE(m.contains(QStringLiteral("第2行")) && m.contains(QStringLiteral("“品名”列"))
                        && m.contains(QStringLiteral("xxxxxxxx")) && m.contains(QStringLiteral("超过字段宽度40")))
                << m.toStdString();
        }
        EXPECT_EQ(count(), 1) << withRules;
    }
}

// A NUL in a value that comes from a program's output (no file to refuse it) is no text.
TEST_P(ImportWriting, NulInsideTextIsRefused)
{
    bool given = false;
    // The callback gives one piece of text and then ends. std::exchange returns the old false on
    // the first call only, and true after that.
    CsvSource source([&](QString& piece) {
        if (std::exchange(given, true))
            return false;
        // The cell under 货号 is A, NUL, B.
        piece = QStringLiteral("货号\nA") + QChar(0) + QStringLiteral("B\n");
        return true;
    });
    ImportWriter writer(db(), QStringLiteral("货物"), goodsFields());
    EXPECT_THROW(writer.run(source, {{0, 1}}), Error);
    EXPECT_EQ(count(), 1);
}

// A refused import changes nothing: a table without a field dictionary gets none, and
// no template entry.
TEST_P(ImportWriting, RefusedFileImportWritesNoDictionary)
{
    const QString ini = folder() + QStringLiteral("sys.ini");
    writeFile(ini, "");
    // K1 is good and K2 has letters in 数量, so the import fails at the second row.
    const QString path = csv("货号,数量\nK1,1\nK2,abc\n");
    EXPECT_THROW(importFileIntoTable(db(), ConfigFile(ini), ConfigFile(ini), path, QStringLiteral("货物")), Error);
    // A dictionary table, named as the table plus b, and a cyclostyle entry would have been
    // written by a successful import. Neither may appear.
    EXPECT_FALSE(db().tableExists(QStringLiteral("货物b")));
    EXPECT_TRUE(ConfigFile(ini).readSection(QStringLiteral("cyclostyle")).isEmpty());
    EXPECT_EQ(count(), 1);
}

// What this program exports imports back: the workbook's title line above the heading
// is passed over, the serial column and the picture are left out.
TEST_P(ImportWriting, OwnExportsImportBack)
{
    const QString ini = folder() + QStringLiteral("sys.ini");
    writeFile(ini, "");
    db().exec(QStringLiteral("DELETE FROM 货物"));
    // A comma inside 品名 tests quoting on export, and the NULL 数量 in the next row tests an empty
    // cell coming back as NULL.
    db().exec(QStringLiteral("INSERT INTO 货物(货号, 品名, 数量, 单价, 日期) VALUES('R1', '螺丝, M3', 3, 1.5, '2000-10-12')"));
    db().exec(QStringLiteral("INSERT INTO 货物(货号, 品名, 数量, 单价, 日期) VALUES('R2', '垫圈', NULL, 2.25, '2001-01-02')"));
    const auto rows = [&] {
        QStringList out;
        QSqlQuery q = db().query(QStringLiteral("SELECT 货号, 品名, 数量, 单价, 日期 FROM 货物 ORDER BY 编号"));
        // NULL is written as -, and 单价 passes through QString::number so both backends format the
        // double alike.
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toString(), q.value(1).toString(),
                                                         q.value(2).isNull() ? QStringLiteral("-") : q.value(2).toString(),
                                                         QString::number(q.value(3).toDouble()), q.value(4).toString());
        return out;
    };
    const QStringList before = rows();
    loadTableFields(db(), ConfigFile(ini), QStringLiteral("货物")); // the dictionary, as opening the table makes it
    for (const char* suffix : {"xlsx", "csv"}) {
        const QString path = folder() + QStringLiteral("out.") + QString::fromLatin1(suffix);
        // Removed so the export does not meet the file from an earlier run.
        QFile::remove(path);
        exchange::exportRows(db(), exchange::wholeTable(db(), ConfigFile(ini), QStringLiteral("货物")), path);
        const ImportResult r = importFileIntoTable(db(), ConfigFile(ini), ConfigFile(ini), path, QStringLiteral("货物"));
        EXPECT_EQ(r.rows, 2) << suffix;
        // The two exported rows come back after the two originals, so the table lists before
        // twice.
        EXPECT_EQ(rows(), before + before) << suffix;
        // Only the two originals remain, on the assumption that their keys are consecutive, k and
        // k+1. With keys 2 and 3, MIN + 1 is 3, so the imported copies above 3 go and the next
        // format starts from the same two rows.
        db().exec(QStringLiteral("DELETE FROM 货物 WHERE 编号 > (SELECT MIN(编号) + 1 FROM 货物)"));
    }
}

// Columns NAME and name match fields NAME and name exactly. CODE and price then match Code and
// Price with letter case ignored, and other matches nothing, so it is left out of the mapping.
TEST(ImportMappingMatching, ColumnsMatchFieldsWithoutRegardToCase)
{
    TableFields fields;
    fields.names = QStringList{"Code", "name", "NAME", "Price"};
    fields.aliases = QStringList{"代码", "名称", "名称二", "单价"};
    fields.typeNames = QStringList{"ftString", "ftString", "ftString", "ftFloat"};
    const QList<SourceColumn> columns{{"CODE"}, {"NAME"}, {"name"}, {"price"}, {"other"}};
    // An exact name is taken first; the rest letter case aside.
    EXPECT_EQ(ImportMappings::automatic(columns, fields, true), (ImportMapping{{0, 0}, {1, 2}, {2, 1}, {3, 3}}));
}

// Instantiates the TEST_P cases above. Without it they would not run on any backend.
KESTO_ON_EVERY_BACKEND(ImportWriting);

} // namespace
