/*
 * Exercises TableWindowModel, a table model that counts the rows of a table, view or condition
 * without reading them, then reads rows on demand in fixed-size windows and keeps a bounded number
 * of them cached. Each test builds a table with the backend's Dialect and points a model at it
 * with setSource. It then checks rows read at chosen positions against the values the fill wrote,
 * along with window fetch counts, header and kind settings, row keys used for updates, and the
 * invalidate step that re-reads after outside changes. A failing source or condition must throw
 * DbError and leave the previous state shown.
 */
#include "core/Error.h"
#include "core/grid/TableWindowModel.h"
#include "support/TestDatabases.h"

#include <QSqlRecord>
#include <set>

using namespace kesto;
using kesto::test::DatabaseTest;

namespace {

// Columns: 编号 (1..n, in insertion order), 名称, 单价, 组 (编号 % 3), 日期, 图片.
class TableWindowModelTest : public DatabaseTest {
protected:
    // Spells each column type through the current dialect, then inserts every row inside one
    // transaction so a large fill is committed once. Row i gets 编号 i, price i + 0.125, group i % 3
    // and a date i days after a fixed start, written as ISO text.
    void fill(int rows, const QString& table = QStringLiteral("货物"))
    {
        const Dialect& d = dialect();
        db().exec(QStringLiteral("CREATE TABLE %1(编号 %2, 名称 %3, 单价 %4, 组 %2, 日期 %5, 图片 %6)")
                      .arg(d.ident(table), d.createColumnType(DType::Integer, 0),
                           d.createColumnType(DType::String, 20), d.createColumnType(DType::Float, 0),
                           d.createColumnType(DType::Date, 0), d.createColumnType(DType::Graphic, 0)));
        Transaction t(db());
        QSqlQuery insert = db().prepare(QStringLiteral("INSERT INTO %1 VALUES(?, ?, ?, ?, ?, ?)").arg(d.ident(table)));
        for (int i = 1; i <= rows; ++i) {
            insert.bindValue(0, i);
            insert.bindValue(1, QStringLiteral("品%1").arg(i));
            insert.bindValue(2, i + 0.125);
            insert.bindValue(3, i % 3);
            insert.bindValue(4, QDate(2007, 9, 1).addDays(i).toString(Qt::ISODate));
            // Odd rows get a four-byte value and even rows a null byte array, so both picture
            // forms occur.
            insert.bindValue(5, i % 2 ? QVariant(QByteArray("\x89PNG", 4)) : QVariant(QMetaType(QMetaType::QByteArray)));
            Database::run(insert);
        }
        t.commit();
    }

