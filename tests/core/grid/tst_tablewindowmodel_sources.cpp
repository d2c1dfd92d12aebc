/*
 * Covers the other ways a TableWindowModel gets its rows: a count delivered later through the
 * event loop, orders with no index, picture columns read by key, an arbitrary SELECT statement as
 * the source, and a statement returning the row numbers of matching rows. Expected orders come
 * from running the same ORDER BY directly on the database, so each window is checked against what
 * the database itself returns.
 */
#include "core/Error.h"
#include "core/grid/TableWindowModel.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <set>

using namespace kesto;
using kesto::test::DatabaseTest;

namespace {

// Columns: 编号 (1..n), 名称 (a scrambled text, so its order differs from the key's), 组
// (编号 % 3), 图片 (bytes on odd rows).
class WindowSourcesTest : public DatabaseTest {
protected:
    // Inserts every row in one transaction. Odd rows get a 1000-byte picture of one repeated byte,
    // i % 100, and even rows a null byte array.
    void fill(int rows)
    {
        const Dialect& d = dialect();
        db().exec(QStringLiteral("CREATE TABLE 货物(编号 %1, 名称 %2, 组 %1, 图片 %3)")
                      .arg(d.createColumnType(DType::Integer, 0), d.createColumnType(DType::String, 20),
                           d.createColumnType(DType::Graphic, 0)));
        Transaction t(db());
        QSqlQuery insert = db().prepare(QStringLiteral("INSERT INTO 货物 VALUES(?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            insert.bindValue(0, i);
            insert.bindValue(1, QStringLiteral("n%1").arg((i * 7919) % 1009, 4, 10, QLatin1Char('0')));
            insert.bindValue(2, i % 3);
            insert.bindValue(3, i % 2 ? QVariant(QByteArray(1000, char(i % 100))) : QVariant(QMetaType(QMetaType::QByteArray)));
            Database::run(insert);
        }
        t.commit();
    }

    // Runs the statement directly and collects its first column as ints, the reference order for
    // the model's rows.
    std::vector<int> expectedIds(const QString& sql)
    {
        std::vector<int> out;
        QSqlQuery q = db().query(sql);
        while (q.next())
            out.push_back(q.value(0).toInt());
        return out;
    }

    static int id(const TableWindowModel& m, int row) { return m.data(m.index(row, 0)).toInt(); }
};

TEST_P(WindowSourcesTest, TheFirstWindowShowsBeforeTheCount)
{
    fill(300);
    TableWindowModel m(db());
    m.setWindowSize(50);
    // With the count deferred, setSource reads only the first window, and the total arrives later
    // through rowCountKnown.
    m.setCountLater(true);
    QList<int> known;
    QObject::connect(&m, &TableWindowModel::rowCountKnown, [&](int rows) { known.append(rows); });
    m.setSource(QStringLiteral("货物"));
    EXPECT_FALSE(m.countKnown());
    // Until the count is known, rowCount reports just the rows of the first window.
    EXPECT_EQ(m.rowCount(), 50);
    EXPECT_EQ(id(m, 49), 50);
    EXPECT_EQ(m.windowFetchCount(), 1); // the first window came with the source
    // Processing events lets the deferred count run and report 300 once.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m.countKnown());
    ASSERT_EQ(known.count(), 1);
    EXPECT_EQ(known.at(0), 300);
    EXPECT_EQ(m.rowCount(), 300);
    EXPECT_EQ(id(m, 299), 300);

    // A result smaller than a window is whole at once: no count follows.
    m.setSource(QStringLiteral("货物"), dialect().ident(QStringLiteral("编号")) + QStringLiteral(" <= 30"));
    EXPECT_TRUE(m.countKnown());
    EXPECT_EQ(m.rowCount(), 30);
    QCoreApplication::processEvents();
    // No further rowCountKnown was signalled for the small result.
    EXPECT_EQ(known.count(), 1);

    // A source replaced before its count ran never hears an old count.
    m.setSource(QStringLiteral("货物"));
    m.setSource(QStringLiteral("货物"), dialect().ident(QStringLiteral("组")) + QStringLiteral(" = 0"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m.rowCount(), 100);
    // Only the second source's count, 100 for 组 = 0, is reported, so one more signal arrives, not
    // two.
    EXPECT_EQ(known.count(), 2);
}

// An order without an index: every window, anywhere, in the order the database gives.
TEST_P(WindowSourcesTest, SortedWindowsAnywhereMatchTheSortedStatement)
{
    fill(500);
    const QString name = dialect().ident(QStringLiteral("名称"));
    for (const QString& order : {name, name + QStringLiteral(" DESC"), dialect().ident(QStringLiteral("组"))}) {
        SCOPED_TRACE(order.toStdString());
        TableWindowModel m(db());
        m.setWindowSize(16);
        m.setSource(QStringLiteral("货物"), {}, order);
        // The effective order appends the key column, the first word of rowKeyCondition, as a
        // tie-breaker, so rows with equal names or groups keep one fixed order.
        EXPECT_EQ(m.effectiveOrder(), order + QStringLiteral(", ") + m.rowKeyCondition().section(QLatin1Char(' '), 0, 0));
        const std::vector<int> expected =
            expectedIds(QStringLiteral("SELECT 编号 FROM 货物 ORDER BY ") + m.effectiveOrder());
        // Rows 15 and 16 straddle a sixteen-row window counted from the top, and 480 and 499 lie
        // in the last windows.
        for (int row : {250, 499, 17, 0, 480, 100, 101, 15, 16})
            EXPECT_EQ(id(m, row), expected.at(std::size_t(row))) << row;
    }
}

TEST_P(WindowSourcesTest, PicturesAreReadByKeyForTheRowAskedFor)
{
    fill(20);
    TableWindowModel m(db());
    m.setWindowSize(8);
    m.setSource(QStringLiteral("货物"), {}, dialect().ident(QStringLiteral("编号")));
    // Row 0 is id 1, odd, so it has a picture; row 1 is id 2 and has none.
    EXPECT_EQ(m.data(m.index(0, 3)).toString(), QStringLiteral("(GRAPHIC)"));
    EXPECT_EQ(m.data(m.index(1, 3)).toString(), QStringLiteral("(graphic)"));
    for (int row : {4, 5, 12}) {
        const QVariantList v = m.values(row);
        ASSERT_EQ(v.size(), 4);
        if ((row + 1) % 2)
            EXPECT_EQ(v.at(3).toByteArray(), QByteArray(1000, char((row + 1) % 100))) << row;
        else
            EXPECT_TRUE(v.at(3).isNull()) << row;
        // record and values agree on the picture bytes.
        EXPECT_EQ(m.record(row).value(QStringLiteral("图片")).toByteArray(), v.at(3).toByteArray());
    }
    // Row 12 holds id 13, so its picture is 1000 bytes of value 13.
    EXPECT_EQ(m.data(m.index(12, 3), Qt::EditRole).toByteArray(), QByteArray(1000, char(13)));
}

TEST_P(WindowSourcesTest, AStatementIsASource)
{
    fill(40);
    const Dialect& d = dialect();
    db().exec(QStringLiteral("CREATE TABLE 组名(组 %1, 名 %2)").arg(d.createColumnType(DType::Integer, 0),
                                                                  d.createColumnType(DType::String, 10)));
    for (int g = 0; g < 3; ++g)
        db().insertRow(QStringLiteral("组名"), {"组", "名"}, {g, QStringLiteral("组%1").arg(g)});
    // Each 货物 row joins exactly one 组名 row through 组, so the join has 40 rows.
    const QString join = QStringLiteral("SELECT a1.编号,a2.名 FROM 货物 a1,组名 a2 WHERE (a1.组=a2.组)");
    TableWindowModel m(db());
    m.setWindowSize(6);
    m.setStatement(join, {}, QStringLiteral("编号 DESC"));
    // Column names come from the select list without the a1 and a2 prefixes.
    EXPECT_EQ(m.columnNames(), (QStringList{"编号", "名"}));
    ASSERT_EQ(m.rowCount(), 40);
    EXPECT_EQ(id(m, 0), 40);
    EXPECT_EQ(id(m, 39), 1);
    // Row 0 is id 40, and 40 % 3 is 1, hence 组1.
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("组1"));
    // A statement gives no row key, so its rows can't be addressed for editing.
    EXPECT_FALSE(m.rowKey(0).isValid());

    // The condition works on the statement's columns: groups 0 and 2 each have 13 ids in 1..40,
    // giving 26.
    m.setStatement(join, QStringLiteral("名 = '组0' or 名 = '组2'"));
    EXPECT_EQ(m.rowCount(), 26);
    std::set<int> seen;
    for (int row = 25; row >= 0; --row)
        seen.insert(id(m, row));
    EXPECT_EQ(seen.size(), 26u);
    // A failing statement throws, and the previous 26 rows stay.
    EXPECT_THROW(m.setStatement(QStringLiteral("SELECT 没有 FROM 货物")), DbError);
    EXPECT_EQ(m.rowCount(), 26);
}

// The row numbers of matching rows in the shown order, after a given row.
TEST_P(WindowSourcesTest, RowNumbersOfMatchesFollowTheShownOrder)
{
    fill(60);
    TableWindowModel m(db());
    const QString group = dialect().ident(QStringLiteral("组"));
    m.setSource(QStringLiteral("货物"), group + QStringLiteral(" <> 1"), dialect().ident(QStringLiteral("名称")) + QStringLiteral(" DESC"));
    QSqlQuery q = db().prepare(m.rowNumbersStatement({group, dialect().ident(QStringLiteral("编号"))},
                                                     dialect().ident(QStringLiteral("编号")) + QStringLiteral(" > ?")));
    // The condition's placeholder takes 50 first; the second value, 3, makes the search start
    // after the first three shown rows.
    q.bindValue(0, 50);
    q.bindValue(1, 3);
    Database::run(q);
    std::vector<int> rows;
    while (q.next())
        rows.push_back(q.value(0).toInt());
    std::vector<int> expected;
    // The result holds one-based row numbers, so each matching zero-based row is expected as row +
    // 1.
    for (int row = 3; row < m.rowCount(); ++row)
        if (id(m, row) > 50)
            expected.push_back(row + 1);
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(rows.empty());
}

} // namespace

KESTO_ON_EVERY_BACKEND(WindowSourcesTest);
