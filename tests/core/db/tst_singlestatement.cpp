/*
 * Checks that SingleStatement cuts exactly one statement out of typed SQL, and that running it
 * never executes a second one, on every backend. A table of texts drives extract(). Each row is
 * marked for both dialects or for one, and gives either the expected cut text or nullptr for a
 * refusal. The fixture creates table t before each test, and refusal() wraps run() so that a
 * refusal comes back as the error's message and a success as an empty string. The last test turns
 * off PostgreSQL's standard-conforming strings, so that the check and the server read a backslash
 * quote differently, and expects the server's own refusal to leave t empty.
 */
#include "core/Error.h"
#include "core/db/Database.h"
#include "core/db/SingleStatement.h"
#include "support/TestDatabases.h"

using namespace kesto;

namespace {

// Marks which backend a case applies to; the test loop skips cases meant for the other backend.
enum Reads { Both, SqliteOnly, PostgresOnly };

struct ExtractCase {
    const char* name;
    Reads on;
    const char* sql;
    const char* statement; // nullptr: refused as two statements
};

// The expected texts show that a closing semicolon and comments after the statement are dropped,
// while a leading comment is kept. An empty statement before the real one is skipped, and a text
// of nothing but semicolons and comments yields an empty string rather than a refusal.
const ExtractCase extractCases[] = {
    {"plain", Both, "UPDATE t SET a=1", "UPDATE t SET a=1"},
    {"closing semicolon and comments", Both, "UPDATE t SET a=1; -- done\n/* x */ ;", "UPDATE t SET a=1"},
    {"nothing but comments", Both, " ;; -- x\n", ""},
    {"leading comment kept", Both, "/* a; */ UPDATE t SET a=1", "/* a; */ UPDATE t SET a=1"},
    {"semicolon in a string", Both, "UPDATE t SET a='x;y'", "UPDATE t SET a='x;y'"},
    {"doubled quote", Both, "UPDATE t SET a='it''s;'", "UPDATE t SET a='it''s;'"},
    {"semicolon in a quoted name", Both, "UPDATE t SET \"a;b\"=1", "UPDATE t SET \"a;b\"=1"},
    {"line comment hides the rest", Both, "UPDATE t SET a=1 -- ; DROP TABLE t", "UPDATE t SET a=1 -- ; DROP TABLE t"},
    {"second statement", Both, "UPDATE t SET a=1; DELETE FROM t", nullptr},
    {"second statement after a string", Both, "UPDATE t SET a='it''s'; DELETE FROM t", nullptr},
    {"second statement after a comment", Both, "UPDATE t SET a=1 /* ; */; DELETE FROM t", nullptr},
    {"empty statement first", Both, "; DELETE FROM t", "DELETE FROM t"},
    {"dollar quotes", PostgresOnly, "SELECT $$a;b$$, $q$ ; $x$ ; $q$", "SELECT $$a;b$$, $q$ ; $x$ ; $q$"},
    {"parameter is not a quote", PostgresOnly, "SELECT $1; SELECT $2", nullptr},
    {"escape string", PostgresOnly, "SELECT E'\\';' ; DELETE FROM t", nullptr},
    {"escape string alone", PostgresOnly, "SELECT E'\\';'", "SELECT E'\\';'"},
    {"nested comment", PostgresOnly, "/* a /* b */ ; */ SELECT 1", "/* a /* b */ ; */ SELECT 1"},
    {"bracketed name", SqliteOnly, "SELECT [a;b] FROM t", "SELECT [a;b] FROM t"},
    {"trigger body", SqliteOnly, "CREATE TRIGGER g AFTER INSERT ON t BEGIN UPDATE t SET a=1; DELETE FROM u; END;",
     "CREATE TRIGGER g AFTER INSERT ON t BEGIN UPDATE t SET a=1; DELETE FROM u; END"},
    {"after a trigger", SqliteOnly, "CREATE TRIGGER g AFTER INSERT ON t BEGIN SELECT 1; END; DELETE FROM t", nullptr},
};

class SingleStatementCases : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // When the base SetUp skipped this backend there is no database, so the table is created
        // only when the test will run.
        if (!IsSkipped())
            db().exec(QStringLiteral("CREATE TABLE t(a INTEGER, b VARCHAR(20))"));
    }
    int rows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(); }
    // Returns the message of any Error that run() throws, or an empty string when the statement
    // ran; callers compare it with tooManyText() or with QString().
    QString refusal(const QString& sql)
    {
        try {
            SingleStatement::run(db(), sql);
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST_P(SingleStatementCases, OneStatementIsCutFromWhatWasTyped)
{
    for (const ExtractCase& c : extractCases) {
        // Dollar quotes, escape strings, nested comments, brackets and trigger bodies are read
        // only by one dialect, so those cases run only on it.
        if ((c.on == SqliteOnly && GetParam() != DbKind::SQLite)
            || (c.on == PostgresOnly && GetParam() != DbKind::PostgreSQL))
            continue;
        const QString sql = QString::fromUtf8(c.sql);
        if (!c.statement) {
            EXPECT_THROW(SingleStatement::extract(sql, GetParam()), Error) << c.name;
            continue;
        }
        EXPECT_EQ(SingleStatement::extract(sql, GetParam()).toStdString(), c.statement) << c.name;
    }
}

TEST_P(SingleStatementCases, OneRunNeverExecutesTwoStatements)
{
    // The refusal comes before anything runs: the count stays 0, so neither INSERT went through.
    EXPECT_EQ(refusal(QStringLiteral("INSERT INTO t VALUES(1,'a'); INSERT INTO t VALUES(2,'b')")),
              SingleStatement::tooManyText());
    EXPECT_EQ(rows(), 0);

    // The semicolon inside the quoted value and the trailing line comment do not make a second
    // statement, so the row goes in.
    EXPECT_EQ(refusal(QStringLiteral("INSERT INTO t VALUES(1,'x;y'); -- one\n")), QString());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT b FROM t")).toString(), QStringLiteral("x;y"));

    // A statement the database refuses reports the database's own words.
    const QString bad = refusal(QStringLiteral("UPDATE no_such_table SET a=1"));
    EXPECT_TRUE(bad.contains(QStringLiteral("no_such_table"))) << bad.toStdString();
    EXPECT_EQ(refusal(QStringLiteral("SELECT a FROM t")), QString());

    // A query of the program still reading its rows is left in a usable state.
    db().exec(QStringLiteral("INSERT INTO t VALUES(2,'b')"));
    // A query on the same connection is still positioned on its first row while run() executes an
    // UPDATE, and the update must still take effect.
    QSqlQuery reading = db().query(QStringLiteral("SELECT a FROM t ORDER BY a"));
    ASSERT_TRUE(reading.next());
    EXPECT_EQ(refusal(QStringLiteral("UPDATE t SET b='c' WHERE a=2")), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT b FROM t WHERE a=2")).toString(), QStringLiteral("c"));
}

// Where the text is read differently from the check (here PostgreSQL reading "\'" as a
// quote), the server still runs at most one statement.
TEST_P(SingleStatementCases, TheServerRefusesWhatTheCheckMisreads)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "the SQLite driver refuses a second statement itself";
    // With this setting off, PostgreSQL reads \' inside a string as an escaped quote while
    // extract() reads the text as one statement, so the server sees the string end later and finds
    // three statements.
    db().exec(QStringLiteral("SET standard_conforming_strings = off"));
    const QString sql = QStringLiteral("INSERT INTO t VALUES(1, 'x\\'') ; DELETE FROM t ; SELECT ''");
    EXPECT_NO_THROW(SingleStatement::extract(sql, DbKind::PostgreSQL)); // read as one statement
    // The server refuses the text that extract() accepted, with the same tooManyText() message,
    // and rows() of 0 shows that not even the INSERT ran.
    EXPECT_EQ(refusal(sql), SingleStatement::tooManyText());
    EXPECT_EQ(rows(), 0);
    // Restores the setting so later statements on this connection read strings the standard way.
    db().exec(QStringLiteral("SET standard_conforming_strings = on"));
}

KESTO_ON_EVERY_BACKEND(SingleStatementCases);
