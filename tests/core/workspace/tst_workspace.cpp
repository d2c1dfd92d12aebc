/*
 * Runs the workspace helpers against a real database on every backend, with a sys.ini in the test
 * folder: which systems a user may open, what a system's catalogue menu offers and which table
 * opens first, virtual table kinds, loading a table's field dictionary with its navigator filter,
 * and the left/right view layout. The fixture creates the system tables before each test; write
 * replaces the whole ini document, so each test starts from its own text. grant adds a grant row
 * quoted through the backend's dialect. The layout test uses no database.
 */
#include "core/auth/UserRights.h"
#include "core/db/Database.h"
#include "core/metadata/FieldDictionary.h"
#include "core/setup/SystemSchema.h"
#include "core/workspace/CatalogueMenu.h"
#include "core/workspace/Navigator.h"
#include "core/workspace/TableFields.h"
#include "core/workspace/ViewArrangement.h"
#include "support/TestDatabases.h"

#include <QFile>

using namespace kesto;

namespace {

class WorkspaceCases : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // When the base SetUp has skipped the test, gtest will not run the body, so no tables are
        // created.
        if (!IsSkipped())
            createSystemTables(db());
    }
    // Builds a new ConfigFile over the same path on each call, so later reads go through the file
    // the tests wrote.
    ConfigFile ini() { return ConfigFile(folder() + QStringLiteral("sys.ini")); }
    void write(const QString& text)
    {
        // The lambda assigns a freshly parsed document, so sections from an earlier write are
        // dropped rather than merged.
        ini().update([&](IniDocument& d) { d = IniDocument::parse(text); });
    }
    void grant(const QString& user, const QString& system, bool on)
    {
        const Dialect& d = dialect();
        // Table, column names and values all go through the dialect, so one INSERT text serves
        // every backend.
        db().exec(QStringLiteral("INSERT INTO %1(%2,%3,%4) VALUES(%5,%6,%7)")
                      .arg(d.ident(QStringLiteral("SysQx")), d.ident(QStringLiteral("FUser")),
                           d.ident(QStringLiteral("SysName")), d.ident(QStringLiteral("Popedom")),
                           d.stringLiteral(user), d.stringLiteral(system), d.boolLiteral(on)));
    }
};

} // namespace

TEST_P(WorkspaceCases, GrantedSystemsFilterOnlyRestrictedUsers)
{
    write(QStringLiteral("[SysName]\n进销存=商品\n人事=员工\n财务=账目\n"));
    CurrentUser u;
    u.name = QStringLiteral("Clerk");
    const QStringList all = {QStringLiteral("进销存"), QStringLiteral("人事"), QStringLiteral("财务")};
    // Without the sys right, and with it while no grants exist, all three systems come back in ini
    // order.
    EXPECT_EQ(permittedSystems(ini(), db(), u), all);
    u.rights.sys = true;
    EXPECT_EQ(permittedSystems(ini(), db(), u), all); // empty grants table: everything

    // User names match without regard to case: "clerk" and "CLERK" both apply to Clerk, the false
    // grant removes one system and the grant to "other" is ignored, leaving only the one true
    // grant.
    grant(QStringLiteral("clerk"), QStringLiteral("财务"), true);
    grant(QStringLiteral("CLERK"), QStringLiteral("人事"), false);
    grant(QStringLiteral("other"), QStringLiteral("进销存"), true);
    EXPECT_EQ(permittedSystems(ini(), db(), u), QStringList{QStringLiteral("财务")});
    // Once grant rows exist, a restricted user with none of them gets an empty list.
    u.name = QStringLiteral("nobody");
    EXPECT_TRUE(permittedSystems(ini(), db(), u).isEmpty());
}

