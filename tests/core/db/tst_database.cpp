/*
 * Tests Database and Dialect on live connections, plus cases tied to one backend. DatabaseCases
 * runs once per backend and covers table listing, quoted and date literals, copying a table with
 * selectInto, registered SQL functions, error texts, nested transactions and two concurrent
 * writers. Plain tests cover failed opens, the SQLite journal format chosen from where the file
 * lies and whether it is only read, and the system database's shared setting. The PostgreSQL tests
 * skip when postgresSettings gives nothing. They use throwaway roles to check a pinned string
 * setting, that a password stays one value, and reopening after the server ends a session.
 */
#include "core/Error.h"
#include "support/TestDatabases.h"

#include "core/config/Folders.h"
#include "core/config/FormSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <thread>

using namespace kesto;
using kesto::test::DatabaseTest;
using kesto::test::postgresSettings;

namespace {

// Empty fixture: all setup comes from DatabaseTest, parameterized by backend.
class DatabaseCases : public DatabaseTest {};

} // namespace

TEST_P(DatabaseCases, TablesAreListedWithoutInternalOnesAndComparedExactly)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("Create Table 商品(编号 Integer)"));
    // The name goes through ident so its mixed case is kept, and the key column takes the
    // dialect's auto-increment type.
    db().exec(QStringLiteral("Create Table ") + d.ident(QStringLiteral("Orders")) + QStringLiteral("(") +
              d.createColumnType(DType::AutoInc, 0).prepend(QStringLiteral("ID ")) + QStringLiteral(")"));
    const QStringList names = db().tableNames();
    EXPECT_TRUE(names.contains(QStringLiteral("商品")));
    EXPECT_TRUE(names.contains(QStringLiteral("Orders")));
    for (const QString& n : names)
        EXPECT_FALSE(n.startsWith(QStringLiteral("sqlite_"))) << n.toStdString();
    EXPECT_TRUE(db().tableExists(QStringLiteral("Orders")));
    // Lookups are exact: a different case or a prefix of a real name is not a match.
    EXPECT_FALSE(db().tableExists(QStringLiteral("orders")));
    EXPECT_FALSE(db().tableExists(QStringLiteral("Order")));
}

TEST_P(DatabaseCases, LiteralsWithQuotesAndDatesRoundTrip)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("Create Table t(名称 Varchar(40),日期 ") + d.createColumnType(DType::Date, 0) + QStringLiteral(")"));
    // Quotes, a double quote, a semicolon, a comment marker, a backslash and a non-ASCII character
    // must all come back unchanged.
    const QString odd = QStringLiteral("It's \"odd\"; -- ' \\ 名");
    db().exec(QStringLiteral("INSERT INTO t VALUES(") + d.stringLiteral(odd) + QStringLiteral(",") +
              d.dateLiteral(QDate(2007, 9, 1)) + QStringLiteral(")"));
    // The same literal used in WHERE must match the stored value.
    QSqlQuery q = db().query(QStringLiteral("SELECT 名称, 日期 FROM t WHERE 名称=") + d.stringLiteral(odd));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), odd);
    EXPECT_EQ(q.value(1).toDate(), QDate(2007, 9, 1));
    // Dates compare in calendar order.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE 日期 > ") + d.dateLiteral(QDate(2007, 8, 31))).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE 日期 < ") + d.dateLiteral(QDate(2007, 10, 1))).toInt(), 1);
}

