#pragma once

#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/db/Database.h"
#include "core/setup/DemoSystem.h"
#include "support/DemoDay.h"
#include "core/setup/SystemSetup.h"
#include "core/auth/LogonService.h"
#include "core/auth/SystemGrants.h"
#include "core/auth/UserStore.h"
#include "core/workspace/ServerGrants.h"
#include <QSqlQuery>

#include <QCoreApplication>
#include <QtTest>
#include <memory>

namespace kesto::test {

// A window test runs on the backend KESTO_TEST_BACKEND names: "PostgreSQL" (the server
// of KESTO_TEST_PG_HOST, in a schema of its own), "PostgreSQLRoles" (a database of its
// own whose users log on as their own roles; the test works as `keeper`, who may enter
// and query 进销存管理 only) or, by default, SQLite. ctest runs the record-editing window
// tests once on each.
inline bool rolesPerUser()
{
    return qEnvironmentVariable("KESTO_TEST_BACKEND") == QLatin1String("PostgreSQLRoles");
}

inline DbKind windowTestBackend()
{
    return qEnvironmentVariable("KESTO_TEST_BACKEND").startsWith(QLatin1String("PostgreSQL")) ? DbKind::PostgreSQL
                                                                                                : DbKind::SQLite;
}

inline ConnectionSettings testServer()
{
    ConnectionSettings cs;
    cs.kind = DbKind::PostgreSQL;
    cs.host = qEnvironmentVariable("KESTO_TEST_PG_HOST");
    cs.databaseName = qEnvironmentVariable("KESTO_TEST_PG_DB", QStringLiteral("kesto_test"));
    cs.userName = qEnvironmentVariable("KESTO_TEST_PG_USER", QStringLiteral("postgres"));
    cs.password = qEnvironmentVariable("KESTO_TEST_PG_PASSWORD");
    return cs;
}

// The user every window test works as: the administrator, or `keeper` on a server with
// a role per user (set by the logon).
inline void logOnTestUser()
{
    if (!rolesPerUser())
        CurrentUser::instance() = CurrentUser{QStringLiteral("admin"), UserRights::all(), true};
}

// The demo in a database of its own on the test server, its users sharing the test login.
inline void makeDemoOnOwnDatabase(const QString& folder, QString* database)
{
    static int counter = 0;
    *database = QStringLiteral("kw_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
    ConnectionSettings cs = testServer();
    {
        auto admin = Database::open(cs);
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(*database));
        admin->exec(QStringLiteral("CREATE DATABASE %1").arg(*database));
    }
    cs.databaseName = *database;
    Folders::setProgramFolder(folder);
    Folders::programIni().update([&](IniDocument& d) {
        d.setValue(FormSection, QStringLiteral("IsAccessDB"), QStringLiteral("0"));
        d.setValue(FormSection, QStringLiteral("server"), cs.host);
        d.setValue(FormSection, QStringLiteral("dataBaseName"), cs.databaseName);
        d.setValue(FormSection, QStringLiteral("UserName"), cs.userName);
        d.setValue(FormSection, QStringLiteral("PassWord"), cs.password);
    });
    makeDemoSystem(folder, QStringLiteral("admin"), QStringLiteral("pw"), kesto::test::demoDay());
}

// The demo in a database of its own, switched to a role per user (every password "pw"),
// and the connection of `keeper` logged on as their role.
inline std::unique_ptr<Database> makeDemoWithRoles(const QString& folder, QString* database)
{
    makeDemoOnOwnDatabase(folder, database);
    {
        auto owner = connectSystemDatabase();
        switchSystemToRoles(*owner, QStringLiteral("admin"), QStringLiteral("pw"));
        UserStore::setPassword(*owner, DemoClerk, QStringLiteral("pw"));
        UserRights keeper;
        keeper.input = keeper.query = keeper.sys = keeper.print = keeper.stat = true;
        UserStore::addUser(*owner, QStringLiteral("keeper"), QStringLiteral("pw"), keeper);
        SystemGrants::write(*owner, QStringLiteral("keeper"), {{QStringLiteral("进销存管理"), true}});
        ServerGrants::synchronize(*owner, Folders::dataIni());
    }
    LogonService logon(*connectSystem().perUser);
    if (logon.attempt(QStringLiteral("keeper"), QStringLiteral("pw")) != LogonService::Outcome::Admitted)
        throw Error(QStringLiteral("keeper cannot log on as their role"));
    return logon.takeConnection();
}

// The demo system in `folder` on the chosen backend, connected; on PostgreSQL every
// connection of this process then works in a fresh schema, dropped by dropDemoSchema().
// Returns nullptr when PostgreSQL is chosen but no server is configured.
inline std::unique_ptr<Database> makeDemoOnBackend(const QString& folder, QString* schema)
{
    Folders::setProgramFolder(folder);
    if (rolesPerUser()) {
        if (qEnvironmentVariable("KESTO_TEST_PG_HOST").isEmpty())
            return nullptr;
        return makeDemoWithRoles(folder, schema);
    }
    if (windowTestBackend() == DbKind::PostgreSQL) {
        const QString host = qEnvironmentVariable("KESTO_TEST_PG_HOST");
        if (host.isEmpty())
            return nullptr;
        static int counter = 0;
        *schema = QStringLiteral("w_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
        ConnectionSettings cs;
        cs.kind = DbKind::PostgreSQL;
        cs.host = host;
        cs.databaseName = qEnvironmentVariable("KESTO_TEST_PG_DB", QStringLiteral("kesto_test"));
        cs.userName = qEnvironmentVariable("KESTO_TEST_PG_USER", QStringLiteral("postgres"));
        cs.password = qEnvironmentVariable("KESTO_TEST_PG_PASSWORD");
        qunsetenv("PGOPTIONS"); // the schema of an earlier case may be gone
        {
            auto admin = Database::open(cs);
            admin->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(*schema));
            admin->exec(QStringLiteral("CREATE SCHEMA %1").arg(*schema));
        }
        // libpq reads it at every connection: the program's own connections included.
        // The schema alone: tables another run left in public must not stand in for it.
        qputenv("PGOPTIONS", ("-c search_path=" + *schema).toUtf8());
        ConfigFile ini = Folders::programIni();
        ini.update([&](IniDocument& d) {
            d.setValue(FormSection, QStringLiteral("IsAccessDB"), QStringLiteral("0"));
            d.setValue(FormSection, QStringLiteral("server"), cs.host);
            d.setValue(FormSection, QStringLiteral("dataBaseName"), cs.databaseName);
            d.setValue(FormSection, QStringLiteral("UserName"), cs.userName);
            d.setValue(FormSection, QStringLiteral("PassWord"), cs.password);
        });
    }
    try {
        makeDemoSystem(folder, QStringLiteral("admin"), QStringLiteral("pw"), kesto::test::demoDay());
    } catch (const Error& e) {
        qWarning("demo system: %s", qPrintable(e.message()));
        throw;
    }
    return connectSystemDatabase();
}

// A database of makeDemoOnOwnDatabase() and the roles named after it.
inline void dropOwnDatabase(const QString& database)
{
    auto admin = Database::open(testServer());
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    QSqlQuery roles = admin->query(QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname LIKE '%1%%'").arg(database));
    QStringList names;
    while (roles.next())
        names.append(roles.value(0).toString());
    for (const QString& role : names)
        admin->exec(QStringLiteral("DROP ROLE \"%1\"").arg(role));
}

// The schema (or, with a role per user, the database and its roles) of the demo.
inline void dropDemoSchema(Database* db, const QString& schema)
{
    if (schema.isEmpty())
        return;
    if (rolesPerUser())
        dropOwnDatabase(schema);
    else if (db)
        db->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
}

} // namespace kesto::test
