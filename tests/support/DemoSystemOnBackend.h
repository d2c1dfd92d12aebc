#pragma once

#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/db/Database.h"
#include "core/setup/DemoSystem.h"
#include "support/DemoDay.h"
#include "core/setup/SystemSetup.h"

#include <QCoreApplication>
#include <QtTest>
#include <memory>

namespace kesto::test {

// A window test runs on the backend KESTO_TEST_BACKEND names: "PostgreSQL" (the server
// of KESTO_TEST_PG_HOST, in a schema of its own) or, by default, SQLite. ctest runs the
// record-editing window tests once on each.
inline DbKind windowTestBackend()
{
    return qEnvironmentVariable("KESTO_TEST_BACKEND") == QLatin1String("PostgreSQL") ? DbKind::PostgreSQL
                                                                                       : DbKind::SQLite;
}

// The demo system in `folder` on the chosen backend, connected; on PostgreSQL every
// connection of this process then works in a fresh schema, dropped by dropDemoSchema().
// Returns nullptr when PostgreSQL is chosen but no server is configured.
inline std::unique_ptr<Database> makeDemoOnBackend(const QString& folder, QString* schema)
{
    Folders::setProgramFolder(folder);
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

inline void dropDemoSchema(Database* db, const QString& schema)
{
    if (db && !schema.isEmpty())
        db->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
}

} // namespace kesto::test
