#include "core/config/ConfigFile.h"
#include "core/grid/TableWindowModel.h"
#include "core/query/PinyinInitials.h"
#include "core/query/QueryFields.h"
#include "core/query/QuerySettings.h"
#include "core/query/RowSearch.h"
#include "core/workspace/TableFields.h"
#include "support/TestDatabases.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace kesto;
using kesto::test::DatabaseTest;

namespace {

class RowSearchTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return; // no server of that kind
        const Dialect& d = dialect();
        db().exec(QStringLiteral("CREATE TABLE 职工(编号 %1, 姓名 %2, 部门 %2, 入职 %3)")
                      .arg(d.createColumnType(DType::Integer, 0), d.createColumnType(DType::String, 20),
                           d.createColumnType(DType::Date, 0)));
        const char* rows[][3] = {
            {"张小刚", "Sales", "2007-09-01"}, {"李四", "sales", "2008-01-01"}, {"张三丰", "IT", "2006-05-05"},
            {"abc", "IT", "2009-01-01"},      {"ABCD", "Sales", "2010-01-01"}, {"张小刚", "IT", "2011-01-01"},
            {"王五", "HR", "2005-01-01"},
        };
        int id = 1;
        for (const auto& r : rows)
            db().insertRow(QStringLiteral("职工"), {"编号", "姓名", "部门", "入职"},
                           {id++, QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});
        TableFields f;
        f.names = QStringList{"编号", "姓名", "部门", "入职"};
        f.aliases = f.names;
        f.typeNames = QStringList{"ftInteger", "ftString", "ftString", "ftDate"};
        fields = QueryFields::ofTable(d, QStringLiteral("职工"), f);
    }

    // The 编号 of the row a locate lands on, or 0.
    int locate(TableWindowModel& m, const QList<QPair<int, QString>>& pairs)
    {
        const auto row = locateRow(db(), m, fields, pairs);
        return row ? m.data(m.index(*row, 0)).toInt() : 0;
    }

    QueryFields peopleFields()
    {
        TableFields f;
        f.names = QStringList{"编号", "姓名", "组"};
        f.aliases = f.names;
        f.typeNames = QStringList{"ftInteger", "ftString", "ftInteger"};
        return QueryFields::ofTable(dialect(), QStringLiteral("名册"), f);
    }

    QueryFields fields;
};

TEST_P(RowSearchTest, LocateLandsOnTheFirstMatchInTheGridsOrder)
{
    TableWindowModel m(db());
    m.setWindowSize(3);
    for (const bool descending : {false, true}) {
        m.setSource(QStringLiteral("职工"), {}, dialect().ident(QStringLiteral("编号")) + (descending ? " DESC" : ""));
        struct Case {
            QList<QPair<int, QString>> pairs;
            int ascending, descending;
        } cases[] = {
            {{{1, "张"}}, 1, 6},                       // a prefix
            {{{1, "张三"}}, 3, 3},
            {{{1, "ab"}}, 4, 4},                       // letter case counts with one value
            {{{1, "AB"}}, 5, 5},
            {{{1, "Ab"}}, 0, 0},
            {{{1, "abcd"}, {2, "SALES"}}, 5, 5},       // two values ignore case, need the whole value
            {{{1, "张小刚"}, {2, "it"}}, 6, 6},
            {{{1, "张小"}, {2, "it"}}, 0, 0},
            {{{1, "李四"}, {-1, ""}, {2, "SALES"}}, 2, 2}, // rows 1 and 3
            {{{3, "2006-05-05"}}, 3, 3},
            {{{1, "x' OR '1'='1"}}, 0, 0},
            {{{-1, "张"}}, 0, 0},                      // a value without a field does nothing
            {{{1, ""}}, 0, 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(locate(m, c.pairs), descending ? c.descending : c.ascending)
                << c.pairs.first().second.toStdString() << (descending ? " desc" : "");
    }
}

// Each find goes on from the last; the search ends after the last match.
TEST_P(RowSearchTest, FirstLetterSearchContinuesInTheGridsOrder)
{
    TableWindowModel m(db());
    m.setWindowSize(2);
    m.setSource(QStringLiteral("职工"), {}, dialect().ident(QStringLiteral("入职")) + QStringLiteral(" DESC"));
    const QString col = fields.columns.at(1);
    RowSearch search(db(), m, {col}, PinyinInitials::condition(dialect(), col, QStringLiteral("z?g")));
    QList<int> found;
    while (const auto row = search.next())
        found << m.data(m.index(*row, 0)).toInt();
    EXPECT_EQ(found, (QList<int>{6, 1})); // 2011 first, then 2007
    RowSearch after(db(), m, {col}, PinyinInitials::condition(dialect(), col, QStringLiteral("Z")), {}, 1);
    EXPECT_EQ(after.next(), 4); // the next 张 after row 1 in this order
}

// Searches walk the rows in the grid's order from the last find, in growing chunks or by
// key: over more rows than the first chunk, every order and condition, and a start in the middle,
// they find exactly the rows a plain pass over the grid finds, in the same order.
TEST_P(RowSearchTest, WalkingSearchFindsWhatAPassOverTheGridFinds)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("CREATE TABLE 名册(编号 %1 PRIMARY KEY, 姓名 %2, 组 %1)")
                  .arg(d.createColumnType(DType::Integer, 0), d.createColumnType(DType::String, 20)));
    const QString& letters = PinyinInitials::translation().from;
    QRandomGenerator rng(3);
    {
        Transaction t(db());
        for (int id = 1; id <= 400; ++id) {
            QString name;
            for (int i = 0, n = 1 + int(rng.bounded(3)); i < n; ++i)
                name += letters.at(int(rng.bounded(int(letters.size()))));
            db().insertRow(QStringLiteral("名册"), {"编号", "姓名", "组"}, {id * 3, name, int(rng.bounded(7))});
        }
        t.commit();
    }
    const QString col = d.ident(QStringLiteral("姓名"));
    const QString id = d.ident(QStringLiteral("编号"));
    const QString group = d.ident(QStringLiteral("组"));
    struct Case {
        QString condition, order, typed;
        int after;
    } cases[] = {
        {{}, {}, "Z", -1},                                  // key order
        {{}, id + " ASC", "x?", 40},                        // key order named, from row 40
        {group + " < 4", {}, "Z", 10},                      // key order under a condition
        {{}, id + " DESC", "Z", -1},                        // the keys read once in their order
        {{}, group + ", " + col + " DESC", "y", 300},       // ties broken by the key
        {group + " <> 2", group + " DESC", "?Z", -1},
        {{}, group, "QQQ", -1},                             // nothing found
    };
    for (const Case& c : cases) {
        TableWindowModel m(db());
        m.setWindowSize(50);
        m.setCountLater(true);
        m.setSource(QStringLiteral("名册"), c.condition, c.order);
        m.finishCount();
        QList<int> expected;
        for (int r = c.after + 1; r < m.rowCount(); ++r)
            if (PinyinInitials::matches(m.data(m.index(r, 1)).toString(), c.typed))
                expected << r;
        RowSearch search(db(), m, {col}, PinyinInitials::condition(d, col, c.typed), {}, c.after);
        QList<int> found;
        while (const auto row = search.next())
            found << *row;
        EXPECT_EQ(found, expected) << c.order.toStdString() << " " << c.typed.toStdString();
        EXPECT_FALSE(search.next()); // the end stays the end
        // 定位查找 of the first find's name lands on it: a row before it that began with
        // that name would have had the same initials.
        if (!expected.isEmpty() && c.after < 0) {
            EXPECT_EQ(locateRow(db(), m, peopleFields(), {{1, m.data(m.index(expected.first(), 1)).toString()}}),
                      expected.first());
        }
    }
}

