/*
 * Builds the demo system in a temporary folder with makeDemoSystem and checks it through the
 * services the platform uses: the catalogue, table dictionaries, relations, rules, reminders and
 * logon. Each test makes its own demo and then opens it with connectSystemDatabase. One test
 * varies the day the demo is made on and checks the due reminder, the spread of outbound order
 * dates and the order totals. Another checks the clerk account before and after its password is
 * set.
 */
#include "core/auth/LogonService.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/Relations.h"
#include "core/metadata/Rules.h"
#include "core/reminders/Reminders.h"
#include "core/setup/DemoSystem.h"
#include "core/setup/SystemSetup.h"
#include "core/workspace/CatalogueMenu.h"
#include "core/workspace/TableFields.h"
#include "support/DemoDay.h"

#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto;

// The demo is made through the same calls the platform uses, so every table must open
// with its own dictionary and the catalogue must hold what the runtime needs to show.
TEST(DemoSystem, MakesARealisticSystemThatOpensCleanly)
{
    QTemporaryDir dir;
    makeDemoSystem(dir.path(), QStringLiteral("admin"), QStringLiteral("pw"), kesto::test::demoDay());
    auto db = connectSystemDatabase();
    Catalogue cat(Folders::dataIni(), Folders::programIni(), *db);
    EXPECT_EQ(cat.systems(), (QStringList{QStringLiteral("进销存管理"), QStringLiteral("人事管理")}));
    EXPECT_TRUE(cat.tablesByKey(QStringLiteral("进销存管理")).contains(QStringLiteral("员工")));

    for (const QString& system : cat.systems()) {
        for (const QString& table : cat.tablesByKey(system)) {
            // Every table of every system must load with an empty hint and hold at least one row.
            const LoadedFields loaded = loadTableFields(*db, Folders::programIni(), table);
            EXPECT_TRUE(loaded.hint.isEmpty()) << table.toStdString();
            EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db->dialect().ident(table)).toInt(), 0)
                << table.toStdString();
        }
    }
    // The first table of 进销存管理 must be 入库单, opened as a master-detail pair.
    const auto first = firstTableToOpen(Folders::dataIni(), QStringLiteral("进销存管理"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->table, QStringLiteral("入库单"));
    EXPECT_EQ(first->kind, TableKind::MasterDetail);

    Relations rel(Folders::dataIniPath());
    EXPECT_EQ(rel.detailTables(QStringLiteral("进销存管理"), QStringLiteral("入库单")),
              QStringList{QStringLiteral("入库明细")});
    // relatedFields for Add on 入库明细 must give exactly one entry.
    EXPECT_EQ(rel.relatedFields(AddAllayVariant::Add, QStringLiteral("进销存管理"), QStringLiteral("入库明细")).size(), 1);
    Rules rules(Folders::dataIniPath());
    // 入库明细.金额 must have a formula, 入库单 must use automatic numbering, and 客户 must prompt on a
    // repeated 名称.
    EXPECT_TRUE(rules.formula(QStringLiteral("进销存管理"), QStringLiteral("入库明细"), QStringLiteral("金额")));
    EXPECT_TRUE(rules.appliedAutoNumber(QStringLiteral("入库单")));
    EXPECT_EQ(rules.repeatPromptFields(QStringLiteral("客户")), QStringList{QStringLiteral("名称")});
}

// A demo made on any day shows a due reminder at logon, and its outbound orders reach
// back over several months and years, so the month and year charts have bars to show.
TEST(DemoSystem, DatedRowsFollowTheDayItIsMadeOn)
{
    // Three of the four days cross a boundary two days on: 2027-01-31 gives 2027-02-02, the leap
    // day gives 2024-03-02, and 2030-12-30 gives 2031-01-01.
    const QDate days[] = {QDate(2026, 12, 8), QDate(2027, 1, 31), QDate(2024, 2, 29), QDate(2030, 12, 30)};
    for (const QDate& day : days) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        QTemporaryDir dir;
        makeDemoSystem(dir.path(), QStringLiteral("admin"), QStringLiteral("pw"), day);
        auto db = connectSystemDatabase();
        const ReminderCheck due = Reminders::check(*db, Folders::dataIni(), {QStringLiteral("进销存管理")}, day);
        EXPECT_TRUE(due.problems.isEmpty());
        // Exactly one line, 2 days ahead, is expected. Its caption is CK, then that day as
        // yyyyMMdd, then 001; for 2030-12-30 that gives CK20310101001, with 东方超市 as the memo.
        EXPECT_EQ(due.lines, QStringList{Reminders::line(2, QStringLiteral("CK") + day.addDays(2).toString(QStringLiteral("yyyyMMdd"))
                                                                 + QStringLiteral("001"),
                                                             QStringLiteral("东方超市"))});

        QSet<QString> months, years;
        // Every 出库单 date must be valid; its month and year are gathered into sets so that repeats
        // count once.
        QSqlQuery q = db->query(QStringLiteral("SELECT 日期 FROM 出库单"));
        while (q.next()) {
            const QDate d = q.value(0).toDate();
            ASSERT_TRUE(d.isValid());
            months.insert(d.toString(QStringLiteral("yyyy-MM")));
            years.insert(QString::number(d.year()));
        }
        EXPECT_GE(months.size(), 6);
        EXPECT_GE(years.size(), 3);
        // The order totals are the sums of their lines.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 出库单 o WHERE ABS(o.合计金额 - (SELECT SUM(金额) FROM 出库明细 l "
                                            "WHERE l.单号 = o.单号)) > 0.001"))
                      .toInt(),
                  0);
    }
}

// The demo's clerk shows limited rights: the query right on 人事管理 alone, and no logon
// until a password is set for them.
TEST(DemoSystem, HasAQueryOnlyClerkWhoWaitsForAPassword)
{
    QTemporaryDir dir;
    makeDemoSystem(dir.path(), QStringLiteral("admin"), QStringLiteral("pw"), kesto::test::demoDay());
    {
        auto db = connectSystemDatabase();
        LogonService locked(*db);
        // Before its password is set, the clerk is refused with WrongPassword even with the
        // admin's password.
        EXPECT_EQ(locked.attempt(DemoClerk, QStringLiteral("pw")), LogonService::Outcome::WrongPassword);
    }
    setDemoClerkPassword(dir.path(), QStringLiteral("clerkpw"));
    auto db = connectSystemDatabase();
    // CurrentUser is a single process-wide instance. It is reset before the logon and again at the
    // end, so no other test sees the clerk.
    CurrentUser::instance() = CurrentUser{};
    LogonService logon(*db);
    ASSERT_EQ(logon.attempt(DemoClerk, QStringLiteral("clerkpw")), LogonService::Outcome::Admitted);
    // The expected rights are a default UserRights with only query and sys set.
    UserRights queryOnly;
    queryOnly.query = true;
    queryOnly.sys = true;
    EXPECT_EQ(CurrentUser::instance().rights, queryOnly);
    // Only 人事管理 is permitted, and the only permitted table is 员工.
    EXPECT_EQ(permittedSystems(Folders::dataIni(), *db, CurrentUser::instance()), QStringList{QStringLiteral("人事管理")});
    EXPECT_EQ(permittedTables(Folders::dataIni(), *db, CurrentUser::instance()), QStringList{QStringLiteral("员工")});
    CurrentUser::instance() = CurrentUser{};
}
