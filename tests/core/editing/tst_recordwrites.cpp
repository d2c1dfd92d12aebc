/*
 * Exercises RecordStore's insert, update, remove and removeMany on two tables: 员工, whose rows
 * carry their own integer key, and 客户, whose rows have none. RecordingHooks keep a copy of each
 * Write the store hands them and can run a callback that changes or throws. TableWindowModel
 * supplies row keys the way a grid edit would, and keyOf adds the values read from that row. The
 * tests check that hooks see whole rows, that a throwing hook or a key matching no row or several
 * rows leaves both tables as they were, and that writes nest inside an open transaction. They also
 * check that another connection's change is refused rather than overwritten.
 */
#include "core/Error.h"
#include "core/db/Database.h"
#include "core/editing/RecordStore.h"
#include "core/editing/WriteHooks.h"
#include "core/grid/TableWindowModel.h"

#include "support/TestDatabases.h"

#include <gtest/gtest.h>
#include <functional>

using namespace kesto;

namespace {

// Text fields; the integer ones named.
TableFields fieldsOf(const QStringList& names, const QStringList& integers = {})
{
    TableFields f;
    for (const QString& n : names) {
        f.names << n;
        f.aliases << n;
        // The lists run in parallel: each name adds one entry to every list, so index i describes
        // the same field in all of them, and a name in integers that is not also in names has no
        // effect.
        f.typeNames << (integers.contains(n) ? QStringLiteral("ftInteger") : QStringLiteral("ftString"));
        f.cTypes << QString();
        f.styleCodes << QStringLiteral("1");
        f.styles << QString();
        f.choices << QString();
    }
    return f;
}

// What the hooks saw, and a way to make them fail.
struct RecordingHooks : WriteHooks {
    // Copies of each Write, in call order, so a test can read back what the store passed for every
    // write it made.
    QList<Write> before, after;
    std::function<void(Database&, Write&)> onBefore;
    std::function<void(Database&, const Write&)> onAfter;
    void beforeWrite(Database& db, Write& w) override
    {
        // The copy is taken before onBefore runs, so before holds the Write as the store built it,
        // without any change the callback makes to w.
        before << w;
        if (onBefore)
            onBefore(db, w);
    }
    void afterWrite(Database& db, const Write& w) override
    {
        // The copy is taken before onAfter runs, so it is recorded even when the callback throws.
        after << w;
        if (onAfter)
            onAfter(db, w);
    }
};

} // namespace

// 员工 has a key of its own; 客户 has none, so its rows are found by their address
// (the rowid on SQLite, the ctid on PostgreSQL).
class RecordWrites : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // When the base fixture has skipped the test there is no database to set up, so returning
        // here keeps SetUp from touching db().
        if (IsSkipped())
            return;
        db().exec(QStringLiteral("CREATE TABLE 员工(编号 Integer PRIMARY KEY, 姓名 Varchar(20), 部门 Varchar(20))"));
        db().exec(QStringLiteral("CREATE TABLE 客户(编号 Varchar(10), 名称 Varchar(40), 电话 Varchar(20))"));
        db().exec(QStringLiteral("INSERT INTO 员工 VALUES(1, '张伟', '仓储部')"));
        db().exec(QStringLiteral("INSERT INTO 员工 VALUES(2, '李娜', '销售部')"));
        // With 编号 in order, row 2 of an unfiltered model sorted this way is KH003, which
        // AnotherUsersChangeIsDetectedNotOverwritten asserts before taking its key.
        for (const char* row : {"('KH001', '东方超市', '1')", "('KH002', '顺达商贸', '2')", "('KH003', '华联', '3')"})
            db().exec(QStringLiteral("INSERT INTO 客户 VALUES") + QString::fromUtf8(row));
        // Only 编号 of 员工 is declared ftInteger; every field of the 客户 store is ftString.
        staff = std::make_unique<RecordStore>(db(), QStringLiteral("员工"),
                                              fieldsOf({QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("部门")},
                                                       {QStringLiteral("编号")}));
        clients = std::make_unique<RecordStore>(db(), QStringLiteral("客户"),
                                                fieldsOf({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("电话")}));
    }
    // The key of a grid row as an edit starting on it takes it: with the values read.
    static RowKey keyOf(const TableWindowModel& m, int row)
    {
        // Fields in order are the model's key condition, this row's key value and an empty read
        // map, which the loop then fills with every column of the row.
        RowKey k{m.rowKeyCondition(), m.rowKey(row), {}};
        const QSqlRecord r = m.record(row);
        for (int i = 0; i < r.count(); ++i)
            k.read.insert(r.fieldName(i), r.value(i));
        return k;
    }
    QString names(const QString& table, const QString& column)
    {
        // Joins one column of a table, ordered by 编号, into a comma-separated string, so a whole
        // table can be compared in one check. The column is spliced in unquoted, so callers can
        // pass an expression such as 编号 || 名称 || 电话.
        QSqlQuery q = db().query(QStringLiteral("SELECT %1 FROM %2 ORDER BY 编号").arg(column, table));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(','));
    }

    std::unique_ptr<RecordStore> staff, clients;
};