KESTO_ON_EVERY_BACKEND(RowSearchTest);

TEST(QuerySettings, PositionsOutOfRangeAreUnset)
{
    QTemporaryDir dir;
    ConfigFile ini(dir.path() + QStringLiteral("/sys.ini"));
    EXPECT_EQ(QuerySettings::generalFields(ini, QStringLiteral("T"), 3), (QList<int>{0, 1, 2, -1}));
    QuerySettings::setGeneralFields(ini, QStringLiteral("T"), {2, -1, 7, 0});
    EXPECT_EQ(ini.readString(QStringLiteral("TQuery2"), QStringLiteral("2")), QStringLiteral("-1"));
    EXPECT_EQ(QuerySettings::generalFields(ini, QStringLiteral("T"), 5), (QList<int>{2, -1, -1, 0}));
    QuerySettings::setSingle(ini, QStringLiteral("T"), {4, 6, true});
    const auto single = QuerySettings::single(ini, QStringLiteral("T"), 4);
    EXPECT_EQ(single.field, -1);
    EXPECT_EQ(single.op, 6);
    EXPECT_TRUE(single.firstLetter);
    EXPECT_EQ(QuerySettings::rangeField(ini, QStringLiteral("T"), 2), 0);
    QuerySettings::setRangeField(ini, QStringLiteral("T"), 1);
    EXPECT_EQ(QuerySettings::rangeField(ini, QStringLiteral("T"), 2), 1);
}

TEST(QuerySettings, TheProgramFoldersQueryWayWins)
{
    QTemporaryDir program, data;
    ConfigFile programIni(program.path() + QStringLiteral("/sys.ini"));
    ConfigFile dataIni(data.path() + QStringLiteral("/sys.ini"));
    EXPECT_EQ(QuerySettings::queryWay(programIni, dataIni), 0);
    dataIni.writeInteger(QStringLiteral("Form"), QStringLiteral("QueWay"), 3);
    EXPECT_EQ(QuerySettings::queryWay(programIni, dataIni), 3);
    QuerySettings::setQueryWay(programIni, 2);
    EXPECT_EQ(QuerySettings::queryWay(programIni, dataIni), 2);
    QuerySettings::setQueryWay(programIni, 5);
    EXPECT_EQ(QuerySettings::queryWay(programIni, dataIni), 5);
    QuerySettings::setQueryWay(programIni, 9);
    EXPECT_EQ(QuerySettings::queryWay(programIni, dataIni), 0);
}

} // namespace
