/*
 * Checks Catalogue, which keeps the list of information systems and their tables in the data
 * file's INI sections ([SysName], [<system>Table], [TableVisite] and the per-table association
 * sections) and keeps templates in the program file's [cyclostyle] section. Each test builds a
 * Catalogue over data.ini and sys.ini in the test folder plus the database. It acts through
 * Catalogue, then reads the files directly through fresh ConfigFile objects to see what was
 * written. CatalogueFile runs on SQLite only, because it touches nothing but the files.
 * CatalogueDelete runs on every backend, because deleteTable also drops the table and its
 * dictionary.
 */
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "support/TestDatabases.h"

#include <QFile>

using namespace kesto;
using kesto::test::DatabaseTest;

namespace {

// Two system names used throughout; sharing and removal move tables between them.
const QString sys = QStringLiteral("星岚信息系统");
const QString other = QStringLiteral("进销存");

// The data-folder file and the program-folder file are kept apart so that a template
// written to the wrong one shows.
class CatalogueTest : public DatabaseTest {
protected:
    // cat is built only after the base set-up has opened a database; with db_ null it is left
    // empty.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!db_)
            return;
        cat = std::make_unique<Catalogue>(data(), program(), db());
    }
    // Each call returns a new ConfigFile on the same path, so every read sees what Catalogue has
    // just written.
    ConfigFile data() const { return ConfigFile(folder() + QStringLiteral("data.ini")); }
    ConfigFile program() const { return ConfigFile(folder() + QStringLiteral("sys.ini")); }
    // Replaces the data file whole with hand-written UTF-8 text, so a test controls key order and
    // CRLF line ends exactly; a failed open stops only this helper.
    void write(const QString& text)
    {
        QFile f(data().path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    std::unique_ptr<Catalogue> cat;
};

// Most cases touch only the configuration files; they run on SQLite alone.
class CatalogueFile : public CatalogueTest {};

// The systems come back in key order, 乙 before 甲, whatever their values. tablesByKey gives every
// key of [乙Table]. tablesByValue drops the two entries whose values are True or False, leaving t1
// and t0. In [TableVisite], 0 hides a table and 1 shows it; a table with no entry is shown.
TEST_P(CatalogueFile, ReadingsFollowKeyOrder)
{
    write(QStringLiteral("[SysName]\r\n乙=t1\r\n甲=t2\r\n"
                         "[乙Table]\r\nt1=t1\r\nsql1=True\r\nt0=t0\r\nsql2=False\r\n"
                         "[TableVisite]\r\nt1=0\r\nt0=1\r\n"));
    EXPECT_EQ(cat->systems(), QStringList({"乙", "甲"}));
    EXPECT_EQ(cat->tablesByKey(QStringLiteral("乙")), QStringList({"t1", "sql1", "t0", "sql2"}));
    EXPECT_EQ(cat->tablesByValue(QStringLiteral("乙")), QStringList({"t1", "t0"}));
    EXPECT_TRUE(cat->tablesByKey(QStringLiteral("甲")).isEmpty());
    EXPECT_FALSE(cat->isTableShown(QStringLiteral("t1")));
    EXPECT_TRUE(cat->isTableShown(QStringLiteral("t0")));
    EXPECT_TRUE(cat->isTableShown(QStringLiteral("unlisted")));
    EXPECT_TRUE(cat->templates().isEmpty());
}

// Passing true creates the system and records its first table as the [SysName] value. Passing
// false adds to an existing system, with the table name as both key and value in [<system>Table].
TEST_P(CatalogueFile, AddingATableToANewOrExistingSystem)
{
    ASSERT_TRUE(cat->addTableToSystem(QStringLiteral("客户"), sys, true).ok);
    ASSERT_TRUE(cat->addTableToSystem(QStringLiteral("订单"), sys, false).ok);
    EXPECT_EQ(cat->systems(), QStringList({sys}));
    EXPECT_EQ(data().readString(QStringLiteral("SysName"), sys), QStringLiteral("客户"));
    EXPECT_EQ(cat->tablesByKey(sys), QStringList({"客户", "订单"}));
    EXPECT_EQ(data().readString(sys + QStringLiteral("Table"), QStringLiteral("订单")), QStringLiteral("订单"));
}

// Each refusal returns the exact message and caption, trailing spaces included, and the data file
// is never created.
TEST_P(CatalogueFile, DialogInputRulesWriteNothing)
{
    struct Case {
        const char* name;
        std::function<Outcome(Catalogue&)> run;
        const char* message;
        const char* caption;
    };
    const Case cases[] = {
        {"new system without name", [](Catalogue& c) { return c.addTableToSystem("t", {}, true); }, "新建的信息系统名称", "输入信息系统名称  "},
        {"no existing system chosen", [](Catalogue& c) { return c.addTableToSystem("t", {}, false); }, "新建信息系统名称", "输入信息系统名称  "},
        {"share without source", [](Catalogue& c) { return c.shareTable("t", {}, "B"); }, "原信息系统不能为空！  ", "注意  "},
        {"share without table", [](Catalogue& c) { return c.shareTable({}, "A", "B"); }, "共享数据库表不能为空！  ", "注意  "},
        {"share into the same system", [](Catalogue& c) { return c.shareTable("t", "A", "A"); }, "原信息系统不能与现信息系统是同一信息系统！  ", "注意  "},
        {"share without target", [](Catalogue& c) { return c.shareTable("t", "A", {}); }, "现信息系统不能为空！  ", "注意  "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Outcome o = k.run(*cat);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QString::fromUtf8(k.message));
        EXPECT_EQ(o.caption, QString::fromUtf8(k.caption));
    }
    EXPECT_FALSE(data().exists());
}

// A "]", an "=" or a line break would break the INI section or key syntax. Every entry point
// refuses such a name before either file is created.
TEST_P(CatalogueFile, UnstorableNamesAreRefused)
{
    for (const QString& bad : {QStringLiteral("a]b"), QStringLiteral("a=b"), QStringLiteral("a\r\nb")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(cat->addTableToSystem(bad, sys, true).ok);
        EXPECT_FALSE(cat->addTableToSystem(QStringLiteral("t"), bad, true).ok);
        EXPECT_FALSE(cat->shareTable(bad, sys, other).ok);
        EXPECT_FALSE(cat->shareTable(QStringLiteral("t"), sys, bad).ok);
        EXPECT_FALSE(cat->setTableShown({{bad, false}}).ok);
        EXPECT_FALSE(cat->addTemplate(bad).ok);
    }
    EXPECT_FALSE(data().exists());
    EXPECT_FALSE(program().exists());
}

// Removing 订单 from sys leaves the shared copy listed under other. In sys客户AssoTable only the 订单
// key goes; 明细 stays.
TEST_P(CatalogueFile, SharedTableStaysInTheOtherSystemAfterRemoval)
{
    cat->addTableToSystem(QStringLiteral("客户"), sys, true);
    cat->addTableToSystem(QStringLiteral("订单"), sys, false);
    cat->addTableToSystem(QStringLiteral("x"), other, true);
    ASSERT_TRUE(cat->shareTable(QStringLiteral("订单"), sys, other).ok);
    EXPECT_EQ(cat->tablesByKey(other), QStringList({"x", "订单"}));
    // 订单 is a detail of 客户 in the first system.
    data().writeString(sys + QStringLiteral("客户AssoTable"), QStringLiteral("订单"), QStringLiteral("编号>编号"));
    data().writeString(sys + QStringLiteral("客户AssoTable"), QStringLiteral("明细"), QStringLiteral("编号>编号"));

    cat->removeTableFromSystem(QStringLiteral("订单"), sys);
    EXPECT_EQ(cat->tablesByKey(sys), QStringList({"客户"}));
    EXPECT_EQ(cat->tablesByKey(other), QStringList({"x", "订单"}));
    EXPECT_EQ(data().readSection(sys + QStringLiteral("客户AssoTable")), QStringList({"明细"}));
}

// from and to are list indexes. moved is false when to falls outside the list or from is -1.
struct MoveCase {
    const char* name;
    int from;
    int to;
    bool moved;
    QStringList order;
};

// Each case rewrites the file, then applies the same indexes first to the tables of A and then to
// the systems. The values (True, 3) must travel with their keys. The [After] section lies past
// both sections that are moved.
TEST_P(CatalogueFile, MovingKeepsValuesAndIgnoresTheEnds)
{
    const MoveCase cases[] = {
        {"second up", 1, 0, true, {"b", "a", "c"}},
        {"first down", 0, 1, true, {"b", "a", "c"}},
        {"last up", 2, 1, true, {"a", "c", "b"}},
        {"first up", 0, -1, false, {"a", "b", "c"}},
        {"last down", 2, 3, false, {"a", "b", "c"}},
        {"nothing selected", -1, 0, false, {"a", "b", "c"}},
    };
    for (const MoveCase& k : cases) {
        SCOPED_TRACE(k.name);
        write(QStringLiteral("[SysName]\r\na=1\r\nb=2\r\nc=3\r\n[ATable]\r\na=a\r\nb=True\r\nc=c\r\n[After]\r\nk=v\r\n"));
        // Bytes taken before the moves, so a refused move can be checked byte for byte.
        const QByteArray before = [&] { QFile f(data().path()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        EXPECT_EQ(cat->moveTable(QStringLiteral("A"), k.from, k.to), k.moved);
        EXPECT_EQ(cat->tablesByKey(QStringLiteral("A")), k.order);
        EXPECT_EQ(data().readString(QStringLiteral("ATable"), QStringLiteral("b")), QStringLiteral("True"));
        EXPECT_EQ(cat->moveSystem(k.from, k.to), k.moved);
        EXPECT_EQ(cat->systems(), k.order);
        EXPECT_EQ(data().readString(QStringLiteral("SysName"), QStringLiteral("c")), QStringLiteral("3"));
        // Only refusals are compared with the snapshot, since a successful move rewrites the file.
        if (!k.moved) {
            QFile f(data().path());
            f.open(QIODevice::ReadOnly);
            EXPECT_EQ(f.readAll(), before);
        }
    }
}

// deleteSystem removes only the [SysName] key; [<system>Table] survives. Adding the system again
// with true therefore brings back 客户 and 订单 ahead of 新表, and places the system last. Deleting an
// unknown name changes nothing.
TEST_P(CatalogueFile, DeletedSystemGetsItsTablesBackWhenAddedAgain)
{
    cat->addTableToSystem(QStringLiteral("客户"), sys, true);
    cat->addTableToSystem(QStringLiteral("订单"), sys, false);
    cat->addTableToSystem(QStringLiteral("x"), other, true);
    cat->deleteSystem(sys);
    EXPECT_EQ(cat->systems(), QStringList({other}));
    EXPECT_TRUE(data().sectionExists(sys + QStringLiteral("Table")));

    cat->addTableToSystem(QStringLiteral("新表"), sys, true);
    EXPECT_EQ(cat->systems(), QStringList({other, sys}));
    EXPECT_EQ(cat->tablesByKey(sys), QStringList({"客户", "订单", "新表"}));
    cat->deleteSystem(QStringLiteral("never existed"));
    EXPECT_EQ(cat->systems(), QStringList({other, sys}));
}

// Visibility is keyed by table name alone, so 客户, shared into two systems, has one [TableVisite]
// entry: 0 for hidden, 1 for shown. Setting it again overwrites that one entry.
TEST_P(CatalogueFile, VisibilityIsOneEntryPerTableName)
{
    cat->addTableToSystem(QStringLiteral("客户"), sys, true);
    cat->addTableToSystem(QStringLiteral("订单"), sys, false);
    cat->shareTable(QStringLiteral("客户"), sys, other);
    const Outcome o = cat->setTableShown({{QStringLiteral("客户"), false}, {QStringLiteral("订单"), true}});
    EXPECT_EQ(o.message, QStringLiteral("设置完毕！  "));
    EXPECT_EQ(o.caption, QStringLiteral("警告  "));
    EXPECT_EQ(data().readSectionValues(QStringLiteral("TableVisite")),
              IniEntries({{QStringLiteral("客户"), QStringLiteral("0")}, {QStringLiteral("订单"), QStringLiteral("1")}}));
    EXPECT_FALSE(cat->isTableShown(QStringLiteral("客户"))); // in both systems
    cat->setTableShown({{QStringLiteral("客户"), true}});
    EXPECT_TRUE(cat->isTableShown(QStringLiteral("客户")));
}

// Each template is a key in [cyclostyle] of the program file, whose value is the table name plus
// "b". The data file stays absent. Deleting a missing template has no effect.
TEST_P(CatalogueFile, TemplatesLiveInTheProgramFile)
{
    ASSERT_TRUE(cat->addTemplate(QStringLiteral("客户")).ok);
    ASSERT_TRUE(cat->addTemplate(QStringLiteral("订单")).ok);
    EXPECT_EQ(cat->templates(), QStringList({"客户", "订单"}));
    EXPECT_EQ(program().readString(QStringLiteral("cyclostyle"), QStringLiteral("客户")), QStringLiteral("客户b"));
    EXPECT_FALSE(data().exists());
    cat->deleteTemplate(QStringLiteral("客户"));
    cat->deleteTemplate(QStringLiteral("missing"));
    EXPECT_EQ(cat->templates(), QStringList({"订单"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogueFile, ::testing::Values(DbKind::SQLite), ::kesto::test::backendName);

// Deleting a table touches the database too: both backends.
class CatalogueDelete : public CatalogueTest {};

// Sets up a real dictionary and data table for 订单, shares it into other, and seeds sections that
// name it. After deleteTable, the sections of its own in sys go, along with keys naming it in
// other tables' sections, its template, its data table and its dictionary 订单b. Its listing under
// other, its visibility entry and its Formula section remain.
TEST_P(CatalogueDelete, DeleteDropsTheTableForAllButKeepsOtherListsAndRules)
{
    FieldDictionary dict(db());
    ASSERT_TRUE(dict.createDictionary(QStringLiteral("订单")).ok);
    FieldEntry e = FieldEntry::newEntry(0);
    e.FName = QStringLiteral("编号");
    dict.writeEntries(QStringLiteral("订单"), {e});
    ASSERT_TRUE(dict.createDataTable(QStringLiteral("订单")).ok);

    cat->addTableToSystem(QStringLiteral("客户"), sys, true);
    cat->addTableToSystem(QStringLiteral("订单"), sys, false);
    cat->addTableToSystem(QStringLiteral("库存"), other, true);
    cat->shareTable(QStringLiteral("订单"), sys, other);
    cat->addTemplate(QStringLiteral("订单"));
    cat->addTemplate(QStringLiteral("客户"));
    cat->setTableShown({{QStringLiteral("订单"), false}});
    // Writes all seeded entries through one IniDocument update.
    data().update([](IniDocument& ini) {
        ini.setValue(sys + QStringLiteral("订单AssoTable"), QStringLiteral("明细"), QStringLiteral("a>b"));
        ini.setValue(sys + QStringLiteral("订单HomologyField"), QStringLiteral("f"), QStringLiteral("g"));
        ini.setValue(QStringLiteral("订单QueryAsso"), QStringLiteral("客户"), QStringLiteral("编号"));
        ini.setValue(sys + QStringLiteral("客户AssoTable"), QStringLiteral("订单"), QStringLiteral("编号>编号"));
        ini.setValue(sys + QStringLiteral("客户AssoTable"), QStringLiteral("明细"), QStringLiteral("编号>编号"));
        ini.setValue(other + QStringLiteral("库存AssoTable"), QStringLiteral("订单"), QStringLiteral("a>b"));
        ini.setValue(QStringLiteral("库存QueryAsso"), QStringLiteral("订单"), QStringLiteral("编号"));
        ini.setValue(sys + QStringLiteral("订单Formula"), QStringLiteral("x"), QStringLiteral("y"));
    });

    cat->deleteTable(QStringLiteral("订单"), sys);

    const ConfigFile d = data();
    EXPECT_FALSE(d.sectionExists(sys + QStringLiteral("订单AssoTable")));
    EXPECT_FALSE(d.sectionExists(sys + QStringLiteral("订单HomologyField")));
    EXPECT_FALSE(d.sectionExists(QStringLiteral("订单QueryAsso")));
    EXPECT_EQ(d.readSection(sys + QStringLiteral("客户AssoTable")), QStringList({"明细"}));
    EXPECT_FALSE(d.keyExists(other + QStringLiteral("库存AssoTable"), QStringLiteral("订单")));
    EXPECT_FALSE(d.keyExists(QStringLiteral("库存QueryAsso"), QStringLiteral("订单")));
    EXPECT_EQ(cat->tablesByKey(sys), QStringList({"客户"}));
    EXPECT_EQ(cat->tablesByKey(other), QStringList({"库存", "订单"}));
    EXPECT_EQ(cat->templates(), QStringList({"客户"}));
    EXPECT_TRUE(d.sectionExists(sys + QStringLiteral("订单Formula")));
    EXPECT_FALSE(cat->isTableShown(QStringLiteral("订单")));
    EXPECT_FALSE(db().tableExists(QStringLiteral("订单")));
    EXPECT_FALSE(db().tableExists(QStringLiteral("订单b")));

    // A table that was never created is removed from the catalogue all the same.
    cat->deleteTable(QStringLiteral("客户"), sys);
    EXPECT_TRUE(cat->tablesByKey(sys).isEmpty());
}

// Repeats the delete case on every backend the test support provides.
KESTO_ON_EVERY_BACKEND(CatalogueDelete);

} // namespace
