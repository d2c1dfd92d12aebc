#include "core/query/PinyinInitials.h"
#include "support/TestDatabases.h"

#include <set>

using namespace kesto;
using kesto::test::DatabaseTest;

namespace {

TEST(PinyinInitials, TableEntries)
{
    struct Case {
        const char* character;
        char initial;
    } cases[] = {
        {"张", 'Z'}, {"小", 'X'}, {"刚", 'G'}, {"啊", 'A'}, {"座", 'Z'}, {"压", 'Y'},
        // The last stretch of X before 压 opens Y.
        {"选", 'X'}, {"学", 'X'}, {"雪", 'X'}, {"血", 'X'}, {"寻", 'X'}, {"训", 'X'}, {"迅", 'X'},
        {"亍", 0},  // level 2: no initial
        {"A", 0}, {"1", 0}, {"😀", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinyinInitials::initialOf(QString::fromUtf8(c.character).toUcs4().first()), c.initial)
            << c.character;
    EXPECT_EQ(PinyinInitials::of(QStringLiteral("A张亍小")), QStringLiteral(".Z.X"));
    // The bytes the database hands over give the same, one position per character.
    for (const char* text : {"A张亍小", "😀张é", "", "张小刚123"}) {
        const QByteArray utf8(text);
        EXPECT_EQ(QString::fromLatin1(PinyinInitials::ofUtf8(utf8.constData(), utf8.size())),
                  PinyinInitials::of(QString::fromUtf8(utf8)))
            << text;
    }
}

struct MatchCase {
    const char* value;
    const char* typed;
    bool match;
};
const MatchCase matchCases[] = {
    {"张小刚", "Z?G", true},
    {"张小刚", "z?g", true},
    {"张三丰", "Z?G", false},
    {"张三丰", "ZSF", true},
    {"张小刚", "ZX", true},      // a prefix of the value
    {"张小", "Z??", false},      // shorter than the typed text, even with "?"
    {"张小", "Z?", true},
    {"A张三", "?ZS", true},      // one position per character, Latin or Chinese
    {"A张三", "AZS", false},     // a Latin letter has no initial
    {"亍张", "?Z", true},
    {"亍张", "YZ", false},
    {"衣服", "IF", false},       // I, U and V are no initial
    {"衣服", "YF", true},
    {"张小刚", "Z1", false},
    {"学生", "XS", true},
    {"学生", "YS", false},
    {"张小刚", "", false},
    {"", "?", false},
};

TEST(PinyinInitials, Matcher)
{
    for (const MatchCase& c : matchCases)
        EXPECT_EQ(PinyinInitials::matches(QString::fromUtf8(c.value), QString::fromUtf8(c.typed)), c.match)
            << c.value << " " << c.typed;
    EXPECT_EQ(PinyinInitials::likePattern(QStringLiteral("z?g")), QStringLiteral("Z_G%"));
    EXPECT_FALSE(PinyinInitials::likePattern(QStringLiteral("ZU")));
}

// The search runs in SQL; both backends must find exactly the rows the matcher finds.
class PinyinInitialsDbTest : public DatabaseTest {};

TEST_P(PinyinInitialsDbTest, SqlFindsTheRowsTheMatcherFinds)
{
    db().exec(QStringLiteral("CREATE TABLE 人员(编号 %1, 姓名 %2)")
                  .arg(dialect().createColumnType(DType::Integer, 0), dialect().createColumnType(DType::String, 40)));
    QStringList values;
    for (const MatchCase& c : matchCases)
        if (!values.contains(QString::fromUtf8(c.value)))
            values << QString::fromUtf8(c.value);
    values << QStringLiteral("z%_张") << QStringLiteral("..") << QStringLiteral("ZXG");
    for (int i = 0; i < values.size(); ++i)
        db().insertRow(QStringLiteral("人员"), {"编号", "姓名"}, {i, values.at(i)});
    db().insertRow(QStringLiteral("人员"), {"编号", "姓名"}, {int(values.size()), QVariant()});

    QStringList patterns;
    for (const MatchCase& c : matchCases)
        patterns << QString::fromUtf8(c.typed);
    patterns << QStringLiteral("?") << QStringLiteral("Z") << QStringLiteral("??");
    for (const QString& typed : patterns) {
        std::set<int> expected, found;
        for (int i = 0; i < values.size(); ++i)
            if (PinyinInitials::matches(values.at(i), typed))
                expected.insert(i);
        QSqlQuery q = db().query(QStringLiteral("SELECT 编号 FROM 人员 WHERE ")
                                 + PinyinInitials::condition(dialect(), QStringLiteral("姓名"), typed));
        while (q.next())
            found.insert(q.value(0).toInt());
        EXPECT_EQ(found, expected) << typed.toStdString();
    }
}

KESTO_ON_EVERY_BACKEND(PinyinInitialsDbTest);

} // namespace
