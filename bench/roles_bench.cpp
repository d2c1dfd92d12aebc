// What a role per user costs on a PostgreSQL server (KESTO_TEST_PG_HOST, as the tests
// use it): the logon, and an inbound order with three lines written through the demo's
// rules (automatic number, stock, sums, formulas).
//   logon: the shared login's connection plus the users-table check (an Argon2 hash)
//          beside a connection as the user's role (SCRAM) plus reading their own row.
//   write: as the login that owns the tables beside a role with the entry right only.
// Two demo systems in databases of their own, made once and dropped at the end.

#include "core/Error.h"
#include "core/auth/LogonService.h"
#include "core/auth/SystemGrants.h"
#include "core/auth/UserStore.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/editing/AutoNumbering.h"
#include "core/relations/LevelRules.h"
#include "core/setup/DemoSystem.h"
#include "core/setup/SystemSetup.h"
#include "core/workspace/ServerGrants.h"
#include "core/workspace/TableFields.h"

#include <QDate>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kesto;

namespace {

// Settings come from the test variables. The database and user have defaults; host and password
// are left empty when unset, and main stops when the host is empty.
ConnectionSettings server()
{
    ConnectionSettings s;
    s.kind = DbKind::PostgreSQL;
    s.host = qEnvironmentVariable("KESTO_TEST_PG_HOST");
    s.databaseName = qEnvironmentVariable("KESTO_TEST_PG_DB", QStringLiteral("kesto_test"));
    s.userName = qEnvironmentVariable("KESTO_TEST_PG_USER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("KESTO_TEST_PG_PASSWORD");
    return s;
}

// dir is this system's program folder and is removed with the System. perUser is set only for the
// role-per-user system.
struct System {
    QTemporaryDir dir;
    ConnectionSettings shared; // the login that owns the tables
    std::optional<ConnectionSettings> perUser;
};

// Created in main, and deleted before their databases are dropped.
System* systems[2] = {nullptr, nullptr}; // 0: one shared login, 1: a role per user

void makeSystem(System& s, const QString& database, bool roles)
{
    // Connects first to the configured database, which must exist, in order to drop and create the
    // benchmark database. The inner scope closes that admin connection before the new database is
    // used.
    s.shared = server();
    {
        auto admin = Database::open(s.shared);
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        admin->exec(QStringLiteral("CREATE DATABASE %1").arg(database));
    }
    s.shared.databaseName = database;
    // The program folder is global state. makeSystem leaves it pointing at the last system built,
    // so BM_OrderWithRules sets it again.
    Folders::setProgramFolder(s.dir.path());
    Folders::programIni().update([&](IniDocument& d) {
        d.setValue(FormSection, QStringLiteral("IsAccessDB"), QStringLiteral("0"));
        d.setValue(FormSection, QStringLiteral("server"), s.shared.host);
        d.setValue(FormSection, QStringLiteral("dataBaseName"), database);
        d.setValue(FormSection, QStringLiteral("UserName"), s.shared.userName);
        d.setValue(FormSection, QStringLiteral("PassWord"), s.shared.password);
    });
    makeDemoSystem(s.dir.path(), QStringLiteral("admin"), QStringLiteral("pw"), QDate(2026, 12, 1));
    auto owner = Database::open(s.shared);
    UserRights keeper;
    keeper.input = keeper.query = keeper.sys = true;
    // keeper gets the input, query and sys rights and access to 进销存管理.
    UserStore::addUser(*owner, QStringLiteral("keeper"), QStringLiteral("pw"), keeper);
    SystemGrants::write(*owner, QStringLiteral("keeper"), {{QStringLiteral("进销存管理"), true}});
    if (roles) {
        // switchToRoles runs after keeper exists. keeper's password is then set again, in the mode
        // now in force.
        ServerGrants::switchToRoles(*owner, Folders::dataIni(), QStringLiteral("admin"), QStringLiteral("pw"));
        UserStore::setPassword(*owner, QStringLiteral("keeper"), QStringLiteral("pw"));
        // Per-user logon starts from the same server settings as the shared login.
        s.perUser = s.shared;
    }
}

void dropSystem(const QString& database)
{
    auto admin = Database::open(server());
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    // Roles whose names begin with the database name are listed first. The drops run only after
    // the query has been read to the end.
    QSqlQuery roles = admin->query(QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname LIKE '%1%%'").arg(database));
    QStringList names;
    while (roles.next())
        names.append(roles.value(0).toString());
    for (const QString& role : names)
        admin->exec(QStringLiteral("DROP ROLE \"%1\"").arg(role));
}

// Any outcome other than Admitted throws Error. The role path returns the connection that
// LogonService made. The shared path opens the connection itself, checks the users table through
// it, and returns it.
std::unique_ptr<Database> logOn(System& s, const QString& user)
{
    if (s.perUser) {
        LogonService logon(*s.perUser);
        if (logon.attempt(user, QStringLiteral("pw")) != LogonService::Outcome::Admitted)
            throw Error(QStringLiteral("logon refused"));
        return logon.takeConnection();
    }
    auto db = Database::open(s.shared);
    LogonService logon(*db);
    if (logon.attempt(user, QStringLiteral("pw")) != LogonService::Outcome::Admitted)
        throw Error(QStringLiteral("logon refused"));
    return db;
}

void BM_Logon(benchmark::State& state)
{
    System& s = *systems[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(logOn(s, QStringLiteral("keeper")));
    state.SetLabel(state.range(0) ? "as the user's role" : "shared login + users table");
}

void BM_OrderWithRules(benchmark::State& state)
{
    System& s = *systems[state.range(0)];
    Folders::setProgramFolder(s.dir.path());
    // Owner: the shared login; role: keeper, who may only enter 进销存管理.
    auto db = state.range(0) ? logOn(s, QStringLiteral("keeper")) : Database::open(s.shared);
    const QString system = QStringLiteral("进销存管理");
    const ConfigFile data = Folders::dataIni();
    const ConfigFile program = Folders::programIni();
    // Field definitions and rules are loaded once, outside the timed loop.
    const TableFields orderFields = loadTableFields(*db, program, QStringLiteral("入库单")).fields;
    const TableFields lineFields = loadTableFields(*db, program, QStringLiteral("入库明细")).fields;
    LevelRules orders = loadLevelRules(*db, data, system, orderFields, QStringLiteral("入库单"), 1, std::nullopt);
    // The line rules receive the order level's store and hooks as the level above.
    LevelRules lines = loadLevelRules(*db, data, system, lineFields, QStringLiteral("入库明细"), 2,
                                      LevelAbove{orders.store, orders.hooks});
    int n = 0;
    for (auto _ : state) {
        Transaction t(*db);
        const QString number =
            AutoNumbering::proposedNumber(*db, QStringLiteral("入库单"), *orders.autoNumber, QDate(2026, 12, 1));
        orders.store->insert({{QStringLiteral("单号"), number}, {QStringLiteral("供应商"), QStringLiteral("B")}},
                             orders.hooks.get());
        // The lines use the 单号 that was actually stored, read back from the store.
        const QString stored = orders.store->lastWrittenRow().value(QStringLiteral("单号")).toString();
        // 商品编号 cycles through SP001 to SP005. At n = 0 the lines get SP001, SP002 and SP003; at n
        // = 3 they get SP004, SP005 and SP001.
        for (int l = 0; l < 3; ++l)
            lines.store->insert({{QStringLiteral("单号"), stored},
                                 {QStringLiteral("商品编号"), QStringLiteral("SP00%1").arg(1 + (n + l) % 5)},
                                 {QStringLiteral("数量"), 1 + l},
                                 {QStringLiteral("单价"), QStringLiteral("0.1")}},
                                lines.hooks.get());
        // One commit per order. The tables grow with each iteration.
        t.commit();
        ++n;
    }
    state.SetLabel(state.range(0) ? "role with the entry right" : "owner login");
}

// The argument indexes systems: 0 is the shared login, 1 is a role per user.
BENCHMARK(BM_Logon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderWithRules)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform when none is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariable("KESTO_TEST_PG_HOST").isEmpty()) {
        std::fputs("roles_bench needs a PostgreSQL server (KESTO_TEST_PG_HOST)\n", stderr);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const QString names[2] = {QStringLiteral("kbench_shared"), QStringLiteral("kbench_roles")};
    // An Error from setup or from a benchmark prints its message. Shutdown and the cleanup below
    // still run.
    try {
        for (int i = 0; i < 2; ++i) {
            systems[i] = new System;
            makeSystem(*systems[i], names[i], i == 1);
        }
        benchmark::RunSpecifiedBenchmarks();
    } catch (const Error& e) {
        std::fputs(qPrintable(e.message() + QLatin1Char('\n')), stderr);
    }
    benchmark::Shutdown();
    // Both databases and their roles are dropped, including one whose setup threw.
    for (int i = 0; i < 2; ++i) {
        delete systems[i];
        dropSystem(names[i]);
    }
    return 0;
}