TEST_P(WorkspaceCases, CatalogueMenuItemsAndTheFirstTableOpened)
{
    // The catalogue repeats one key, hides one table with a value of 0 under TableVisite, and
    // gives one table a master-detail relation and another a query association.
    write(QStringLiteral("[进销存Table]\n商品=商品\n订单=订单\n库存=库存\n商品=商品\n成绩查询表=成绩查询表\n"
                         "[进销存订单AssoTable]\n订单明细=单号>单号\n"
                         "[TableVisite]\n订单=0\n"
                         "[库存QueryAsso]\n商品=编号\n"));
    const QList<TableMenuItem> items = catalogueMenu(ini(), QStringLiteral("进销存"));
    QStringList captions;
    for (const TableMenuItem& i : items)
        captions << i.caption;
    // A hidden table keeps its relation items; a repeated key counts once in a section.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("商品"), QStringLiteral("订单主从表"), QStringLiteral("库存"),
                                     QStringLiteral("库存查询表"), QStringLiteral("成绩查询表")}));
    // Each item names its table and kind; a table's own name is never read as a suffix.
    EXPECT_EQ(items[1], (TableMenuItem{QStringLiteral("订单主从表"), QStringLiteral("订单"), TableKind::MasterDetail}));
    EXPECT_EQ(items[3], (TableMenuItem{QStringLiteral("库存查询表"), QStringLiteral("库存"), TableKind::QueryAssociation}));
    EXPECT_EQ(items[4], (TableMenuItem{QStringLiteral("成绩查询表"), QStringLiteral("成绩查询表"), TableKind::Plain}));
    // The first table to open is the hidden one as a master-detail table, not the first menu item;
    // a system with no catalogue section gives an empty optional.
    const auto first = firstTableToOpen(ini(), QStringLiteral("进销存"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->table, QStringLiteral("订单"));
    EXPECT_EQ(first->kind, TableKind::MasterDetail);
    EXPECT_FALSE(firstTableToOpen(ini(), QStringLiteral("空系统")));
}

TEST_P(WorkspaceCases, VirtualTablesByTheirCatalogueValue)
{
    // A value equal to the key gives Real, "True" gives QueryOnly, "False" gives NotEnterable.
    write(QStringLiteral("[sTable]\na=a\nb=True\nc=False\n"));
    EXPECT_EQ(virtualKindOf(ini(), QStringLiteral("s"), QStringLiteral("a")), VirtualKind::Real);
    EXPECT_EQ(virtualKindOf(ini(), QStringLiteral("s"), QStringLiteral("b")), VirtualKind::QueryOnly);
    EXPECT_EQ(virtualKindOf(ini(), QStringLiteral("s"), QStringLiteral("c")), VirtualKind::NotEnterable);
}