TEST_P(RecordWrites, HooksSeeTheWholeRowBeforeAndAfter)
{
    RecordingHooks hooks;
    // A hook may change what is written, e.g. confirm a number.
    hooks.onBefore = [](Database&, Write& w) {
        if (w.kind == Write::Kind::Insert)
            w.after.insert(QStringLiteral("部门"), QStringLiteral("财务部"));
    };
    // The insert passes no 部门; the hook adds 财务部, and the after copy shows that value together
    // with the 编号 of 3 that was passed in.
    const RowKey key = staff->insert({{QStringLiteral("编号"), 3}, {QStringLiteral("姓名"), QStringLiteral("王芳")}}, &hooks);
    ASSERT_TRUE(key.isValid());
    ASSERT_EQ(hooks.after.size(), 1);
    const Write& inserted = hooks.after.at(0);
    EXPECT_EQ(inserted.kind, Write::Kind::Insert);
    EXPECT_EQ(inserted.table, QStringLiteral("员工"));
    EXPECT_TRUE(inserted.before.isEmpty());
    EXPECT_EQ(inserted.key.value, key.value);
    EXPECT_EQ(inserted.after.value(QStringLiteral("部门")).toString(), QStringLiteral("财务部"));
    EXPECT_EQ(inserted.after.value(QStringLiteral("编号")).toInt(), 3);
    EXPECT_EQ(staff->read(key).value(QStringLiteral("姓名")).toString(), QStringLiteral("王芳"));

    // Only 姓名 is changed, yet before and after both carry 部门, so each Write holds the whole row,
    // not just the changed fields.
    staff->update(key, {{QStringLiteral("姓名"), QStringLiteral("王芳芳")}}, &hooks);
    const Write& updated = hooks.after.last();
    EXPECT_EQ(updated.kind, Write::Kind::Update);
    EXPECT_EQ(updated.before.value(QStringLiteral("姓名")).toString(), QStringLiteral("王芳"));
    EXPECT_EQ(updated.before.value(QStringLiteral("部门")).toString(), QStringLiteral("财务部"));
    EXPECT_EQ(updated.after.value(QStringLiteral("姓名")).toString(), QStringLiteral("王芳芳"));
    EXPECT_EQ(updated.after.value(QStringLiteral("部门")).toString(), QStringLiteral("财务部"));

    staff->remove(key, &hooks);
    const Write& removed = hooks.after.last();
    EXPECT_EQ(removed.kind, Write::Kind::Delete);
    EXPECT_EQ(removed.before.value(QStringLiteral("姓名")).toString(), QStringLiteral("王芳芳"));
    EXPECT_TRUE(removed.after.isEmpty());
    // Three writes give three before copies, and after the remove the table holds only its two
    // original rows.
    EXPECT_EQ(hooks.before.size(), 3);
    EXPECT_EQ(staff->count(), 2);
}