    // Reads the first column through the display role; with fill's data, row r should give r + 1.
    static int id(const TableWindowModel& m, int row) { return m.data(m.index(row, 0)).toInt(); }
};

TEST_P(TableWindowModelTest, CountsAndJumpsToTheLastRowReadingOnlyItsWindow)
{
    fill(1000);
    TableWindowModel m(db());
    m.setWindowSize(50);
    m.setSource(QStringLiteral("货物"));
    EXPECT_EQ(m.rowCount(), 1000);
    EXPECT_EQ(m.columnCount(), 6);
    EXPECT_EQ(m.windowFetchCount(), 0); // counting reads no rows

    // Reading the last row fetches only the window that holds it. Row 950 lies in the same
    // fifty-row window and costs no further read, while row 0 needs a second fetch.
    EXPECT_EQ(id(m, 999), 1000);
    EXPECT_EQ(m.windowFetchCount(), 1);
    EXPECT_EQ(m.cachedWindowCount(), 1);
    EXPECT_EQ(id(m, 950), 951); // same window
    EXPECT_EQ(m.windowFetchCount(), 1);

    EXPECT_EQ(id(m, 0), 1);
    EXPECT_EQ(m.windowFetchCount(), 2);
    // An index past the last row gives an invalid value rather than a fetch.
    EXPECT_FALSE(m.data(m.index(1000, 0)).isValid());
}

// Each access pattern starts the windows from a different known point (the top, the
// end, the edge of a window before or after); every row must land where it belongs.
TEST_P(TableWindowModelTest, RowsAcrossWindowBoundariesLandInPlace)
{
    fill(100);
    struct Case {
        const char* name;
        std::vector<int> rows;
    };
    std::vector<int> forward(100), backward(100), strided;
    for (int i = 0; i < 100; ++i) {
        forward[i] = i;
        backward[i] = 99 - i;
    }
    // Pairs such as 6/7 and 93/92 lie seven rows from the top or from the end, where windows of
    // seven started from either side meet; 49 and 51 sit around the middle.
    for (int i : {0, 99, 50, 6, 7, 93, 92, 49, 51, 13, 14, 86, 85, 70, 28})
        strided.push_back(i);
    // A fresh model per pattern, so no window cached by an earlier pattern can hide a misplaced
    // row.
    for (const Case& c : {Case{"forward", forward}, Case{"backward", backward}, Case{"strided", strided}}) {
        TableWindowModel m(db());
        m.setWindowSize(7);
        m.setSource(QStringLiteral("货物"));
        for (int row : c.rows) {
            ASSERT_EQ(id(m, row), row + 1) << c.name << " row " << row;
            EXPECT_EQ(m.data(m.index(row, 1)).toString(), QStringLiteral("品%1").arg(row + 1)) << c.name;
        }
    }
}

TEST_P(TableWindowModelTest, CacheStaysBoundedWhileScrollingThroughManyWindows)
{
    fill(1000);
    TableWindowModel m(db());
    // With windows of ten and at most three kept, a forward scan of 1000 rows needs 100 fetches
    // and must drop old windows as it goes.
    m.setWindowSize(10);
    m.setMaxWindows(3);
    m.setSource(QStringLiteral("货物"));
    for (int row = 0; row < 1000; ++row) {
        ASSERT_EQ(id(m, row), row + 1);
        ASSERT_LE(m.cachedWindowCount(), 3);
    }
    EXPECT_EQ(m.windowFetchCount(), 100); // each window read once
    // Going back re-reads what was evicted, correctly.
    EXPECT_EQ(id(m, 5), 6);
    // The re-read replaces an older window rather than growing the cache past its limit.
    EXPECT_EQ(m.cachedWindowCount(), 3);
}

TEST_P(TableWindowModelTest, ConditionAndOrderAreApplied)
{
    fill(60);
    const QString no = dialect().ident(QStringLiteral("编号"));
    const QString group = dialect().ident(QStringLiteral("组"));
    struct Case {
        QString condition, order;
        int count, firstId, lastId;
    };
    // 组 = 0 holds the multiples of three from 3 to 60: 20 rows, running 60 down to 3 when sorted
    // descending. 编号 > 1000 matches nothing.
    const Case cases[] = {
        {no + QStringLiteral(" > 40"), {}, 20, 41, 60},
        {{}, no + QStringLiteral(" DESC"), 60, 60, 1},
        {group + QStringLiteral(" = 0"), no + QStringLiteral(" DESC"), 20, 60, 3},
        {no + QStringLiteral(" > 1000"), {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TableWindowModel m(db());
        m.setWindowSize(7);
        m.setSource(QStringLiteral("货物"), c.condition, c.order);
        SCOPED_TRACE((c.condition + QStringLiteral(" | ") + c.order).toStdString());
        ASSERT_EQ(m.rowCount(), c.count);
        // An empty result has no rows to read, so only its count is checked.
        if (c.count == 0)
            continue;
        // The last row is read before the first, so the window at the end is fetched by a model
        // that has read nothing yet.
        EXPECT_EQ(id(m, c.count - 1), c.lastId);
        EXPECT_EQ(id(m, 0), c.firstId);
        EXPECT_EQ(m.condition(), c.condition);
    }
}

// A related grid following its master changes only the condition: the order, the
// display names and the kinds stay, the rows are those of the new condition.
TEST_P(TableWindowModelTest, ANewConditionKeepsTheColumnsAndTheOrder)
{
    fill(60);
    const QString no = dialect().ident(QStringLiteral("编号"));
    const QString group = dialect().ident(QStringLiteral("组"));
    TableWindowModel m(db());
    m.setWindowSize(7);
    m.setSource(QStringLiteral("货物"), group + QStringLiteral(" = 1"), no + QStringLiteral(" DESC"));
    m.setDisplayNames({QStringLiteral("号")});
    m.setColumnKinds({FieldKind::String});
    // Groups 0 and 2 each hold 20 rows, first 60 and 59 under the descending order. Group 5
    // matches none, marked by a first id of 0, which the count check maps to 0 rows.
    for (const auto& [g, first] : {std::pair{0, 60}, {2, 59}, {5, 0}}) {
        m.setCondition(group + QStringLiteral(" = ") + QString::number(g));
        SCOPED_TRACE(g);
        ASSERT_EQ(m.rowCount(), first ? 20 : 0);
        EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("号"));
        EXPECT_EQ(m.columnKind(0), FieldKind::String);
        EXPECT_EQ(m.order(), no + QStringLiteral(" DESC"));
        if (first) {
            EXPECT_EQ(id(m, 0), first);
        }
    }
    // A refused condition keeps the rows shown.
    EXPECT_THROW(m.setCondition(QStringLiteral("无此列 = 1")), DbError);
    EXPECT_EQ(m.condition(), group + QStringLiteral(" = 5"));
}

// Sorting on a column full of ties must still give every row exactly once across
// windows, and the same sequence whether read from the top or (sorting the other way)
// from the end.
TEST_P(TableWindowModelTest, SortingOnTiesNeitherRepeatsNorSkipsRows)
{
    fill(100);
    const QString group = dialect().ident(QStringLiteral("组"));
    // The first order leaves ties inside each of the three groups; the second breaks them by 单价
    // and reverses the groups.
    for (const QString& order : {group, group + QStringLiteral(" DESC, ") + dialect().ident(QStringLiteral("单价"))}) {
        SCOPED_TRACE(order.toStdString());
        std::vector<int> down(100), up(100);
        // Two fresh models over the same order, one read from the top and the other from the end,
        // so their windows are built from opposite sides.
        TableWindowModel top(db());
        top.setWindowSize(7);
        top.setSource(QStringLiteral("货物"), {}, order);
        for (int row = 0; row < 100; ++row)
            down[row] = id(top, row);
        TableWindowModel end(db());
        end.setWindowSize(7);
        end.setSource(QStringLiteral("货物"), {}, order);
        for (int row = 99; row >= 0; --row)
            up[row] = id(end, row);
        EXPECT_EQ(down, up);
        // 100 distinct ids show no row was repeated or skipped.
        EXPECT_EQ(std::set<int>(down.begin(), down.end()).size(), 100u);
        const bool descending = order.contains(QLatin1String("DESC"));
        for (int row = 1; row < 100; ++row) {
            // Each pair of consecutive rows must keep the group order, ascending or descending.
            const int before = down[row - 1] % 3, now = down[row] % 3;
            EXPECT_TRUE(descending ? before >= now : before <= now) << row;
        }
    }
}

TEST_P(TableWindowModelTest, CellsAreFormattedByFieldKind)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("CREATE TABLE 数(值 %1, 日期 %2, 图片 %3, 文件 %4)")
                  .arg(d.createColumnType(DType::Float, 0), d.createColumnType(DType::Date, 0),
                       d.createColumnType(DType::Graphic, 0), d.createColumnType(DType::Blob, 0)));
    db().exec(QStringLiteral("INSERT INTO 数 VALUES(3.14159, %1, NULL, NULL)").arg(d.dateLiteral(QDate(2007, 9, 1))));
    // The byte value needs each backend's own literal syntax; SQLite takes a hexadecimal X''
    // literal.
    db().exec(QStringLiteral("INSERT INTO 数 VALUES(2.5, NULL, %1, %1)").arg(d.kind() == DbKind::SQLite
                                                                            ? QStringLiteral("X'0102'")
                                                                            : QStringLiteral("'\\x0102'")));
    db().exec(QStringLiteral("INSERT INTO 数 VALUES(7, NULL, NULL, NULL)"));
    db().exec(QStringLiteral("INSERT INTO 数 VALUES(-0.001, NULL, NULL, NULL)"));
    TableWindowModel m(db());
    // Sorting by 值 DESC gives the rows 7, 3.14159, 2.5, -0.001, which the row indices below
    // follow.
    m.setSource(QStringLiteral("数"), {}, QStringLiteral("值 DESC"));
    auto text = [&](int r, int c) { return m.data(m.index(r, c)).toString(); };
    EXPECT_EQ(text(0, 0), QStringLiteral("7"));
    EXPECT_EQ(text(1, 0), QStringLiteral("3.14"));
    EXPECT_EQ(text(2, 0), QStringLiteral("2.5"));
    EXPECT_EQ(text(3, 0), QStringLiteral("0"));
    EXPECT_EQ(text(1, 1), QStringLiteral("2007-09-01"));
    // Row 0 has a null date, which shows as empty text.
    EXPECT_EQ(text(0, 1), QString());
    EXPECT_EQ(text(1, 2), QStringLiteral("(graphic)"));
    EXPECT_EQ(text(2, 2), QStringLiteral("(GRAPHIC)"));
    EXPECT_EQ(text(2, 3), QStringLiteral("(BLOB)"));
    // The stored value stays reachable for editing.
    EXPECT_DOUBLE_EQ(m.data(m.index(1, 0), Qt::EditRole).toDouble(), 3.14159);
}