TEST_P(DatabaseCases, SelectIntoKeepsDeclaredTypesAndCopiesRows)
{
    const Dialect& d = dialect();
    QStringList defs;
    // Column c<k> has types[k], so the index ties each column to its expected kind. c0 is the
    // string and c1 the integer used below.
    const DType types[] = {DType::String, DType::Integer, DType::Float, DType::Currency, DType::Date,
                           DType::DateTime, DType::Memo, DType::Graphic, DType::Blob};
    int i = 0;
    for (DType t : types)
        defs << QStringLiteral("c%1 %2").arg(i++).arg(d.createColumnType(t, 16));
    db().exec(QStringLiteral("Create Table src(") + defs.join(QLatin1Char(',')) + QStringLiteral(")"));
    db().exec(QStringLiteral("INSERT INTO src(c0,c1) VALUES('a',1)"));
    db().exec(QStringLiteral("INSERT INTO src(c0,c1) VALUES('b',2)"));

    // Copies only the rows with c1 > 1, which is just the 'b' row, into a new table copy1.
    d.selectInto(db(), QStringLiteral("copy1"), QStringLiteral("src"), QStringLiteral("c1 > 1"));
    const QList<ColumnInfo> from = db().columns(QStringLiteral("src"));
    const QList<ColumnInfo> to = db().columns(QStringLiteral("copy1"));
    ASSERT_EQ(from.size(), to.size());
    for (int k = 0; k < from.size(); ++k) {
        EXPECT_EQ(to[k].name, from[k].name);
        EXPECT_EQ(to[k].kind, from[k].kind) << from[k].name.toStdString();
        // Besides matching the source, the kind must map back to the DType the column was declared
        // with.
        EXPECT_EQ(to[k].kind, fieldKindOf(types[k])) << from[k].name.toStdString();
        EXPECT_EQ(to[k].size, from[k].size);
    }
    // One of the two rows passes the filter.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM copy1")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT c0 FROM copy1")).toString(), QStringLiteral("b"));
}

TEST_P(DatabaseCases, RegisteredFunctionsComputeLikeTheOriginals)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("Create Table f(d ") + d.createColumnType(DType::Date, 0) + QStringLiteral(", x ") +
              d.createColumnType(DType::Float, 0) + QStringLiteral(")"));
    // With d = 2004-03-07 and x = 2.5 the expected results follow: FLOOR gives 2, POWER(x,2) gives
    // 6.25 and its SQRT gives 2.5 again.
    db().exec(QStringLiteral("INSERT INTO f VALUES(") + d.dateLiteral(QDate(2004, 3, 7)) + QStringLiteral(", 2.5)"));
    struct Case {
        const char* expr;
        QVariant expected;
    } cases[] = {
        {"YEAR(d)", 2004}, {"MONTH(d)", 3}, {"DAY(d)", 7},
        {"LTRIM(STR(YEAR(d)))", QStringLiteral("2004")},
        {"ABS(-x)", 2.5}, {"FLOOR(x)", 2}, {"POWER(x,2)", 6.25}, {"SQRT(POWER(x,2))", 2.5},
    };
    for (const Case& c : cases) {
        const QVariant v = db().scalar(QStringLiteral("SELECT ") + QLatin1String(c.expr) + QStringLiteral(" FROM f"));
        // Text results are compared as text and all others as doubles, so integer or real storage
        // makes no difference.
        if (c.expected.typeId() == QMetaType::QString)
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.expr;
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()) << c.expr;
    }
    if (GetParam() == DbKind::SQLite) {
        // Natural logarithm and the blank before a positive number, as formulas expect.
        EXPECT_NEAR(db().scalar(QStringLiteral("SELECT LOG(EXP(1.5))")).toDouble(), 1.5, 1e-12);
        // A positive number gets a leading blank and a negative one gets none.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT STR(12)")).toString(), QStringLiteral(" 12"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT STR(-1.5)")).toString(), QStringLiteral("-1.5"));
        // A NULL argument yields NULL rather than an error.
        EXPECT_TRUE(db().scalar(QStringLiteral("SELECT YEAR(NULL)")).isNull());
    }
}

TEST_P(DatabaseCases, FailingStatementsCarryTheDatabaseMessage)
{
    try {
        // The expected throw skips FAIL.
        db().exec(QStringLiteral("SELECT * FROM no_such_table"));
        FAIL() << "expected an error";
    } catch (const DbError& e) {
        // DbError carries both the database's own text and the statement that failed.
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.message().toStdString();
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT * FROM no_such_table"));
    }
}

