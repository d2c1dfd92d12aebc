#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/Relations.h"
#include "core/metadata/Rules.h"
#include "core/setup/DemoSystem.h"
#include "core/setup/SystemSetup.h"
#include "core/workspace/CatalogueMenu.h"
#include "core/workspace/TableFields.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto;

// The demo is made through the same calls the platform uses, so every table must open
// with its own dictionary and the catalogue must hold what the runtime needs to show.
TEST(DemoSystem, MakesARealisticSystemThatOpensCleanly)
{
    QTemporaryDir dir;
    makeDemoSystem(dir.path(), QStringLiteral("admin"), QStringLiteral("pw"));
    auto db = connectSystemDatabase();
    Catalogue cat(Folders::dataIni(), Folders::programIni(), *db);
    EXPECT_EQ(cat.systems(), (QStringList{QStringLiteral("进销存管理"), QStringLiteral("人事管理")}));
    EXPECT_TRUE(cat.tablesByKey(QStringLiteral("进销存管理")).contains(QStringLiteral("员工")));

    for (const QString& system : cat.systems()) {
        for (const QString& table : cat.tablesByKey(system)) {
            const LoadedFields loaded = loadTableFields(*db, Folders::programIni(), table);
            EXPECT_TRUE(loaded.hint.isEmpty()) << table.toStdString();
            EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db->dialect().ident(table)).toInt(), 0)
                << table.toStdString();
        }
    }
    const auto first = firstTableToOpen(Folders::dataIni(), QStringLiteral("进销存管理"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->table, QStringLiteral("入库单"));
    EXPECT_EQ(first->kind, TableKind::MasterDetail);

    Relations rel(Folders::dataIniPath());
    EXPECT_EQ(rel.detailTables(QStringLiteral("进销存管理"), QStringLiteral("入库单")),
              QStringList{QStringLiteral("入库明细")});
    EXPECT_EQ(rel.relatedFields(AddAllayVariant::Add, QStringLiteral("进销存管理"), QStringLiteral("入库明细")).size(), 1);
    Rules rules(Folders::dataIniPath());
    EXPECT_TRUE(rules.formula(QStringLiteral("进销存管理"), QStringLiteral("入库明细"), QStringLiteral("金额")));
    EXPECT_TRUE(rules.appliedAutoNumber(QStringLiteral("入库单")));
    EXPECT_EQ(rules.repeatPromptFields(QStringLiteral("客户")), QStringList{QStringLiteral("名称")});
}
