/*
 * Tests moving a PostgreSQL database from the shared users table to server roles. Each case
 * creates its own database named from the process id and a counter, then builds the system tables,
 * two systems with one data table each, and three users. TearDown drops that database and every
 * role named with its prefix. switchToRoles passes the admin credentials to
 * ServerGrants::switchToRoles, logOn connects as a user through LogonService and keeps the
 * connection it hands over, and refused turns a DbError into true. The cases check role naming,
 * that the server rather than the table checks passwords, what each user's own session may run,
 * and that the users window's changes reach the roles after ServerGrants::synchronize.
 */
#include "core/Error.h"
#include "core/auth/LogonService.h"
#include "core/auth/ServerRoles.h"
#include "core/auth/SystemGrants.h"
#include "core/auth/UserStore.h"
#include "core/config/ConfigFile.h"
#include "core/setup/SystemSchema.h"
#include "core/workspace/CatalogueMenu.h"
#include "core/workspace/ServerGrants.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kesto;

namespace {

// A database of its own per case: roles belong to the whole server and are named after
// the database, so cases and parallel runs never share one. Two systems: 员工 in 人事,
// 客户 in 销售. admin has every right; clerk may query 人事; keeper may enter into 人事.
class ServerRolesCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto pg = test::postgresSettings();
        // Without configured server settings the case skips; with PGOPTIONS set, every connection
        // may be forced onto another schema, so it skips too.
        if (!pg)
            GTEST_SKIP() << "no PostgreSQL server configured (KESTO_TEST_PG_HOST)";
        if (!qEnvironmentVariable("PGOPTIONS").isEmpty())
            GTEST_SKIP() << "a schema is forced for every connection";
        // The static counter gives each case in one process a new name, and the pid keeps parallel
        // processes apart; e.g. pid 4100 and the third case give kr_4100_2.
        static int counter = 0;
        server_ = *pg;
        server_.databaseName = QStringLiteral("kr_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
        // The superuser connection to the configured database only creates and drops the test
        // database; db_ is the connection into it.
        superuser_ = Database::open(*pg);
        // Dropping first clears a database left over from an earlier run with the same pid and
        // counter.
        superuser_->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(server_.databaseName));
        superuser_->exec(QStringLiteral("CREATE DATABASE %1").arg(server_.databaseName));
        db_ = Database::open(server_);
        createSystemTables(*db_);
        for (const char* table : {"员工", "客户"})
            db_->exec(QStringLiteral("CREATE TABLE \"%1\" (id serial, name Varchar(20))").arg(QString::fromUtf8(table)));
        db_->exec(QStringLiteral("INSERT INTO \"员工\"(name) VALUES ('张三')"));
        db_->exec(QStringLiteral("INSERT INTO \"客户\"(name) VALUES ('李四')"));
        ini_.update([](IniDocument& d) {
            d.setValue(QStringLiteral("SysName"), QStringLiteral("人事"), QStringLiteral("1"));
            d.setValue(QStringLiteral("SysName"), QStringLiteral("销售"), QStringLiteral("1"));
            d.setValue(QStringLiteral("人事Table"), QStringLiteral("员工"), QStringLiteral("system"));
            d.setValue(QStringLiteral("销售Table"), QStringLiteral("客户"), QStringLiteral("system"));
        });
        UserStore::addUser(*db_, QStringLiteral("admin"), QStringLiteral("Secret"), UserRights::all());
        UserRights clerk, keeper;
        clerk.query = true;
        // sys limits both users to the systems they are granted.
        clerk.sys = keeper.sys = true;
        keeper.input = keeper.query = true;
        UserStore::addUser(*db_, QStringLiteral("clerk"), QStringLiteral("old"), clerk);
        UserStore::addUser(*db_, QStringLiteral("keeper"), QStringLiteral("old"), keeper);
        for (const char* user : {"clerk", "keeper"})
            SystemGrants::write(*db_, QString::fromUtf8(user), {{QStringLiteral("人事"), true}});
    }

    void TearDown() override
    {
        // Reset before the early return, so it also runs for skipped cases.
        CurrentUser::instance() = CurrentUser{};
        if (!superuser_)
            return;
        // db_ is closed before the drop, and WITH (FORCE) ends any session still attached to the
        // database.
        db_.reset();
        superuser_->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server_.databaseName));
        // Roles belong to the server and outlive the database, so they are found by the
        // database-name prefix and dropped one by one.
        QSqlQuery roles = superuser_->query(QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname LIKE '%1%%'")
                                                .arg(server_.databaseName));
        QStringList names;
        while (roles.next())
            names.append(roles.value(0).toString());
        // The names are collected first so the SELECT is read to its end before the DROP ROLE
        // statements run on the same connection.
        for (const QString& role : names)
            superuser_->exec(QStringLiteral("DROP ROLE \"%1\"").arg(role));
    }

    QStringList switchToRoles()
    {
        return ServerGrants::switchToRoles(*db_, ini_, QStringLiteral("admin"), QStringLiteral("Secret"));
    }

    // The user's own connection, as the logon window makes it; null when refused.
    std::unique_ptr<Database> logOn(const QString& user, const QString& password,
                                    LogonService::Outcome* outcome = nullptr)
    {
        LogonService logon(server_);
        const LogonService::Outcome o = logon.attempt(user, password);
        if (outcome)
            *outcome = o;
        return logon.takeConnection();
    }

    static bool refused(Database& db, const QString& sql)
    {
        // Only DbError counts as refused; any other exception propagates and fails the case.
        try {
            db.exec(sql);
            return false;
        } catch (const DbError&) {
            return true;
        }
    }

    QString roleOf(const QString& user) const { return ServerRoles::roleOf(server_.databaseName, user); }

    ConnectionSettings server_;
    std::unique_ptr<Database> superuser_;
    std::unique_ptr<Database> db_;
    QTemporaryDir dir_;
    ConfigFile ini_{dir_.path() + QStringLiteral("/sys.ini")};
};