TEST_P(DatabaseCases, TransactionRollsBackWhenNotCommitted)
{
    db().exec(QStringLiteral("Create Table r(a Integer)"));
    {
        // Destroyed without commit, the transaction rolls back, leaving the table empty.
        Transaction t(db());
        db().exec(QStringLiteral("INSERT INTO r VALUES(1)"));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM r")).toInt(), 0);
}

TEST_P(DatabaseCases, InnerTransactionsAreSavepoints)
{
    db().exec(QStringLiteral("Create Table r(a Integer)"));
    {
        Transaction outer(db());
        db().exec(QStringLiteral("INSERT INTO r VALUES(1)"));
        {
            Transaction inner(db());
            db().exec(QStringLiteral("INSERT INTO r VALUES(2)"));
            // A refused statement: PostgreSQL goes on only after the savepoint's rollback.
            EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO no_such_table VALUES(3)")), DbError);
            // Depth counts the open Transaction objects: the outer one and this inner one make 2,
            // even after the refused statement.
            EXPECT_EQ(db().transactionDepth(), 2);
        }
        {
            Transaction inner(db());
            db().exec(QStringLiteral("INSERT INTO r VALUES(4)"));
            inner.commit();
        }
        // 1 + 4 = 5: row 2 left with the first inner savepoint, and row 4 was kept by the second
        // one.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(a) FROM r")).toInt(), 5);
        outer.commit();
    }
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(a) FROM r")).toInt(), 5);
    {
        Transaction outer(db());
        Transaction inner(db());
        db().exec(QStringLiteral("INSERT INTO r VALUES(10)"));
        inner.commit(); // kept only as long as the outer one is
    }
    // The outer transaction was never committed, so the 10 goes with it and the sum stays 5.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(a) FROM r")).toInt(), 5);
}

KESTO_ON_EVERY_BACKEND(DatabaseCases);

TEST(DatabaseOpen, MissingSqliteFileAndUnreachableServerFail)
{
    ConnectionSettings s;
    // A file inside a folder that does not exist cannot be opened.
    s.sqliteFile = QStringLiteral("/nonexistent/dir/SysDB.db");
    EXPECT_THROW(Database::open(s), DbError);

    ConnectionSettings pg;
    pg.kind = DbKind::PostgreSQL;
    // Port 1 on loopback, where the test expects no server to answer.
    pg.host = QStringLiteral("127.0.0.1:1");
    pg.databaseName = QStringLiteral("x");
    pg.userName = QStringLiteral("u");
    // A password with option-like text must leave the result unchanged: the open still fails with
    // DbError.
    pg.password = QStringLiteral("a;b='c' host=evil");
    EXPECT_THROW(Database::open(pg), DbError);
}

namespace {

// Bytes 18 and 19 of an SQLite file: 1 for the rollback journal, 2 for WAL.
int journalFormat(const QString& file)
{
    // Returns -1 when the file cannot be opened, is shorter than 20 bytes or has differing bytes
    // 18 and 19.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header[18] == header[19] ? header[18] : -1;
}

ConnectionSettings sqliteFile(const QString& file)
{
    // Only the file is set; every other setting keeps its default.
    ConnectionSettings s;
    s.sqliteFile = file;
    return s;
}

} // namespace

// WAL only works among the processes of one machine; a file only looked at stays as it was.
TEST(SqliteFiles, TheJournalFollowsWhereTheFileLiesAndAFileOnlyReadIsNotChanged)
{
    // How the file exists before the case's own connection opens it: not at all, written with the
    // rollback journal, or written with WAL.
    enum Made { New, RollbackFile, WalFile };
    struct Case {
        const char* name;
        Made made;
        bool shared, readOnly;
        int format; // after the connection closed
    } cases[] = {
        {"new file, local folder", New, false, false, 2},
        {"new file, shared folder", New, true, false, 1},
        {"WAL file, now in a shared folder", WalFile, true, false, 1},
        {"rollback file, local folder", RollbackFile, false, false, 2},
        {"rollback file, only read", RollbackFile, false, true, 1},
        {"WAL file, only read", WalFile, false, true, 2},
    };
    // A writable connection leaves WAL in a local folder and the rollback journal in a shared one.
    // A read-only connection leaves the format as it found it.
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own file, f0.db, f1.db and so on.
        const QString file = dir.filePath(QStringLiteral("f%1.db").arg(n++));
        if (c.made != New) {
            ConnectionSettings s = sqliteFile(file);
            s.createIfMissing = true;
            // A rollback-journal file is made by opening it as shared, a WAL file by opening it as
            // local.
            s.sharedFolder = c.made == RollbackFile;
            // The temporary Database closes at the end of this statement, so the header is settled
            // before it is read.
            Database::open(s)->exec(QStringLiteral("CREATE TABLE t(a Integer)"));
            ASSERT_EQ(journalFormat(file), c.made == WalFile ? 2 : 1) << c.name;
        }
        ConnectionSettings s = sqliteFile(file);
        // Only the new-file cases may create. The others must find the file made above.
        s.createIfMissing = c.made == New;
        s.sharedFolder = c.shared;
        s.readOnly = c.readOnly;
        {
            auto db = Database::open(s);
            if (c.readOnly) {
                EXPECT_EQ(db->tableNames(), QStringList{QStringLiteral("t")}) << c.name;
                // A read-only connection lists the table but refuses writes with DbError.
                EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t VALUES(1)")), DbError) << c.name;
            } else {
                db->exec(QStringLiteral("CREATE TABLE u(a Integer)"));
            }
        }
        // Read after the block ends and the connection has closed, as the format column requires.
        EXPECT_EQ(journalFormat(file), c.format) << c.name;
        if (c.format == 1) {
            // In rollback mode no -wal file may be left beside the database.
            EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal"))) << c.name;
        }
    }
}

