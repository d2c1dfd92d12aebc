/*
 * Gives each database test case a connection of its own. SQLite cases open a new file in the
 * case's temporary folder. PostgreSQL cases connect to the server named by environment variables
 * and work in a schema created for the case. reconnect opens a second connection to that same
 * schema, and TearDown drops the schema before releasing the connection.
 */
#include "support/TestDatabases.h"

#include <QAtomicInt>
#include <QCoreApplication>

namespace kesto::test {

std::optional<ConnectionSettings> postgresSettings()
{
    const QString host = qEnvironmentVariable("KESTO_TEST_PG_HOST");
    // An empty host means no server, which SetUp turns into a skip.
    if (host.isEmpty())
        return std::nullopt;
    ConnectionSettings s;
    s.kind = DbKind::PostgreSQL;
    s.host = host;
    s.databaseName = qEnvironmentVariable("KESTO_TEST_PG_DB", QStringLiteral("kesto_test"));
    s.userName = qEnvironmentVariable("KESTO_TEST_PG_USER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("KESTO_TEST_PG_PASSWORD");
    return s;
}

std::string backendName(const ::testing::TestParamInfo<DbKind>& info)
{
    return info.param == DbKind::SQLite ? "SQLite" : "PostgreSQL";
}

void DatabaseTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    if (GetParam() == DbKind::SQLite) {
        ConnectionSettings s;
        s.kind = DbKind::SQLite;
        s.sqliteFile = folder() + ConnectionSettings::sqliteFileName();
        s.createIfMissing = true;
        db_ = Database::open(s);
        return;
    }
    const auto pg = postgresSettings();
    if (!pg)
        GTEST_SKIP() << "no PostgreSQL server configured (KESTO_TEST_PG_HOST)";
    db_ = Database::open(*pg);
    static QAtomicInt counter;
    // Process id plus an atomic counter keeps names apart across processes and cases, e.g.
    // t_4242_0, then t_4242_1.
    schema_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    db_->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
    db_->exec(QStringLiteral("CREATE SCHEMA %1").arg(schema_));
    db_->exec(QStringLiteral("SET search_path TO %1, public").arg(schema_));
}

std::unique_ptr<Database> DatabaseTest::reconnect()
{
    auto other = Database::open(db_->settings());
    // search_path is set per connection, so the new connection sets it again.
    if (!schema_.isEmpty())
        other->exec(QStringLiteral("SET search_path TO %1, public").arg(schema_));
    return other;
}

void DatabaseTest::TearDown()
{
    // The drop runs over db_, so it must come before the reset.
    if (db_ && !schema_.isEmpty())
        db_->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
    db_.reset();
}

} // namespace kesto::test