TEST_P(RecordWrites, AFailingHookRollsTheRecordAndItsUpdatesBack)
{
    struct Case {
        const char* name;
        Write::Kind kind;
        bool inAfter;
    };
    // Each case puts the failing hook at one point of one kind of write, either before or after
    // it.
    const Case cases[] = {{"insert, after", Write::Kind::Insert, true}, {"update, before", Write::Kind::Update, false},
                          {"update, after", Write::Kind::Update, true}, {"delete, after", Write::Kind::Delete, true}};
    TableWindowModel model(db());
    // Sorted by 编号 the model's row 0 is 编号 1; because each failing case leaves the table
    // unchanged, the key taken from row 0 stays valid in every case.
    model.setSource(QStringLiteral("员工"), {}, QStringLiteral("编号"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHooks hooks;
        // The hook's own update of another table goes back with the record.
        const auto fail = [](Database& d) {
            // This write to 客户 comes before the throw, so the 1,2,3 checked afterwards proves the
            // hook's own update was rolled back along with the record.
            d.exec(QStringLiteral("UPDATE 客户 SET 电话 = 'x'"));
            throw Error(QStringLiteral("不行"));
        };
        if (c.inAfter)
            hooks.onAfter = [&](Database& d, const Write&) { fail(d); };
        else
            hooks.onBefore = [&](Database& d, Write&) { fail(d); };
        const RowKey key = keyOf(model, 0);
        if (c.kind == Write::Kind::Insert)
            EXPECT_THROW(staff->insert({{QStringLiteral("编号"), 9}}, &hooks), Error);
        else if (c.kind == Write::Kind::Update)
            EXPECT_THROW(staff->update(key, {{QStringLiteral("姓名"), QStringLiteral("某")}}, &hooks), Error);
        else
            EXPECT_THROW(staff->remove(key, &hooks), Error);
        EXPECT_EQ(names(QStringLiteral("员工"), QStringLiteral("姓名")), QStringLiteral("张伟,李娜"));
        EXPECT_EQ(names(QStringLiteral("客户"), QStringLiteral("电话")), QStringLiteral("1,2,3"));
        // A depth of 0 after the throw means no transaction or savepoint was left open by the
        // failed write.
        EXPECT_EQ(db().transactionDepth(), 0);
    }
}

TEST_P(RecordWrites, WritesNestInsideAnOpenTransaction)
{
    // A hook writing a detail row through a store of its own: a savepoint inside the
    // master's transaction. Its failure, caught by the hook, leaves the master's write.
    RecordingHooks hooks;
    // After the master row is written, the hook adds a 客户 row and then makes an insert that the
    // database refuses, catching the DbError itself.
    hooks.onAfter = [this](Database& d, const Write&) {
        clients->insert({{QStringLiteral("编号"), QStringLiteral("KH004")}});
        try {
            // The database refuses it: on PostgreSQL that spoils the whole transaction
            // unless the failed part is rolled back to its savepoint.
            RecordStore missing(d, QStringLiteral("没有这张表"), fieldsOf({QStringLiteral("编号")}, {QStringLiteral("编号")}));
            missing.insert({{QStringLiteral("编号"), 1}});
            ADD_FAILURE() << "insert into a missing table passed";
        } catch (const DbError&) {
        }
    };
    staff->insert({{QStringLiteral("编号"), 3}}, &hooks);
    // Three staff rows and four clients: the master insert and the hook's successful insert both
    // stand despite the failed one.
    EXPECT_EQ(staff->count(), 3);
    EXPECT_EQ(clients->count(), 4);

    // Rolled back with the outer transaction.
    {
        // The scope ends without committing, and the later count of 3 shows the insert made inside
        // it was undone with the outer transaction.
        Transaction outer(db());
        staff->insert({{QStringLiteral("编号"), 4}});
        // A depth of 1 means the store's own write left no extra level open inside the outer
        // transaction.
        EXPECT_EQ(db().transactionDepth(), 1);
    }
    EXPECT_EQ(staff->count(), 3);
}

TEST_P(RecordWrites, AKeyThatFindsNoRowIsReportedAndNothingChanges)
{
    TableWindowModel model(db());
    model.setSource(QStringLiteral("员工"));
    // No staff row has key value 99, so every write addressed by this key must fail.
    RowKey gone{model.rowKeyCondition(), 99, {}};
    try {
        staff->update(gone, {{QStringLiteral("姓名"), QStringLiteral("某")}});
        FAIL() << "an update of no row passed as done";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("找不到"))) << e.message().toStdString();
    }
    EXPECT_THROW(staff->remove(gone), Error);
    // One key finds 编号 1 and the other finds nothing; the unchanged names that follow show row 1
    // survived, so the batch is all or nothing.
    EXPECT_THROW(staff->removeMany({{model.rowKeyCondition(), 1, {}}, gone}), Error);
    EXPECT_EQ(names(QStringLiteral("员工"), QStringLiteral("姓名")), QStringLiteral("张伟,李娜")); // all or nothing
    // A key that names several rows is no key.
    EXPECT_THROW(clients->update({QStringLiteral("名称 <> ?"), QStringLiteral("?"), {}}, {{QStringLiteral("电话"), QStringLiteral("0")}}),
                 Error);
    EXPECT_EQ(names(QStringLiteral("客户"), QStringLiteral("电话")), QStringLiteral("1,2,3"));
}

TEST_P(RecordWrites, TheNewRowIsFoundWhereTheOrderAndFilterPutIt)
{
    TableWindowModel model(db());
    const RowKey key = clients->insert({{QStringLiteral("编号"), QStringLiteral("KH009")}, {QStringLiteral("名称"), QStringLiteral("AAA")}});
    ASSERT_TRUE(key.isValid());
    struct Case {
        const char* condition;
        const char* order;
        int row;
    };
    // With KH009 added as a fourth row, each case gives the row the model should place it at.
    // Sorted by 名称, AAA comes first, and it comes last when the order is descending. The filter 编号
    // >= 'KH002' sorted by 编号 DESC starts with KH009. The filter 编号 < 'KH003' leaves it out, so
    // the lookup gives -1.
    const Case cases[] = {{"", "", 3},
                          {"", "名称", 0},
                          {"", "名称 DESC", 3},
                          {"编号 >= 'KH002'", "编号 DESC", 0},
                          {"编号 < 'KH003'", "", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " / " + c.order);
        model.setSource(QStringLiteral("客户"), QString::fromUtf8(c.condition), QString::fromUtf8(c.order));
        // rowOfKey returns -1 when the source's filter leaves the key out, so the record is only
        // checked for a found row.
        const int row = model.rowOfKey(key.value);
        EXPECT_EQ(row, c.row);
        if (row >= 0) {
            EXPECT_EQ(model.record(row).value(QStringLiteral("名称")).toString(), QStringLiteral("AAA"));
        }
    }
    model.setSource(QStringLiteral("员工"), {}, QStringLiteral("姓名"));
    const RowKey s = staff->insert({{QStringLiteral("编号"), 7}, {QStringLiteral("姓名"), QStringLiteral("A")}});
    // The insert comes after the model's source was set, so invalidate precedes the lookup, and A,
    // sorted first by 姓名, is expected at row 0.
    model.invalidate();
    EXPECT_EQ(model.rowOfKey(s.value), 0);
}

