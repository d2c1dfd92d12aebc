/*
 * Tests Relations, which stores relations between tables as entries in sections of an ini file,
 * along with the free helpers for section names, splitting values and filtering field kinds. The
 * fixture opens Relations on a file in a temporary directory and reads sections back through a new
 * ConfigFile, so tests can compare raw stored entries with the display lines Relations returns.
 * Every add and delete command validates its tables and fields in a fixed order and returns an
 * Outcome with a caption; a refused command leaves the file uncreated. An Add or Allay variant
 * switches between two parallel section families.
 */
#include "core/config/ConfigFile.h"
#include "core/metadata/Relations.h"
#include "support/TestDatabases.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace kesto {
namespace {

using V = AddAllayVariant;

// System name used as the first part of every section name in these tests.
const QString S = QStringLiteral("进销存");

// dir_ must be declared before rel_: members are built in declaration order, and rel_'s
// initializer calls iniPath(), which reads dir_.path().
class RelationsTest : public ::testing::Test {
protected:
    QString iniPath() const { return dir_.path() + QStringLiteral("/sys.ini"); }
    // A new ConfigFile on each call, so reads see what Relations has written so far.
    ConfigFile file() const { return ConfigFile(iniPath()); }
    IniEntries section(const QString& name) const { return file().readSectionValues(name); }