TEST_P(TableWindowModelTest, HeadersRecordsAndKeysServeEditing)
{
    fill(30);
    TableWindowModel m(db());
    m.setWindowSize(8);
    // Sorted as the entry system sorts, so the edited row keeps its place on every backend.
    m.setSource(QStringLiteral("货物"), {}, dialect().ident(QStringLiteral("编号")));
    // An empty display name falls back to the column name, and columns past the list keep theirs.
    m.setDisplayNames({QStringLiteral("货号"), QString(), QStringLiteral("价格")});
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("货号"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("价格"));
    EXPECT_EQ(m.headerData(5, Qt::Horizontal).toString(), QStringLiteral("图片"));

    const QSqlRecord r = m.record(20);
    EXPECT_EQ(r.value(QStringLiteral("编号")).toInt(), 21);
    EXPECT_EQ(r.value(QStringLiteral("名称")).toString(), QStringLiteral("品21"));
    EXPECT_EQ(m.values(20).size(), 6);
    // A row past the end gives an empty record.
    EXPECT_TRUE(m.record(30).isEmpty());

    // The key finds exactly that row for a write.
    const QVariant key = m.rowKey(20);
    ASSERT_TRUE(key.isValid());
    // rowKeyCondition supplies the WHERE part with one placeholder, bound here after the SET
    // value.
    QSqlQuery update = db().prepare(QStringLiteral("UPDATE 货物 SET 名称 = ? WHERE ") + m.rowKeyCondition());
    update.bindValue(0, QStringLiteral("改"));
    update.bindValue(1, key);
    Database::run(update);
    EXPECT_EQ(update.numRowsAffected(), 1);
    // The model does not see the update until invalidate drops its cached windows.
    m.invalidate();
    EXPECT_EQ(m.data(m.index(20, 1)).toString(), QStringLiteral("改"));
    // The neighbouring row confirms the key matched only row 20.
    EXPECT_EQ(m.data(m.index(19, 1)).toString(), QStringLiteral("品20"));
}

