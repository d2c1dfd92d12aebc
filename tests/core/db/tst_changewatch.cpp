/*
 * Checks that a ChangeWatch on the first connection reports rows committed by a second connection,
 * on each backend. SetUp creates tables t and u, puts three rows in t and installs change notices
 * on both before it opens the second connection, other_. startWatch builds the watch, routes its
 * changed signal into heard_ and then starts watching the given tables. On PostgreSQL each notice
 * names its table and key. On SQLite a watch polling every 20 ms reports only that something
 * changed, and its statementCount shows how many polls have run. TearDown releases the watch
 * first, then the second connection, then the base fixture.
 */
#include "core/db/ChangeWatch.h"
#include "core/metadata/FieldDictionary.h"
#include "core/metadata/FieldEntry.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QtCore/qtestsupport_core.h>

using namespace kesto;
using namespace kesto::test;

namespace {

// One changed signal as received: the table name and the key text, either of which is empty when
// the backend names none.
struct Heard {
    QString table;
    QString key;
};

// The watch of the first connection over the table "t", and a second connection that
// writes as another user would.
class ChangeWatchTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // When the base fixture skipped this backend there is no connection to build tables on, so
        // the setup stops here.
        if (IsSkipped())
            return;
        db().exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR(20))"));
        db().exec(QStringLiteral("CREATE TABLE u (id INTEGER PRIMARY KEY, v VARCHAR(20))"));
        db().exec(QStringLiteral("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')"));
        // The assertions stop the test before any watch starts if the notices cannot be installed.
        ASSERT_TRUE(ensureChangeNotice(db(), QStringLiteral("t")));
        ASSERT_TRUE(ensureChangeNotice(db(), QStringLiteral("u")));
        // Opened last, so its writes come from a session other than the one the watch is built on.
        other_ = reconnect();
    }
    void TearDown() override
    {
        // The watch goes first because it was built from db() and polls it on SQLite.
        watch_.reset();
        other_.reset();
        DatabaseTest::TearDown();
    }
    // A short interval on the embedded file: the polls are counted, not timed.
    void startWatch(const QStringList& tables)
    {
        // SQLite gets a polling watch with an interval of 20. The server uses the watch its
        // dialect provides.
        watch_ = GetParam() == DbKind::SQLite ? ChangeWatch::polling(db(), 20) : dialect().changeWatch(db());
        QObject::connect(watch_.get(), &ChangeWatch::changed,
                         [this](const QString& table, const QString& key) { heard_.append({table, key}); });
        watch_->watch(tables);
    }
    // Turns the event loop for up to 5000 ms until at least one change has arrived, and returns
    // false on timeout.
    bool hearSomething() { return QTest::qWaitFor([this] { return !heard_.isEmpty(); }, 5000); }
    bool server() const { return GetParam() == DbKind::PostgreSQL; }

    std::unique_ptr<Database> other_;
    std::unique_ptr<ChangeWatch> watch_;
    QList<Heard> heard_;
};

TEST_P(ChangeWatchTest, AnotherConnectionsCommitIsHeardWithTableAndKey)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* key; // what the server names; the embedded file names no row
    };
    // The last two statements touch several rows, so the server names no single key and the
    // expected key is empty.
    const Case cases[] = {
        {"insert one", "INSERT INTO t VALUES (4, 'd')", "4"},
        {"update one", "UPDATE t SET v = 'x' WHERE id = 2", "2"},
        {"delete one", "DELETE FROM t WHERE id = 1", "1"},
        {"update several", "UPDATE t SET v = 'y' WHERE id > 2", ""},
        {"delete all", "DELETE FROM t", ""},
    };
    startWatch({QStringLiteral("t")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each statement so that first() belongs to this case.
        heard_.clear();
        other_->exec(QString::fromUtf8(c.sql));
        ASSERT_TRUE(hearSomething());
        if (server()) {
            EXPECT_EQ(heard_.first().table, QStringLiteral("t"));
            EXPECT_EQ(heard_.first().key, QString::fromUtf8(c.key));
        } else {
            // The embedded file reports only that a change happened, with no table name.
            EXPECT_TRUE(heard_.first().table.isEmpty());
        }
    }
}

TEST_P(ChangeWatchTest, OwnWritesAndTablesNotWatchedAreNotHeard)
{
    startWatch({QStringLiteral("t")});
    // A write through db(), the watch's own connection, must not be reported.
    db().exec(QStringLiteral("UPDATE t SET v = 'own' WHERE id = 1"));
    if (server()) {
        // Notices come in commit order: the first heard is the other user's.
        other_->exec(QStringLiteral("UPDATE u SET v = 'elsewhere'"));
        other_->exec(QStringLiteral("INSERT INTO u VALUES (9, 'elsewhere')"));
        other_->exec(QStringLiteral("UPDATE t SET v = 'other' WHERE id = 3"));
        ASSERT_TRUE(hearSomething());
        EXPECT_EQ(heard_.first().table, QStringLiteral("t"));
        EXPECT_EQ(heard_.first().key, QStringLiteral("3"));
    } else {
        // A baseline of poll statements. Waiting for five more gives the poller time to report the
        // own write, which must not appear.
        const int polls = watch_->statementCount();
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch_->statementCount() >= polls + 5; }, 5000));
        EXPECT_TRUE(heard_.isEmpty());
        other_->exec(QStringLiteral("UPDATE t SET v = 'other' WHERE id = 3"));
        // The other connection is still heard afterwards, so the silence above came from filtering
        // and not from a stopped watch.
        EXPECT_TRUE(hearSomething());
    }
}