TEST(SqliteFiles, TheSystemDatabaseIsSharedWhenNetPathNamesAnotherFolder)
{
    QTemporaryDir home, other;
    // The program folder is global, so it is saved here and restored at the end.
    const QString before = Folders::programFolder();
    Folders::setProgramFolder(home.path());
    const ProgramSettings local;
    // Without NetPath the system database sits in the program folder and is not shared.
    EXPECT_FALSE(ConnectionSettings::forSystem(local, Folders::programFolder()).sharedFolder);

    // NetPath names a file in another folder. forSystem takes that folder and marks the database
    // as shared.
    Folders::programIni().writeString(FormSection, QStringLiteral("NetPath"), other.filePath(QStringLiteral("sys.ini")));
    ConnectionSettings s = ConnectionSettings::forSystem(ProgramSettings::read(Folders::programIni()), Folders::dataFolder());
    EXPECT_TRUE(s.sharedFolder);
    EXPECT_EQ(s.sqliteFile, Folders::withSeparator(other.path()) + ConnectionSettings::sqliteFileName());
    s.createIfMissing = true;
    Database::open(s)->exec(QStringLiteral("CREATE TABLE t(a Integer)"));
    // Shared, so the file is written with the rollback journal (format 1).
    EXPECT_EQ(journalFormat(s.sqliteFile), 1);
    Folders::setProgramFolder(before);
}

namespace {

// A login role of its own for one test, dropped with everything it owns afterwards. The
// test server asks every role but its superuser for a password.
struct ScratchRole {
    ScratchRole(Database& admin, const QString& name) : admin(admin), name(name)
    {
        // Drops first so that a role of the same name left by an earlier run does not make CREATE
        // ROLE fail.
        drop();
        admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name, password));
        admin.exec(QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(name));
    }
    ~ScratchRole() { drop(); }
    void drop()
    {
        // The schema and its contents go first, because PostgreSQL will not drop a role that still
        // owns objects.
        admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(name));
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name));
    }
    Database& admin;
    QString name;
    const QString password = QStringLiteral("scratch-pw");
};

} // namespace