TEST(ServerRoleNames, AreReadableWherePossibleAndNeverCollide)
{
    // A plain name is lowercased and placed after the database name and an underscore.
    EXPECT_EQ(ServerRoles::roleOf(QStringLiteral("sysdb"), QStringLiteral("Clerk")), QStringLiteral("sysdb_clerk"));
    // The owner role uses a separator that a user's role never gets, so the user named "owner"
    // below cannot meet it.
    EXPECT_EQ(ServerRoles::ownerRole(QStringLiteral("sysdb")), QStringLiteral("sysdb$owner"));
    // Names a server would fold or cannot spell plainly become digests, the same for
    // every letter case.
    const QString chinese = ServerRoles::roleOf(QStringLiteral("sysdb"), QStringLiteral("张三"));
    // A name that cannot be spelt plainly gets a digest after a # separator.
    EXPECT_TRUE(chinese.startsWith(QStringLiteral("sysdb#")));
    EXPECT_EQ(ServerRoles::roleOf(QStringLiteral("sysdb"), QStringLiteral("Bob Smith")),
              ServerRoles::roleOf(QStringLiteral("sysdb"), QStringLiteral("bob smith")));
    EXPECT_NE(ServerRoles::roleOf(QStringLiteral("sysdb"), QStringLiteral("owner")), ServerRoles::ownerRole(QStringLiteral("sysdb")));
    const QString quoteInjection = ServerRoles::roleOf(QStringLiteral("sysdb"), QStringLiteral("x\"; DROP ROLE y; --"));
    EXPECT_FALSE(quoteInjection.contains(QLatin1Char('"')));
    // 63 bytes is PostgreSQL's identifier length limit, so long database and user names must still
    // fit.
    EXPECT_LE(ServerRoles::roleOf(QStringLiteral("a_very_long_database_name_of_an_office"), QString(40, QLatin1Char('a'))).toUtf8().size(), 63);
}