TEST_P(ChangeWatchTest, WatchingNothingRunsNothing)
{
    startWatch({QStringLiteral("t")});
    // An empty list stops the watch, so its statement count must stay where it is.
    watch_->watch({});
    const int statements = watch_->statementCount();
    other_->exec(QStringLiteral("UPDATE t SET v = 'unheard'"));
    // Long enough for a dozen polls of a running watch.
    QTest::qWait(300);
    EXPECT_EQ(watch_->statementCount(), statements);
    EXPECT_TRUE(heard_.isEmpty());
}

TEST_P(ChangeWatchTest, NoticesAreAddedOnceToATableWithoutThem)
{
    db().exec(QStringLiteral("CREATE TABLE plain (v VARCHAR(20))")); // no key of its own
    // The server has no notice until one is added. The embedded file already reports one for a
    // fresh table.
    EXPECT_EQ(dialect().hasChangeNotice(db(), QStringLiteral("plain")), !server());
    EXPECT_TRUE(ensureChangeNotice(db(), QStringLiteral("plain")));
    // A second call must also succeed without adding anything more.
    EXPECT_TRUE(ensureChangeNotice(db(), QStringLiteral("plain")));
    EXPECT_TRUE(dialect().hasChangeNotice(db(), QStringLiteral("plain")));
    if (server()) {
        // Four triggers after two calls shows the second call added none.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgrelid = 'plain'::regclass")).toInt(), 4);
    }
    startWatch({QStringLiteral("plain")});
    other_->exec(QStringLiteral("INSERT INTO plain VALUES ('x')"));
    ASSERT_TRUE(hearSomething());
    // A table with no key column gives an empty key on both backends.
    EXPECT_TRUE(heard_.first().key.isEmpty());
}

TEST_P(ChangeWatchTest, ADataTableMadeFromItsDictionaryAnnouncesItsChanges)
{
    FieldDictionary dict(db());
    const QString table = QStringLiteral("订单");
    // The table and its notices come from the dictionary, with no direct ensureChangeNotice call.
    ASSERT_TRUE(dict.createDictionary(table).ok);
    FieldEntry e = FieldEntry::newEntry(0);
    e.FName = QStringLiteral("编号");
    dict.writeEntries(table, {e});
    ASSERT_TRUE(dict.createDataTable(table).ok);
    EXPECT_TRUE(dialect().hasChangeNotice(db(), table));
    startWatch({table});
    // The non-ASCII table name is written unquoted and must still be heard.
    other_->exec(QStringLiteral("INSERT INTO 订单 VALUES ('A1')"));
    ASSERT_TRUE(hearSomething());
    if (server()) {
        EXPECT_EQ(heard_.first().table, table);
    }
}

// A user who may not add triggers keeps the table as it was: no notices, no error.
TEST_P(ChangeWatchTest, AUserWithoutTheRightLeavesTheTableAlone)
{
    if (!server())
        GTEST_SKIP() << "the embedded file needs nothing in the table";
    // The process id in the role name keeps concurrent runs from sharing a role.
    const QString role = QStringLiteral("kesto_live_reader_%1").arg(QCoreApplication::applicationPid());
    // Puts the role name for %1 and schema_ for %2 into a copy of the text, then runs it on db().
    const auto as = [&](QString sql) { db().exec(sql.replace(QStringLiteral("%1"), role).replace(QStringLiteral("%2"), schema_)); };
    db().exec(QStringLiteral("CREATE TABLE owned (v VARCHAR(20))"));
    as(QStringLiteral("DROP ROLE IF EXISTS %1"));
    as(QStringLiteral("CREATE ROLE %1"));
    as(QStringLiteral("GRANT USAGE ON SCHEMA %2 TO %1"));
    as(QStringLiteral("GRANT SELECT ON owned TO %1"));
    as(QStringLiteral("SET ROLE %1"));
    // Under the reader role the trigger cannot be added: the call returns false rather than
    // throwing.
    EXPECT_FALSE(ensureChangeNotice(db(), QStringLiteral("owned")));
    // Back to the owner before the check, so the check sees the table as the owner does.
    db().exec(QStringLiteral("RESET ROLE"));
    EXPECT_FALSE(dialect().hasChangeNotice(db(), QStringLiteral("owned")));
    // The privileges are revoked before the role is dropped, since PostgreSQL refuses to drop a
    // role that still holds grants.
    as(QStringLiteral("REVOKE ALL ON owned FROM %1"));
    as(QStringLiteral("REVOKE ALL ON SCHEMA %2 FROM %1"));
    as(QStringLiteral("DROP ROLE %1"));
}

// Instantiates the fixture once for each backend the macro covers.
KESTO_ON_EVERY_BACKEND(ChangeWatchTest);

} // namespace