    QTemporaryDir dir_;
    Relations rel_{iniPath()};
};

// Each name is the system, then the table names, then a fixed suffix. The variant overloads pick
// the Add or Allay suffix.
TEST(RelationSectionNames, AreConcatenatedWithoutSeparator)
{
    namespace RS = RelationSections;
    const struct {
        QString actual;
        const char* expected;
    } cases[] = {
        {RS::assoTable("S", "M"), "SMAssoTable"},
        {RS::homologyField("S", "D"), "SDHomologyField"},
        {RS::orientationField("S", "A"), "SAOrientationField"},
        {RS::citationField("S", "A", "B"), "SABCitationField"},
        {RS::summationField("S", "Acc", "Tot"), "SAccTotSummationField"},
        {RS::addField("S", "A"), "SAAddField"},
        {RS::addKeyField("S", "A"), "SAAddKeyField"},
        {RS::addSameField("S", "A", "B"), "SABAddSameField"},
        {RS::allayField("S", "A"), "SAAllayField"},
        {RS::allayKeyField("S", "A"), "SAAllayKeyField"},
        {RS::allaySameField("S", "A", "B"), "SABAllaySameField"},
        {RS::queryAsso("C"), "CQueryAsso"},
        {RS::relatedField(V::Add, "S", "A"), "SAAddField"},
        {RS::relatedField(V::Allay, "S", "A"), "SAAllayField"},
        {RS::keyField(V::Add, "S", "A"), "SAAddKeyField"},
        {RS::keyField(V::Allay, "S", "A"), "SAAllayKeyField"},
        {RS::sameField(V::Add, "S", "A", "B"), "SABAddSameField"},
        {RS::sameField(V::Allay, "S", "A", "B"), "SABAllaySameField"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

// Splits at the first separator only. A missing separator gives an empty second part, and a
// leading one gives an empty first part.
TEST(RelationValues, SplitAtTheFirstSeparator)
{
    const struct {
        const char* value;
        QChar separator;
        NamePair expected;
    } cases[] = {
        {"id>mid", linkSeparator, {"id", "mid"}},
        {"a>b>c", linkSeparator, {"a", "b>c"}},
        {"plain", linkSeparator, {"plain", ""}},
        {"库存.数量", tableFieldSeparator, {"库存", "数量"}},
        {"T.f.g", tableFieldSeparator, {"T", "f.g"}},
        {">x", linkSeparator, {"", "x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitNames(QString::fromUtf8(c.value), c.separator), c.expected) << c.value;
    EXPECT_EQ(joinNames("a", "b", linkSeparator), "a>b");
    EXPECT_EQ(joinNames("T", "f", tableFieldSeparator), "T.f");
}

// A link is stored under S + master + "AssoTable" as detail = masterField>detailField.
TEST_F(RelationsTest, ReLinkingADetailKeepsOneLinkAndNewDetailsGoLast)
{
    ASSERT_TRUE(rel_.addLink(S, "订单", "明细", "单号", "订单号"));
    ASSERT_TRUE(rel_.addLink(S, "订单", "付款", "单号", "付款单号"));
    ASSERT_TRUE(rel_.addLink(S, "订单", "明细", "编号", "明细号"));

    // The replaced link is removed before it is written again, so it is now the last tab.
    EXPECT_EQ(section(S + "订单AssoTable"),
              (IniEntries{{"付款", "单号>付款单号"}, {"明细", "编号>明细号"}}));
    // Detail tables are listed in section order, which is also the tab order.
    EXPECT_EQ(rel_.detailTables(S, "订单"), (QStringList{"付款", "明细"}));
    EXPECT_EQ(rel_.linkFields(S, "订单", "明细"), (LinkFields{"编号", "明细号"}));
    EXPECT_EQ(rel_.linkListLines(S, "订单", "明细"), QStringList{"编号>明细号"});
    EXPECT_TRUE(rel_.linkListLines(S, "订单", "发票").isEmpty());
    // An unknown detail yields an empty line list and a linkFields result that tests false.
    EXPECT_FALSE(rel_.linkFields(S, "订单", "发票"));
    // Stored under the master's system only.
    EXPECT_TRUE(rel_.detailTables("其他系统", "订单").isEmpty());
}

// moveDetail(index, step) swaps an entry with its neighbour, keeping each value with its key.
// Trace: A,B,C with (2,-1) gives A,C,B; then (0,+1) gives C,A,B.
TEST_F(RelationsTest, MovingADetailRewritesTheOrderWithItsValues)
{
    for (const char* d : {"A", "B", "C"})
        ASSERT_TRUE(rel_.addLink(S, "M", d, "k", QString::fromUtf8(d) + "k"));

    EXPECT_TRUE(rel_.moveDetail(S, "M", 2, -1));
    EXPECT_EQ(section(S + "MAssoTable"), (IniEntries{{"A", "k>Ak"}, {"C", "k>Ck"}, {"B", "k>Bk"}}));
    EXPECT_TRUE(rel_.moveDetail(S, "M", 0, +1));
    EXPECT_EQ(rel_.detailOrderLines(S, "M"), (QStringList{"C", "A", "B"}));

    const struct {
        int index, step;
    } refused[] = {{0, -1}, {2, +1}, {-1, +1}, {3, -1}};
    for (const auto& r : refused)
        EXPECT_FALSE(rel_.moveDetail(S, "M", r.index, r.step)) << r.index << " " << r.step;
    EXPECT_EQ(rel_.detailOrderLines(S, "M"), (QStringList{"C", "A", "B"}));
}

// Tables are checked before fields: first an empty table, then the same table on both sides, then
// a missing field. For related fields the subject is checked before the object, and all four key
// and field names must be given.
TEST_F(RelationsTest, EveryAddCommandChecksInOrderAndWritesNothingOnFailure)
{
    const struct {
        const char* name;
        std::function<Outcome(Relations&)> command;
        const char* message;
    } cases[] = {
        {"link no master", [](Relations& r) { return r.addLink(S, "", "D", "a", "b"); }, "主表或从表不能为空！  "},
        {"link same", [](Relations& r) { return r.addLink(S, "M", "M", "", ""); }, "主表与从表不能是同一数据库表！  "},
        {"link no field", [](Relations& r) { return r.addLink(S, "M", "D", "a", ""); }, "没有选择关联字段！  "},
        {"copy no detail", [](Relations& r) { return r.addCopiedField(S, "M", "", "a", "b"); }, "主表或从表不能为空！  "},
        {"copy same", [](Relations& r) { return r.addCopiedField(S, "M", "M", "a", "b"); }, "主表与从表不能是同一数据库表！  "},
        {"copy no field", [](Relations& r) { return r.addCopiedField(S, "M", "D", "", "b"); }, "没有选择关联字段！  "},
        {"cite no table", [](Relations& r) { return r.addCitation(S, "A", "", "f"); }, "没有选择数据库表！  "},
        {"cite no field", [](Relations& r) { return r.addCitation(S, "A", "B", ""); }, "没有选择引用字段！  "},
        {"cite match no table", [](Relations& r) { return r.addCitationMatch(S, "", "B", "a", "b"); }, "主体表或客体表不能为空！  "},
        {"cite match same", [](Relations& r) { return r.addCitationMatch(S, "A", "A", "a", "b"); }, "主体表或客体表不能是同一数据库表！  "},
        {"cite match no field", [](Relations& r) { return r.addCitationMatch(S, "A", "B", "a", ""); }, "没有选择匹配字段！  "},
        {"sum no table", [](Relations& r) { return r.addSummation(S, "T", "", "a", "b"); }, "总和数据库表或累加数据库表不能为空！  "},
        {"sum same", [](Relations& r) { return r.addSummation(S, "T", "T", "", ""); }, "总和数据库表或累加数据库表不能是同一数据库表！  "},
        {"sum no field", [](Relations& r) { return r.addSummation(S, "T", "A", "", "b"); }, "没有选择关联字段！  "},
        {"related no subject", [](Relations& r) { return r.addRelatedField(V::Add, S, "", "", "", "", "", ""); }, "没有选择主体数据库表！  "},
        {"related no object", [](Relations& r) { return r.addRelatedField(V::Allay, S, "A", "", "k", "k", "f", "f"); }, "没有选择客体数据库表！  "},
        {"related one of four", [](Relations& r) { return r.addRelatedField(V::Add, S, "A", "B", "k", "k", "f", ""); }, "没有选择关联字段！  "},
        {"related key missing", [](Relations& r) { return r.addRelatedField(V::Add, S, "A", "B", "", "k", "f", "f"); }, "没有选择关联字段！  "},
        {"same no table", [](Relations& r) { return r.addSameField(V::Add, S, "A", "", "a", "b"); }, "主体表或客体表不能为空！  "},
        {"same same", [](Relations& r) { return r.addSameField(V::Allay, S, "A", "A", "a", "b"); }, "主体表或客体表不能是同一数据库表！  "},
        {"same no field", [](Relations& r) { return r.addSameField(V::Add, S, "A", "B", "", ""); }, "没有选择匹配字段！  "},
        {"query no table", [](Relations& r) { return r.addQueryAssociation("C", "", "f"); }, "条件数据库表或查询数据库表不能为空！  "},
        {"query same", [](Relations& r) { return r.addQueryAssociation("C", "C", "f"); }, "条件数据库表与查询数据库表不能是同一数据库表！  "},
        {"query no field", [](Relations& r) { return r.addQueryAssociation("C", "Q", ""); }, "没有选择关联字段！  "},
        // Deletes repeat the table checks of their add command.
        {"del link", [](Relations& r) { return r.deleteLink(S, "M", "", "a>b"); }, "主表或从表不能为空！  "},
        {"del copy same", [](Relations& r) { return r.deleteCopiedField(S, "M", "M", "a=b"); }, "主表与从表不能是同一数据库表！  "},
        {"del cite", [](Relations& r) { return r.deleteCitation(S, "A", "A", "a"); }, "主体表或客体表不能是同一数据库表！  "},
        {"del sum", [](Relations& r) { return r.deleteSummation(S, "", "A", "a=b"); }, "总和数据库表或累加数据库表不能为空！  "},
        {"del related", [](Relations& r) { return r.deleteRelatedField(V::Add, S, "A", "", "a=b"); }, "没有选择客体数据库表！  "},
        {"del same", [](Relations& r) { return r.deleteSameField(V::Allay, S, "", "B", "a=b"); }, "主体表或客体表不能为空！  "},
        {"del query", [](Relations& r) { return r.deleteQueryAssociation("", "Q=f"); }, "条件数据库表不能为空！  "},
    };
    // All cases share one rel_. Because the file does not exist afterwards, no refused command
    // wrote anything.
    for (const auto& c : cases) {
        const Outcome o = c.command(rel_);
        EXPECT_FALSE(o.ok) << c.name;
        EXPECT_EQ(o.message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(o.caption, QStringLiteral("注意  ")) << c.name;
    }
    EXPECT_FALSE(file().exists());
}

// Names containing a character that the stored values use as a separator (">", "." or "=") are
// refused, and the file is still not created.
TEST_F(RelationsTest, NamesThatCannotBeStoredAreRefusedBeforeWriting)
{
    const Outcome o = rel_.addRelatedField(V::Add, S, "A", "B", "k", "k", "数量", "库.存");
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(o.message.isEmpty());
    EXPECT_FALSE(rel_.addLink(S, "M", "D", "a>b", "c").ok);
    EXPECT_FALSE(rel_.addQueryAssociation("C", "Q=1", "f").ok);
    EXPECT_FALSE(file().exists());
}

TEST_F(RelationsTest, ListsAndTheKeysTheirDeletesTake)
{
    // Copied fields are read back by detail table alone and shown as detailField=masterField.
    ASSERT_TRUE(rel_.addCopiedField(S, "M", "D", "客户", "客户名"));
    ASSERT_TRUE(rel_.addCopiedField(S, "M", "D", "日期", "下单日"));
    EXPECT_EQ(rel_.copiedFieldLines(S, "D"), (QStringList{"客户名=客户", "下单日=日期"}));
    EXPECT_EQ(rel_.copiedFields(S, "D").first(), (CopiedField{"客户名", "客户"}));

    // The section is named accumulate table first, then total table, although addSummation takes
    // the total table first. Each entry is keyed by the accumulated field and holds the total
    // field.
    ASSERT_TRUE(rel_.addSummation(S, "订单", "明细", "总额", "金额"));
    ASSERT_TRUE(rel_.addSummation(S, "订单", "明细", "总量", "数量"));
    EXPECT_EQ(section(S + "明细订单SummationField"), (IniEntries{{"金额", "总额"}, {"数量", "总量"}}));
    EXPECT_EQ(rel_.summationLines(S, "订单", "明细"), (QStringList{"总额=金额", "总量=数量"}));
    EXPECT_EQ(rel_.summationPairs(S, "订单", "明细").last(), (SummationPair{"数量", "总量"}));

    // citedFields gathers every cited table of the subject, while citedFieldLines is limited to
    // one table.
    ASSERT_TRUE(rel_.addCitation(S, "订单", "客户", "客户名"));
    ASSERT_TRUE(rel_.addCitation(S, "订单", "商品", "品名"));
    EXPECT_EQ(rel_.citedFieldLines(S, "订单", "客户"), QStringList{"客户名"});
    EXPECT_EQ(rel_.citedFields(S, "订单").size(), 2);
    ASSERT_TRUE(rel_.addCitationMatch(S, "订单", "客户", "电话", "联系电话"));
    EXPECT_EQ(rel_.citationMatchLines(S, "订单", "客户"), QStringList{"电话=联系电话"});

    ASSERT_TRUE(rel_.addQueryAssociation("客户", "订单", "客户名"));
    EXPECT_EQ(rel_.queryAssociationLines("客户"), QStringList{"订单=客户名"});

    // No line selected: nothing happens, no message.
    EXPECT_TRUE(rel_.deleteCopiedField(S, "M", "D", ""));
    EXPECT_TRUE(rel_.deleteSummation(S, "订单", "明细", ""));
    EXPECT_EQ(rel_.copiedFieldLines(S, "D").size(), 2);
    EXPECT_EQ(rel_.summationLines(S, "订单", "明细").size(), 2);

    EXPECT_TRUE(rel_.deleteCopiedField(S, "M", "D", "客户名=客户"));
    EXPECT_EQ(rel_.copiedFieldLines(S, "D"), QStringList{"下单日=日期"});
    // The summation line shows the total field first; the key is the accumulated field.
    EXPECT_TRUE(rel_.deleteSummation(S, "订单", "明细", "总额=金额"));
    EXPECT_EQ(rel_.summationLines(S, "订单", "明细"), QStringList{"总量=数量"});
    EXPECT_TRUE(rel_.deleteCitation(S, "订单", "客户", "客户名"));
    EXPECT_EQ(rel_.citedFields(S, "订单"), (QList<CitedField>{{"品名", "商品"}}));
    EXPECT_TRUE(rel_.deleteCitationMatch(S, "订单", "客户", "电话=联系电话"));
    EXPECT_TRUE(rel_.citationMatches(S, "订单", "客户").isEmpty());
    EXPECT_TRUE(rel_.deleteQueryAssociation("客户", "订单=客户名"));
    EXPECT_TRUE(rel_.queryAssociations("客户").isEmpty());
    // Deleting a link that was never stored still passes.
    EXPECT_TRUE(rel_.deleteLink(S, "M", "D", "a>b")); // a missing key is no fault
}

TEST_F(RelationsTest, AddAndAllayAreTwoSectionFamiliesBehindOneSwitch)
{
    // AddField entries map a subject field to object.objectField, and AddKeyField holds one
    // subjectKey>objectKey pair per object table. The shared key pair appears only once.
    ASSERT_TRUE(rel_.addRelatedField(V::Add, S, "入库", "库存", "品号", "编号", "数量", "库存量"));
    ASSERT_TRUE(rel_.addRelatedField(V::Add, S, "入库", "库存", "品号", "编号", "金额", "库存额"));
    ASSERT_TRUE(rel_.addSameField(V::Add, S, "入库", "库存", "品名", "名称"));

    EXPECT_EQ(section(S + "入库AddField"),
              (IniEntries{{"数量", "库存.库存量"}, {"金额", "库存.库存额"}}));
    EXPECT_EQ(section(S + "入库AddKeyField"), (IniEntries{{"库存", "品号>编号"}}));
    EXPECT_EQ(rel_.relatedFieldLines(V::Add, S, "入库", "库存"), (QStringList{"数量=库存量", "金额=库存额"}));
    EXPECT_EQ(rel_.sameFieldLines(V::Add, S, "入库", "库存"), QStringList{"品名=名称"});

    // Switching the variant shows the other family, which is still empty.
    EXPECT_TRUE(rel_.relatedFieldLines(V::Allay, S, "入库", "库存").isEmpty());
    EXPECT_TRUE(rel_.sameFieldLines(V::Allay, S, "入库", "库存").isEmpty());
    // With no Allay entries yet, keyPair for that variant tests false.
    EXPECT_FALSE(rel_.keyPair(V::Allay, S, "入库", "库存"));

    ASSERT_TRUE(rel_.addRelatedField(V::Allay, S, "入库", "库存", "品号", "编号", "数量", "在途量"));
    EXPECT_EQ(rel_.relatedFields(V::Allay, S, "入库"), (QList<RelatedField>{{"数量", "库存", "在途量"}}));
    EXPECT_EQ(rel_.relatedFields(V::Add, S, "入库").size(), 2);
    EXPECT_EQ(rel_.keyPair(V::Add, S, "入库", "库存"), (KeyPair{"品号", "编号"}));

    // The key pair stays while another related field of the object still needs it.
    EXPECT_TRUE(rel_.deleteRelatedField(V::Add, S, "入库", "库存", "数量=库存量"));
    EXPECT_EQ(rel_.relatedFieldLines(V::Add, S, "入库", "库存"), QStringList{"金额=库存额"});
    // Deleting the last related field for the object also removes its Add key pair; the Allay key
    // pair is kept.
    EXPECT_TRUE(rel_.keyPair(V::Add, S, "入库", "库存"));
    EXPECT_TRUE(rel_.deleteRelatedField(V::Add, S, "入库", "库存", "金额=库存额"));
    EXPECT_FALSE(rel_.keyPair(V::Add, S, "入库", "库存"));
    EXPECT_TRUE(rel_.keyPair(V::Allay, S, "入库", "库存"));

    EXPECT_TRUE(rel_.deleteSameField(V::Add, S, "入库", "库存", "品名=名称"));
    EXPECT_TRUE(rel_.sameFields(V::Add, S, "入库", "库存").isEmpty());
}

TEST_F(RelationsTest, RelatedLinesOnlyShowTheChosenObjectTable)
{
    // Two object tables whose names share a prefix, stored in the same AddField section.
    ASSERT_TRUE(rel_.addRelatedField(V::Add, S, "入库", "库存", "k", "k", "数量", "量"));
    ASSERT_TRUE(rel_.addRelatedField(V::Add, S, "入库", "库存表", "k", "k", "金额", "额"));
    // "库存" is a prefix of "库存表": the table part must match as a whole.
    EXPECT_EQ(rel_.relatedFieldLines(V::Add, S, "入库", "库存"), QStringList{"数量=量"});
    EXPECT_EQ(rel_.relatedFieldLines(V::Add, S, "入库", "库存表"), QStringList{"金额=额"});
}

// Link accepts every kind except memo, graphic and blob. Summation accepts numeric kinds but not
// AutoInc. Related accepts numeric kinds plus date and time.
TEST(RelationFieldChoices, FilterColumnsByKind)
{
    using K = FieldKind;
    using U = RelationFieldUse;
    const struct {
        FieldKind kind;
        bool link, summation, related;
    } cases[] = {
        {K::String, true, false, false},   {K::WideString, true, false, false},
        {K::Integer, true, true, true},    {K::AutoInc, true, false, false},
        {K::Float, true, true, true},      {K::Currency, true, true, true},
        {K::BCD, true, true, true},        {K::Date, true, false, true},
        {K::Time, true, false, true},      {K::DateTime, true, false, true},
        {K::Memo, false, false, false},    {K::Graphic, false, false, false},
        {K::Blob, false, false, false},
    };
    for (const auto& c : cases) {
        const QString n = fieldKindName(c.kind);
        EXPECT_EQ(offersFieldKind(U::Link, c.kind), c.link) << n.toStdString();
        EXPECT_EQ(offersFieldKind(U::Summation, c.kind), c.summation) << n.toStdString();
        EXPECT_EQ(offersFieldKind(U::Related, c.kind), c.related) << n.toStdString();
    }
    // relationFieldChoices keeps the column order and drops columns whose kind the use does not
    // accept.
    const QList<ColumnInfo> columns{{"名称", "", K::String, 20}, {"备注", "", K::Memo, 0},
                                    {"数量", "", K::Integer, 0}, {"日期", "", K::Date, 0}};
    EXPECT_EQ(relationFieldChoices(columns, U::Link), (QStringList{"名称", "数量", "日期"}));
    EXPECT_EQ(relationFieldChoices(columns, U::Summation), QStringList{"数量"});
    EXPECT_EQ(relationFieldChoices(columns, U::Related), (QStringList{"数量", "日期"}));
}

class RelationFieldChoicesDb : public test::DatabaseTest {};

// The table is built with each backend's own column types, so fieldChoices is checked on the kinds
// that backend reports back. A table that does not exist yields an empty list.
TEST_P(RelationFieldChoicesDb, OfferTheColumnsOfARealTable)
{
    const Dialect& d = dialect();
    db().exec(QStringLiteral("Create Table goods(name %1, note %2, qty %3, price %4, pic %5, day %6)")
                  .arg(d.createColumnType(DType::String, 20), d.createColumnType(DType::Memo, 0),
                       d.createColumnType(DType::Integer, 0), d.createColumnType(DType::Float, 0),
                       d.createColumnType(DType::Graphic, 0), d.createColumnType(DType::Date, 0)));
    EXPECT_EQ(Relations::fieldChoices(db(), "goods", RelationFieldUse::Link),
              (QStringList{"name", "qty", "price", "day"}));
    EXPECT_EQ(Relations::fieldChoices(db(), "goods", RelationFieldUse::Summation),
              (QStringList{"qty", "price"}));
    EXPECT_EQ(Relations::fieldChoices(db(), "goods", RelationFieldUse::Related),
              (QStringList{"qty", "price", "day"}));
    EXPECT_TRUE(Relations::fieldChoices(db(), "missing", RelationFieldUse::Link).isEmpty());
}

KESTO_ON_EVERY_BACKEND(RelationFieldChoicesDb);

} // namespace
} // namespace kesto