TEST_F(ServerRolesCase, TheServerChecksPasswordsAndNoUserReadsAHash)
{
    // The returned list holds the users moved to roles: clerk and keeper, but not admin.
    EXPECT_EQ(switchToRoles(), (QStringList{QStringLiteral("clerk"), QStringLiteral("keeper")}));
    EXPECT_TRUE(ServerRoles::inUse(*db_));
    // The hashes left the table: the server holds the passwords.
    EXPECT_EQ(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM \"UserPopedom\" WHERE \"FPass\" <> ''")).toInt(), 0);

    LogonService::Outcome outcome;
    EXPECT_FALSE(logOn(QStringLiteral("clerk"), QStringLiteral("old"), &outcome)); // no password on the role yet
    EXPECT_EQ(outcome, LogonService::Outcome::WrongPassword);
    // After setPassword the new password admits the clerk, so the change reached the server.
    ASSERT_EQ(UserStore::setPassword(*db_, QStringLiteral("clerk"), QStringLiteral("Clerk-pw")), 1);
    EXPECT_FALSE(logOn(QStringLiteral("clerk"), QStringLiteral("wrong")));
    EXPECT_FALSE(logOn(QStringLiteral("nobody"), QStringLiteral("Clerk-pw")));
    // Letter case is ignored, as at the shared logon.
    const std::unique_ptr<Database> clerk = logOn(QStringLiteral("CLERK"), QStringLiteral("clerk-PW"), &outcome);
    ASSERT_TRUE(clerk);
    EXPECT_EQ(outcome, LogonService::Outcome::Admitted);
    // Unlike the shared logon, the stored lowercase name is reported, not the typed capitals.
    EXPECT_EQ(CurrentUser::instance().name, QStringLiteral("clerk"));
    EXPECT_TRUE(CurrentUser::instance().rights.query);
    EXPECT_FALSE(CurrentUser::instance().rights.input);

    // The clerk's own session: what the program lets them, nothing more.
    EXPECT_FALSE(refused(*clerk, QStringLiteral("SELECT * FROM \"员工\"")));
    const struct {
        const char* sql;
    } refusedStatements[] = {
        {"SELECT * FROM \"客户\""},                                   // another system's table
        {"INSERT INTO \"员工\"(name) VALUES ('x')"},                  // no entry right
        {"DELETE FROM \"员工\""},
        {"SELECT \"FPass\" FROM \"UserPopedom\""},                    // no hash, ever
        {"UPDATE \"UserPopedom\" SET \"FType\" = true"},              // no way to become administrator
        {"SELECT * FROM \"UserRoles\""},
        {"SELECT * FROM \"SysIni\""},
        {"CREATE TABLE mine (x int)"},
        {"ALTER ROLE CURRENT_USER CREATEROLE"},
    };
    // Each statement runs on the clerk's own connection; one that succeeds fails the case and
    // names its SQL.
    for (const auto& c : refusedStatements)
        EXPECT_TRUE(refused(*clerk, QString::fromUtf8(c.sql))) << c.sql;
    // Their own row and grants only.
    EXPECT_EQ(clerk->scalar(QStringLiteral("SELECT string_agg(\"FUser\", ',') FROM \"UserPopedom\"")).toString(),
              QStringLiteral("clerk"));
    // One SysQx row is visible: the clerk's own grant for 人事.
    EXPECT_EQ(clerk->scalar(QStringLiteral("SELECT COUNT(*) FROM \"SysQx\"")).toInt(), 1);
    // permittedSystems reads through the clerk's own connection and still finds 人事.
    EXPECT_EQ(permittedSystems(ini_, *clerk, CurrentUser::instance()), QStringList{QStringLiteral("人事")});
}