TEST_P(TableWindowModelTest, InvalidateAfterInsertAndDeleteShowsTheNewRows)
{
    fill(10);
    TableWindowModel m(db());
    m.setWindowSize(4);
    m.setSource(QStringLiteral("货物"));
    EXPECT_EQ(id(m, 9), 10);
    int inserted = 0, removed = 0;
    // Counting rows through the model's insert and remove signals checks that invalidate announces
    // the change in row count.
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        inserted += last - first + 1;
    });
    QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
        removed += last - first + 1;
    });

    // Only 编号 and 名称 are given, so the other columns of the new row stay null.
    db().exec(QStringLiteral("INSERT INTO 货物(编号, 名称) VALUES(11, 'new')"));
    EXPECT_EQ(m.rowCount(), 10); // nothing is re-read behind the caller's back
    m.invalidate();
    EXPECT_EQ(inserted, 1);
    ASSERT_EQ(m.rowCount(), 11);
    EXPECT_EQ(m.data(m.index(10, 1)).toString(), QStringLiteral("new"));

    db().exec(QStringLiteral("DELETE FROM 货物 WHERE 编号 <= 3"));
    m.invalidate();
    EXPECT_EQ(removed, 3);
    // Deleting ids 1 to 3 leaves 4 to 11.
    ASSERT_EQ(m.rowCount(), 8);
    EXPECT_EQ(id(m, 0), 4);
    EXPECT_EQ(id(m, 7), 11);
}

TEST_P(TableWindowModelTest, AFailingSourceKeepsThePreviousOne)
{
    fill(5);
    TableWindowModel m(db());
    m.setSource(QStringLiteral("货物"));
    // A bad condition, a bad order and a missing table each throw; after all three the model still
    // shows the first source.
    EXPECT_THROW(m.setSource(QStringLiteral("货物"), QStringLiteral("没有 = 1")), DbError);
    EXPECT_THROW(m.setSource(QStringLiteral("货物"), {}, QStringLiteral("没有")), DbError);
    EXPECT_THROW(m.setSource(QStringLiteral("无此表")), DbError);
    EXPECT_EQ(m.table(), QStringLiteral("货物"));
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(id(m, 4), 5);
}