TEST_P(WorkspaceCases, AMatchingDictionaryNamesTheFieldsAndAShortOneIsMended)
{
    const Dialect& d = dialect();
    // The dialect supplies the integer, graphic and memo types, so each backend creates them in
    // its own column types.
    db().exec(QStringLiteral("Create Table 客户(编号 %1,名称 Varchar(20),类别 Varchar(10),照片 %2,备注 %3)")
                  .arg(d.createColumnType(DType::Integer, 0), d.createColumnType(DType::Graphic, 0),
                       d.createColumnType(DType::Memo, 0)));
    FieldDictionary dict(db());
    // Deriving gives one entry per column, five here, which the edits below change before writing
    // back.
    ASSERT_TRUE(dict.deriveDictionary(QStringLiteral("客户"), QStringLiteral("客户")).ok);
    QList<FieldEntry> rows = dict.entries(QStringLiteral("客户"));
    ASSERT_EQ(rows.size(), 5);
    // Choices are separated by CRLF and one contains a quote, which the navigator filter below
    // must survive.
    rows[1].FAlias = QStringLiteral("客户名称");
    rows[2].FStyle = QStringLiteral("单选下拉框");
    rows[2].FSelect = QStringLiteral("批发\r\n零售\r\nO'Neil");
    dict.writeEntries(QStringLiteral("客户"), rows);

    ConfigFile program(folder() + QStringLiteral("program.ini"));
    LoadedFields loaded = loadTableFields(db(), program, QStringLiteral("客户"));
    EXPECT_TRUE(loaded.hint.isEmpty());
    EXPECT_EQ(loaded.fields.aliases[1], QStringLiteral("客户名称"));
    // The drop-down field gets style code "2" and the others "1"; the picture and memo indexes are
    // the positions of those columns in the CREATE order.
    EXPECT_EQ(loaded.fields.styleCodes, (QStringList{"1", "1", "2", "1", "1"}));
    EXPECT_EQ(loaded.fields.pictureField, 3);
    EXPECT_EQ(loaded.fields.memoField, 4);
    EXPECT_EQ(loaded.fields.typeNames[0], QStringLiteral("ftInteger"));

    // Only the drop-down field becomes a navigator branch, carrying its three choices as values.
    const QList<NavigatorBranch> branches = navigatorBranches(loaded.fields);
    ASSERT_EQ(branches.size(), 1);
    EXPECT_EQ(branches[0].alias, QStringLiteral("类别"));
    EXPECT_EQ(branches[0].values.size(), 3);
    // A value with a quote filters instead of failing.
    const QString filter = navigatorFilter(d, branches[0].field, branches[0].values[2]);
    // The doubled quote stores O'Neil, so the filter built from the third choice must count
    // exactly this row.
    db().exec(QStringLiteral("INSERT INTO 客户(编号,类别) VALUES(1,'O''Neil')"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM 客户 WHERE ") + filter).toInt(), 1);

    // A short dictionary is mended by field name: the settings of the fields it still
    // describes are kept, the missing entry is derived (and the hint shown).
    rows.removeLast();
    dict.writeEntries(QStringLiteral("客户"), rows);
    loaded = loadTableFields(db(), program, QStringLiteral("客户"));
    // The mended dictionary is back to five rows, and the alias and style edited earlier survive
    // the rebuild.
    EXPECT_EQ(loaded.hint, QStringLiteral("若需要下拉框，请在“修改字段附加设置”界面中进行设置！  "));
    EXPECT_EQ(loaded.fields.aliases[1], QStringLiteral("客户名称"));
    EXPECT_EQ(loaded.fields.styleCodes, (QStringList{"1", "1", "2", "1", "1"}));
    EXPECT_EQ(dict.entries(QStringLiteral("客户")).size(), 5);
}

// Instantiates the parameterised WorkspaceCases tests once per backend.
KESTO_ON_EVERY_BACKEND(WorkspaceCases);

TEST(ViewArrangement, EveryCombinationOfTheLeftRightArrangement)
{
    struct Case {
        ViewChoice choice;
        bool left, nav, grid, gridLeft, right, page, checkedAgain;
        int width;
    } cases[] = {
        {{true, true, true, 0}, true, true, true, true, true, true, false, 642},
        {{true, false, true, 0}, true, true, false, true, true, true, false, 642},
        {{true, true, false, 0}, true, false, true, true, true, true, false, 642},
        {{true, false, false, 0}, false, false, false, true, true, true, false, 0},
        {{false, false, true, 0}, true, true, true, false, true, false, true, 642},
        {{false, true, false, 0}, true, false, true, true, false, false, false, 642},
    };
    for (const Case& c : cases) {
        const ViewArrangement a = arrangeViews(c.choice);
        // Failures name the case by its page, grid and navigator flags as digits, such as "110".
        const std::string name = std::to_string(c.choice.page) + std::to_string(c.choice.grid) + std::to_string(c.choice.navigator);
        EXPECT_EQ(a.leftColumnVisible, c.left) << name;
        EXPECT_EQ(a.navigatorVisible, c.nav) << name;
        EXPECT_EQ(a.gridVisible, c.grid) << name;
        EXPECT_EQ(a.gridInLeftColumn, c.gridLeft) << name;
        EXPECT_EQ(a.rightAreaVisible, c.right) << name;
        EXPECT_EQ(a.pageVisible, c.page) << name;
        EXPECT_EQ(a.gridCheckedAgain, c.checkedAgain) << name;
        // Width is compared only where the right area shows and the case gives a width; the row
        // expecting 0 skips it.
        if (c.right && c.width) {
            EXPECT_EQ(a.rightAreaWidth, c.width) << name;
        }
    }
    // Setting the last choice to 1 moves the grid below the page, checks it again and gives it a
    // height of 175.
    const ViewArrangement tb = arrangeViews({true, false, true, 1});
    EXPECT_TRUE(tb.gridBelowPage);
    EXPECT_TRUE(tb.gridCheckedAgain);
    EXPECT_EQ(tb.gridBelowHeight, 175);
}

// A program folder that cannot be written loses only the template entry: the fields
// are still read and the dictionary is rebuilt.
TEST_P(WorkspaceCases, AnUnwritableProgramFileDoesNotStopTheTableFromOpening)
{
    db().exec(QStringLiteral("Create Table 简表(编号 Integer,名称 Varchar(20))"));
    // A plain file named blocker makes blocker/sys.ini a path whose folder cannot be made, so
    // writing the program file fails.
    QFile blocker(folder() + QStringLiteral("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const LoadedFields loaded =
        loadTableFields(db(), ConfigFile(folder() + QStringLiteral("blocker/sys.ini")), QStringLiteral("简表"));
    EXPECT_EQ(loaded.fields.names, (QStringList{QStringLiteral("编号"), QStringLiteral("名称")}));
    EXPECT_FALSE(loaded.hint.isEmpty());
    EXPECT_FALSE(loaded.writeError.isEmpty());
    // The table with the b suffix, the one dropped elsewhere to leave a table with no dictionary,
    // is still created.
    EXPECT_TRUE(db().tableExists(QStringLiteral("简表b")));
}