TEST_F(ServerRolesCase, TheEntryRightWritesItsSystemsTablesAndAdministratorsOwnWhatTheyMake)
{
    switchToRoles();
    UserStore::setPassword(*db_, QStringLiteral("keeper"), QStringLiteral("pw"));
    const std::unique_ptr<Database> keeper = logOn(QStringLiteral("keeper"), QStringLiteral("pw"));
    ASSERT_TRUE(keeper);
    EXPECT_FALSE(refused(*keeper, QStringLiteral("INSERT INTO \"员工\"(name) VALUES ('王五')"))); // draws the serial too
    EXPECT_FALSE(refused(*keeper, QStringLiteral("UPDATE \"员工\" SET name = 'x' WHERE name = '王五'")));
    EXPECT_TRUE(refused(*keeper, QStringLiteral("INSERT INTO \"客户\"(name) VALUES ('x')")));

    // The password is typed in lowercase against the stored "Secret", so case is ignored here too.
    const std::unique_ptr<Database> admin = logOn(QStringLiteral("admin"), QStringLiteral("secret"));
    ASSERT_TRUE(admin);
    EXPECT_TRUE(CurrentUser::instance().rights.type);
    // An administrator's session may still read FPass.
    EXPECT_FALSE(refused(*admin, QStringLiteral("SELECT \"FPass\" FROM \"UserPopedom\"")));
    admin->exec(QStringLiteral("CREATE TABLE \"新表\" (x int)"));
    // A table an administrator creates belongs to the owner role, not to the administrator's own
    // role.
    EXPECT_EQ(admin->scalar(QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = '新表'")).toString(),
              ServerRoles::ownerRole(server_.databaseName));
}

TEST_F(ServerRolesCase, TheUsersWindowsChangesReachTheServer)
{
    switchToRoles();
    const std::unique_ptr<Database> admin = logOn(QStringLiteral("admin"), QStringLiteral("Secret"));
    ASSERT_TRUE(admin);
    // A new user, as the users window makes them: their role and password at once.
    UserRights reader;
    reader.query = true;
    // The returned order is the key that updateUser and deleteUser take later.
    const int order = UserStore::addUser(*admin, QStringLiteral("张三"), QStringLiteral("pw1"), reader);
    ServerGrants::synchronize(*admin, ini_);
    {
        const std::unique_ptr<Database> zhang = logOn(QStringLiteral("张三"), QStringLiteral("pw1"));
        ASSERT_TRUE(zhang);
        EXPECT_FALSE(refused(*zhang, QStringLiteral("SELECT * FROM \"客户\""))); // not limited: every system
        EXPECT_TRUE(refused(*zhang, QStringLiteral("INSERT INTO \"客户\"(name) VALUES ('x')")));
    }
    // More rights: the grants follow.
    reader.input = true;
    UserStore::updateUser(*admin, order, QStringLiteral("张三丰"), QStringLiteral("pw2"), reader);
    ServerGrants::synchronize(*admin, ini_);
    // After the rename the old name no longer logs on, even with the new password.
    EXPECT_FALSE(logOn(QStringLiteral("张三"), QStringLiteral("pw2")));
    {
        const std::unique_ptr<Database> renamed = logOn(QStringLiteral("张三丰"), QStringLiteral("pw2"));
        ASSERT_TRUE(renamed);
        EXPECT_FALSE(refused(*renamed, QStringLiteral("INSERT INTO \"客户\"(name) VALUES ('x')")));
    }
    // Made administrator: works as the owner group.
    UserStore::updateUser(*admin, order, QStringLiteral("张三丰"), QString(), UserRights::all());
    {
        const std::unique_ptr<Database> now = logOn(QStringLiteral("张三丰"), QStringLiteral("pw2"));
        ASSERT_TRUE(now);
        // current_user reports the owner role, so the session runs as that group.
        EXPECT_EQ(now->scalar(QStringLiteral("SELECT current_user")).toString(), ServerRoles::ownerRole(server_.databaseName));
    }
    // Deleted: the role goes with the user.
    const QString role = ServerRoles::roleFor(*admin, QStringLiteral("张三丰"));
    UserStore::deleteUser(*admin, order);
    ServerGrants::synchronize(*admin, ini_);
    // Counted through the superuser connection, with the name bound as a parameter.
    QSqlQuery q = superuser_->prepare(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = ?"));
    q.addBindValue(role);
    Database::run(q);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

} // namespace