TEST_P(RecordWrites, AnotherUsersChangeIsDetectedNotOverwritten)
{
    // Two users on 客户, whose rows have no key of their own. The other one writes after
    // this one read the rows; this one's write must not land in what the other wrote.
    struct Case {
        const char* name;
        const char* other; // the other user's statements, ';' between
        bool remove;
    };
    const Case cases[] = {
        {"row changed, then updated", "UPDATE 客户 SET 电话 = '9' WHERE 编号 = 'KH003'", false},
        {"row changed, then deleted", "UPDATE 客户 SET 电话 = '9' WHERE 编号 = 'KH003'", true},
        {"row replaced, then deleted",
         "DELETE FROM 客户 WHERE 编号 = 'KH003';VACUUM;INSERT INTO 客户 VALUES('KH004', '新客户', '9')", true},
        {"row replaced, then updated",
         "DELETE FROM 客户 WHERE 编号 = 'KH003';VACUUM;INSERT INTO 客户 VALUES('KH004', '新客户', '9')", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restores the three 客户 rows, since the previous case's other user changed or
        // replaced KH003.
        db().exec(QStringLiteral("DELETE FROM 客户"));
        for (const char* row : {"('KH001', '东方超市', '1')", "('KH002', '顺达商贸', '2')", "('KH003', '华联', '3')"})
            db().exec(QStringLiteral("INSERT INTO 客户 VALUES") + QString::fromUtf8(row));
        TableWindowModel model(db());
        model.setSource(QStringLiteral("客户"));
        ASSERT_EQ(model.record(2).value(QStringLiteral("编号")).toString(), QStringLiteral("KH003"));
        const RowKey read = keyOf(model, 2);

        // A second connection plays the other user; resetting it closes that connection before
        // this one writes.
        auto other = reconnect();
        // The replace cases run VACUUM between the delete and the insert; on SQLite that can
        // renumber the rowids of a table without its own key, so the new KH004 row may take the
        // address the old key still holds.
        for (const QString& statement : QString::fromUtf8(c.other).split(QLatin1Char(';')))
            other->exec(statement);
        other.reset();
        // A snapshot of every row as one concatenated string, so the check after the refused write
        // catches any change to any column.
        const QString before = names(QStringLiteral("客户"), QStringLiteral("编号 || 名称 || 电话"));

        if (c.remove)
            EXPECT_THROW(clients->remove(read), Error);
        else
            EXPECT_THROW(clients->update(read, {{QStringLiteral("名称"), QStringLiteral("我的")}}), Error);
        EXPECT_EQ(names(QStringLiteral("客户"), QStringLiteral("编号 || 名称 || 电话")), before);
        // Three rows remain in every case: a changed row stays, and a deleted row was replaced by
        // KH004.
        EXPECT_EQ(clients->count(), 3);
    }
}

TEST_P(RecordWrites, AnUnchangedRowIsWrittenByItsAddress)
{
    TableWindowModel model(db());
    model.setSource(QStringLiteral("客户"));
    // Row 1 of the unsorted model is KH002, taken with the values read from it.
    RowKey key = keyOf(model, 1);
    // Each write hands back a key, and the next update and the remove use that returned key, not
    // the one read from the model.
    key = clients->update(key, {{QStringLiteral("名称"), QStringLiteral("顺达")}});
    // The key handed back finds the row again, even where the address moved.
    EXPECT_EQ(clients->read(key).value(QStringLiteral("名称")).toString(), QStringLiteral("顺达"));
    key = clients->update(key, {{QStringLiteral("电话"), QStringLiteral("22")}});
    clients->remove(key);
    EXPECT_EQ(names(QStringLiteral("客户"), QStringLiteral("编号")), QStringLiteral("KH001,KH003"));
}

KESTO_ON_EVERY_BACKEND(RecordWrites);