// A view has no row address: rows are still paged, there is just no key to edit by.
TEST_P(TableWindowModelTest, AViewIsShownWithoutRowKeys)
{
    fill(25);
    // 组 <> 0 drops the eight multiples of three in 1..25, leaving 17 rows; row 6 is id 10 because
    // 3, 6 and 9 are gone before it.
    db().exec(QStringLiteral("CREATE VIEW 视图 AS SELECT 编号, 名称 FROM 货物 WHERE 组 <> 0"));
    TableWindowModel m(db());
    m.setWindowSize(6);
    m.setSource(QStringLiteral("视图"), {}, dialect().ident(QStringLiteral("编号")));
    ASSERT_EQ(m.rowCount(), 17);
    EXPECT_EQ(m.columnCount(), 2);
    EXPECT_TRUE(m.rowKeyCondition().isEmpty());
    EXPECT_FALSE(m.rowKey(0).isValid());
    EXPECT_EQ(id(m, 16), 25);
    EXPECT_EQ(id(m, 0), 1);
    EXPECT_EQ(id(m, 6), 10);
}

TEST_P(TableWindowModelTest, ARowidColumnOfTheUsersDoesNotHideTheKey)
{
    if (db().kind() != DbKind::SQLite)
        GTEST_SKIP() << "row ids are SQLite's";
    // The user's own column named rowid holds text, so the key must come through the _rowid_
    // alias, which still names SQLite's row id.
    db().exec(QStringLiteral("CREATE TABLE t(rowid Varchar(10), v Integer)"));
    db().exec(QStringLiteral("INSERT INTO t VALUES('b', 1), ('a', 2), ('c', 3)"));
    TableWindowModel m(db());
    m.setWindowSize(2);
    m.setSource(QStringLiteral("t"));
    EXPECT_EQ(m.rowKeyCondition(), QStringLiteral("_rowid_ = ?"));
    EXPECT_EQ(m.data(m.index(2, 0)).toString(), QStringLiteral("c"));
    // The third inserted row has row id 3 while its rowid column reads c.
    EXPECT_EQ(m.rowKey(2).toLongLong(), 3);
}

// With a primary key the key is its value: stable across updates, so the edited row stays
// in place without any sort, and keyset paging runs on the key.
TEST_P(TableWindowModelTest, APrimaryKeyKeepsRowsInPlaceAcrossUpdates)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("CREATE TABLE 主(号 Integer PRIMARY KEY, 名 %1)").arg(d.createColumnType(DType::String, 10)));
    for (int i = 1; i <= 9; ++i)
        db().exec(QStringLiteral("INSERT INTO 主 VALUES(%1, 'n%1')").arg(i));
    TableWindowModel m(db());
    m.setWindowSize(4);
    m.setSource(QStringLiteral("主"));
    // With a primary key the row key is the key's value, here 3 for row 2.
    EXPECT_EQ(m.rowKey(2).toInt(), 3);
    QSqlQuery update = db().prepare(QStringLiteral("UPDATE 主 SET 名 = 'x' WHERE ") + m.rowKeyCondition());
    update.bindValue(0, m.rowKey(2));
    Database::run(update);
    m.invalidate();
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), QStringLiteral("x"));
    for (int row : {8, 0, 5, 4, 3})
        EXPECT_EQ(id(m, row), row + 1) << row;

    // Sorting by the key pages by it too; sorting against it reads every row reversed.
    const QString key = d.ident(QStringLiteral("号"));
    // Lower-case asc is covered too; only DESC, checked by the ending, reverses the rows to 9 -
    // row.
    for (const QString& order : {key, key + QStringLiteral(" asc"), key + QStringLiteral(" DESC")}) {
        m.setSource(QStringLiteral("主"), {}, order);
        const bool descending = order.endsWith(QLatin1String("DESC"));
        for (int row : {8, 0, 5, 4, 3})
            EXPECT_EQ(id(m, row), descending ? 9 - row : row + 1) << order.toStdString() << " row " << row;
    }
}

} // namespace

KESTO_ON_EVERY_BACKEND(TableWindowModelTest);