// With standard_conforming_strings off, a backslash would end an escaped literal:
// `\', x = 999 --` would set x on every row. A role (or database, or server) may turn it
// off; our connection pins it on.
TEST(PostgresConnection, EscapedLiteralsHoldWhenTheRoleTurnsStandardStringsOff)
{
    const auto pg = postgresSettings();
    if (!pg)
        GTEST_SKIP() << "no PostgreSQL server configured (KESTO_TEST_PG_HOST)";
    auto admin = Database::open(*pg);
    ScratchRole role(*admin, QStringLiteral("kesto_nonstandard_%1").arg(QCoreApplication::applicationPid()));
    // The setting applies to sessions this role opens later, which includes the connection below.
    admin->exec(QStringLiteral("ALTER ROLE %1 SET standard_conforming_strings = off").arg(role.name));

    ConnectionSettings s = *pg;
    s.userName = role.name;
    s.password = role.password;
    auto db = Database::open(s);
    db->exec(QStringLiteral("SET search_path TO %1, public").arg(role.name));
    // Despite the role's default, the connection ends up with the setting on.
    EXPECT_EQ(db->scalar(QStringLiteral("SHOW standard_conforming_strings")).toString(), QStringLiteral("on"));

    db->exec(QStringLiteral("CREATE TABLE t(id integer, name varchar(80), x integer)"));
    db->exec(QStringLiteral("INSERT INTO t VALUES (1, 'a', 1), (2, 'b', 1)"));
    const QString hostile = QStringLiteral("\\', x = 999 --");
    // Once as an escaped literal, once bound (the driver spells bound values itself).
    db->exec(QStringLiteral("UPDATE t SET name = ") + db->dialect().stringLiteral(hostile) + QStringLiteral(" WHERE id = 1"));
    QSqlQuery q = db->prepare(QStringLiteral("UPDATE t SET name = ? WHERE id = 2"));
    q.bindValue(0, hostile);
    // The bound path: the value travels separately from the statement text.
    Database::run(q);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM t WHERE id = 1")).toString(), hostile);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT name FROM t WHERE id = 2")).toString(), hostile);
    // x is 1 on both rows, 1 + 1 = 2. A literal that broke out of its quotes would have set 999.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT SUM(x) FROM t")).toInt(), 2);
}

// The test server lets its superuser in without a password and ignores any, so what is checked
// is where the connection went: had any part of the password become an option of its
// own, the database, the user or the port would differ, or the option would be refused.
TEST(PostgresConnection, AHostilePasswordReachesTheConfiguredServerAsOneValue)
{
    const auto pg = postgresSettings();
    if (!pg)
        GTEST_SKIP() << "no PostgreSQL server configured (KESTO_TEST_PG_HOST)";
    const int port = pg->host.section(QLatin1Char(':'), -1).toInt();
    ASSERT_GT(port, 0);
    const QString passwords[] = {
        QStringLiteral("a;b='c' host=evil"),
        QStringLiteral("x' dbname='postgres"),
        QStringLiteral("x dbname=postgres user=nobody port=1"),
        QStringLiteral("\\' dbname=postgres"),
        QStringLiteral("x;dbname=postgres"),
    };
    for (const QString& password : passwords) {
        ConnectionSettings s = *pg;
        s.password = password;
        std::unique_ptr<Database> db;
        // The superuser needs no password here, so every open must succeed whatever the text.
        ASSERT_NO_THROW(db = Database::open(s)) << password.toStdString();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT current_database()")).toString(), pg->databaseName) << password.toStdString();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT current_user")).toString(), pg->userName) << password.toStdString();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT inet_server_port()")).toInt(), port) << password.toStdString();
    }
}

// Two programs entering orders at the same moment: the one that comes second waits for
// the first to commit instead of failing with "database is locked", and both writes
// stand. Each writer reads before it writes, as a record write does.
TEST_P(DatabaseCases, ASecondWriterWaitsForTheFirstInsteadOfFailing)
{
    db().exec(QStringLiteral("CREATE TABLE 单(单号 Varchar(20), 数量 Integer)"));
    db().exec(QStringLiteral("INSERT INTO 单 VALUES('D0', 0)"));
    // holding is set once the first writer has inserted inside its open transaction. release lets
    // it commit.
    std::promise<void> holding;
    std::promise<void> release;
    std::string firstError;
    std::thread first([&] {
        try {
            // Each thread uses its own connection, opened inside the thread.
            auto other = reconnect();
            Transaction t(*other);
            // Reads before writing, as a record write does.
            other->scalar(QStringLiteral("SELECT COUNT(*) FROM 单"));
            other->exec(QStringLiteral("INSERT INTO 单 VALUES('D1', 1)"));
            holding.set_value();
            release.get_future().wait();
            t.commit();
        } catch (const Error& e) {
            firstError = e.message().toStdString();
            // Also set on error, so the main thread does not wait forever for a writer that
            // failed.
            holding.set_value();
        }
    });
    holding.get_future().wait();
    // Lets the first writer commit 300 ms later, while the main thread's write is already waiting
    // on it.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release.set_value();
    });
    // Starts while the first writer holds an uncommitted insert. It must block until that commit
    // instead of throwing.
    EXPECT_NO_THROW({
        Transaction t(db());
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM 单"));
        db().exec(QStringLiteral("INSERT INTO 单 VALUES('D2', 2)"));
        t.commit();
    });
    releaser.join();
    first.join();
    EXPECT_EQ(firstError, "");
    // D0, D1 and D2: both concurrent inserts stand.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 单")).toInt(), 3);
}

// The server ends the connection (a restart, a network cut): the failed work is reported
// with a text, nothing of it stays, and the next command runs on a new connection.
TEST(PostgresConnection, ALostConnectionIsReopenedAndItsTransactionLeavesNothing)
{
    const auto pg = postgresSettings();
    if (!pg)
        GTEST_SKIP() << "no PostgreSQL server configured (KESTO_TEST_PG_HOST)";
    auto admin = Database::open(*pg);
    // A scratch role, so that ending sessions by user name ends only this connection and not
    // admin's.
    ScratchRole role(*admin, QStringLiteral("kesto_lost_%1").arg(QCoreApplication::applicationPid()));
    ConnectionSettings s = *pg;
    s.userName = role.name;
    s.password = role.password;
    auto db = Database::open(s);
    db->exec(QStringLiteral("CREATE TABLE t(id integer)"));
    const auto cut = [&] {
        // Ends every server session logged in as the scratch role.
        admin->scalar(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'").arg(role.name));
    };

    cut();
    try {
        db->exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        ADD_FAILURE() << "a statement on a lost connection succeeded";
    } catch (const DbError& e) {
        // The error must carry the text that tells the user about reconnecting.
        EXPECT_TRUE(e.message().contains(QStringLiteral("重新连接"))) << e.message().toStdString();
    }
    // The next statement succeeds on a new connection.
    EXPECT_NO_THROW(db->exec(QStringLiteral("INSERT INTO t VALUES (2)")));

    {
        Transaction t(*db);
        db->exec(QStringLiteral("INSERT INTO t VALUES (3)"));
        cut();
        // The lost connection takes the transaction with it: this statement fails.
        EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t VALUES (4)")), DbError);
        // The rest of the unit must not run outside its transaction.
        EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t VALUES (5)")), DbError);
        // Commit fails too, since there is no transaction left to commit.
        EXPECT_THROW(t.commit(), DbError);
    }
    // Only 2 remains: 1 failed on the cut connection, 3 was lost with its transaction, and 4 and 5
    // were refused.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT string_agg(id::text, ',' ORDER BY id) FROM t")).toString(), QStringLiteral("2"));
}
