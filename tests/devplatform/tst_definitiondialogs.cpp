// The relation dialogs over a real system: what they offer, what they write and delete,
// and the messages of refused commands.

#include "devplatform/dialogs/AddAllayDialog.h"
#include "devplatform/dialogs/CitationDialog.h"
#include "devplatform/dialogs/MasterDetailDialog.h"
#include "devplatform/dialogs/QueryAssociationDialog.h"
#include "devplatform/dialogs/SummationDialog.h"
#include "tst_dlg_fixture.h"

#include <QPushButton>
#include <QRadioButton>

using namespace kesto;
using namespace kesto::test;

namespace {
// Caption every refusal warning in these tests is expected to carry.
const QString Note = QStringLiteral("注意  ");
}

class TestRelationDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new DialogSystem per test function, so catalogue sections and messages from one test never
    // reach the next.
    void init() { sys_ = std::make_unique<DialogSystem>(); }
    void cleanup() { sys_.reset(); }

    void firstSideOffersRealTablesOnly_data();
    void firstSideOffersRealTablesOnly();
    void masterDetailChoicesFollowTheTables();
    void masterDetailRefusals_data();
    void masterDetailRefusals();
    void masterDetailLinkMatchAndOrder();
    void citation();
    void summation();
    void addAllayVariants();
    void addAllayRefusals();
    void queryAssociation();

private:
    std::unique_ptr<DialogSystem> sys_;
};

void TestRelationDialogs::firstSideOffersRealTablesOnly_data()
{
    // The integer picks the dialog in the switch below; 4 falls to the default branch.
    QTest::addColumn<int>("dialog");
    QTest::newRow("master-detail") << 0;
    QTest::newRow("citation") << 1;
    QTest::newRow("summation") << 2;
    QTest::newRow("add/allay") << 3;
    QTest::newRow("query") << 4;
}

// Each relation dialog's first side: its system choice, then the table choice it fills.
void TestRelationDialogs::firstSideOffersRealTablesOnly()
{
    QFETCH(int, dialog);
    Database& db = *sys_->db;
    std::unique_ptr<QDialog> d;
    QComboBox* system = nullptr;
    QComboBox* table = nullptr;
    // Each branch keeps the dialog in a QDialog pointer and takes its first side's system and
    // table combo boxes.
    switch (dialog) {
    case 0: { auto* x = new MasterDetailDialog(db); d.reset(x); system = x->masterSystemChoice(); table = x->masterTableChoice(); break; }
    case 1: { auto* x = new CitationDialog(db); d.reset(x); system = x->subjectSystemChoice(); table = x->subjectTableChoice(); break; }
    case 2: { auto* x = new SummationDialog(db); d.reset(x); system = x->totalSystemChoice(); table = x->totalTableChoice(); break; }
    case 3: { auto* x = new AddAllayDialog(db); d.reset(x); system = x->subjectSystemChoice(); table = x->subjectTableChoice(); break; }
    default: { auto* x = new QueryAssociationDialog(db); d.reset(x); system = x->conditionSystemChoice(); table = x->conditionTableChoice(); break; }
    }
    // Both systems are offered with none chosen, and the table box stays empty until a system is
    // picked.
    QCOMPARE(items(system), QStringList({Sales, Store}));
    QCOMPARE(system->currentIndex(), -1);
    QVERIFY(items(table).isEmpty()); // no table before a system
    CHOOSE(system, Sales);
    // After choosing Sales, the three tables are listed and none is preselected.
    QCOMPARE(items(table), QStringList({Orders, Items, Stock})); // not the SQL data table
    QCOMPARE(table->currentIndex(), -1);
}

void TestRelationDialogs::masterDetailChoicesFollowTheTables()
{
    MasterDetailDialog d(*sys_->db);
    QCOMPARE(d.windowTitle(), QStringLiteral("数据库表间主从关联设置"));
    CHOOSE(d.masterSystemChoice(), Sales);
    CHOOSE(d.masterTableChoice(), Orders);
    // Memo columns cannot link.
    const QStringList masterFields{"单号", "客户", "合计", "日期"};
    // Link and match choices list the same master fields, from which memo columns are left out.
    QCOMPARE(items(d.masterLinkChoice()), masterFields);
    QCOMPARE(items(d.masterMatchChoice()), masterFields);
    // The detail link choice stays empty until a detail table is chosen.
    QVERIFY(items(d.detailLinkChoice()).isEmpty());

    CHOOSE(d.detailSystemChoice(), Sales);
    CHOOSE(d.detailTableChoice(), Items);
    QCOMPARE(items(d.detailLinkChoice()), QStringList({"单号", "商品", "数量", "单价", "金额", "税额"}));

    // Another master system empties the master side.
    CHOOSE(d.masterSystemChoice(), Store);
    QCOMPARE(items(d.masterTableChoice()), QStringList({Stock}));
    QVERIFY(items(d.masterLinkChoice()).isEmpty());
}

void TestRelationDialogs::masterDetailRefusals_data()
{
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("fields");
    QTest::addColumn<QString>("message");
    // One row per refusal: no detail table, the same table on both sides, or no fields chosen.
    QTest::newRow("no detail") << Orders << QString() << true << QStringLiteral("主表或从表不能为空！  ");
    QTest::newRow("same table") << Orders << Orders << true << QStringLiteral("主表与从表不能是同一数据库表！  ");
    QTest::newRow("no fields") << Orders << Items << false << QStringLiteral("没有选择关联字段！  ");
}

void TestRelationDialogs::masterDetailRefusals()
{
    QFETCH(QString, master);
    QFETCH(QString, detail);
    QFETCH(bool, fields);
    QFETCH(QString, message);
    MasterDetailDialog d(*sys_->db);
    CHOOSE(d.masterSystemChoice(), Sales);
    CHOOSE(d.masterTableChoice(), master);
    CHOOSE(d.detailSystemChoice(), Sales);
    if (!detail.isEmpty())
        CHOOSE(d.detailTableChoice(), detail);
    if (fields) {
        CHOOSE(d.masterLinkChoice(), QStringLiteral("单号"));
        CHOOSE(d.masterMatchChoice(), QStringLiteral("客户"));
        // Detail fields are chosen only when a detail table was chosen.
        if (!detail.isEmpty()) {
            CHOOSE(d.detailLinkChoice(), QStringLiteral("单号"));
            CHOOSE(d.detailMatchChoice(), QStringLiteral("单号"));
        }
    }
    // Both add buttons must give the same single warning for the case; clearing the record first
    // lets each click be counted alone.
    for (QPushButton* b : {d.addLinkButton(), d.addMatchButton()}) {
        sys_->messenger.shown.clear();
        b->click();
        QCOMPARE(sys_->messenger.shown.size(), 1);
        QCOMPARE_SHOWN(sys_->messenger, Warning, message, Note);
    }
    // No refusal wrote anything to the link section or either match section.
    QVERIFY(DialogSystem::keys(QStringLiteral("销售订单AssoTable")).isEmpty());
    QVERIFY(DialogSystem::keys(QStringLiteral("销售明细HomologyField")).isEmpty());
    QVERIFY(DialogSystem::keys(QStringLiteral("销售订单HomologyField")).isEmpty());
}

void TestRelationDialogs::masterDetailLinkMatchAndOrder()
{
    MasterDetailDialog d(*sys_->db);
    CHOOSE(d.masterSystemChoice(), Sales);
    CHOOSE(d.masterTableChoice(), Orders);
    CHOOSE(d.detailSystemChoice(), Sales);
    CHOOSE(d.detailTableChoice(), Items);
    CHOOSE(d.masterLinkChoice(), QStringLiteral("单号"));
    CHOOSE(d.detailLinkChoice(), QStringLiteral("单号"));
    d.addLinkButton()->click();
    QVERIFY(sys_->messenger.shown.isEmpty());
    // A link is stored in the master's AssoTable section, keyed by the detail table, with master
    // field>detail field as value.
    QCOMPARE(DialogSystem::value(QStringLiteral("销售订单AssoTable"), Items), QStringLiteral("单号>单号"));
    QCOMPARE(lines(d.linkList()), QStringList({"单号>单号"}));
    // The detail order list shows each detail table that has a link.
    QCOMPARE(lines(d.detailOrderList()), QStringList({Items}));

    CHOOSE(d.masterMatchChoice(), QStringLiteral("客户"));
    CHOOSE(d.detailMatchChoice(), QStringLiteral("商品"));
    d.addMatchButton()->click();
    // A match is stored in the detail's HomologyField section, keyed by the detail field with the
    // master field as value, and shown as detail=master.
    QCOMPARE(DialogSystem::value(QStringLiteral("销售明细HomologyField"), QStringLiteral("商品")), QStringLiteral("客户"));
    QCOMPARE(lines(d.copiedList()), QStringList({"商品=客户"}));

    // A second detail becomes the last; moving it up changes the stored order.
    CHOOSE(d.detailTableChoice(), Stock);
    // A new detail table shows only its own links, none yet.
    QVERIFY(lines(d.linkList()).isEmpty());
    CHOOSE(d.masterLinkChoice(), QStringLiteral("客户"));
    CHOOSE(d.detailLinkChoice(), QStringLiteral("商品"));
    d.addLinkButton()->click();
    QCOMPARE(lines(d.detailOrderList()), QStringList({Items, Stock}));
    // Up with no selected line leaves the stored key order as it was.
    d.upButton()->click(); // nothing selected: nothing moves
    QCOMPARE(DialogSystem::keys(QStringLiteral("销售订单AssoTable")), QStringList({Items, Stock}));
    SELECT(d.detailOrderList(), Stock);
    // Moving Stock up swaps the keys in the section and the list, and the selection follows to row
    // 0.
    d.upButton()->click();
    QCOMPARE(DialogSystem::keys(QStringLiteral("销售订单AssoTable")), QStringList({Stock, Items}));
    QCOMPARE(lines(d.detailOrderList()), QStringList({Stock, Items}));
    QCOMPARE(d.detailOrderList()->currentRow(), 0);

    // Deletes take the selected line; with none selected nothing happens.
    CHOOSE(d.detailTableChoice(), Items);
    QCOMPARE(lines(d.copiedList()), QStringList({"商品=客户"}));
    d.deleteMatchButton()->click();
    QCOMPARE(lines(d.copiedList()), QStringList({"商品=客户"}));
    SELECT(d.copiedList(), QStringLiteral("商品=客户"));
    d.deleteMatchButton()->click();
    QVERIFY(lines(d.copiedList()).isEmpty());
    QVERIFY(DialogSystem::keys(QStringLiteral("销售明细HomologyField")).isEmpty());

    SELECT(d.linkList(), QStringLiteral("单号>单号"));
    // Deleting Items' only link also drops Items from the detail order list.
    d.deleteLinkButton()->click();
    QVERIFY(lines(d.linkList()).isEmpty());
    QCOMPARE(lines(d.detailOrderList()), QStringList({Stock}));
    QVERIFY(sys_->messenger.shown.isEmpty());
}

void TestRelationDialogs::citation()
{
    CitationDialog d(*sys_->db);
    QCOMPARE(d.windowTitle(), QStringLiteral("数据库表间引用关联设置"));
    CHOOSE(d.subjectSystemChoice(), Sales);
    CHOOSE(d.subjectTableChoice(), Items);
    // The cited field and subject match boxes list the same fields of the subject table.
    QCOMPARE(items(d.citedFieldChoice()), items(d.subjectMatchChoice()));
    QVERIFY(items(d.objectMatchChoice()).isEmpty());

    CHOOSE(d.citedFieldChoice(), QStringLiteral("商品"));
    d.addCitationButton()->click();
    // A cited field with no object table is refused before the field is checked.
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有选择数据库表！  "), Note);

    CHOOSE(d.objectSystemChoice(), Store);
    CHOOSE(d.objectTableChoice(), Stock);
    QCOMPARE(items(d.objectMatchChoice()), QStringList({"商品", "库存数量", "更新时间"}));
    // Clearing the cited field with index -1 brings the next refusal.
    d.citedFieldChoice()->setCurrentIndex(-1);
    d.addCitationButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有选择引用字段！  "), Note);
    CHOOSE(d.citedFieldChoice(), QStringLiteral("商品"));
    d.addCitationButton()->click();
    // A citation is stored in the subject's OrientationField section, keyed by the cited field,
    // with the object table as value.
    QCOMPARE(DialogSystem::value(QStringLiteral("销售明细OrientationField"), QStringLiteral("商品")), Stock);
    QCOMPARE(lines(d.citedList()), QStringList({"商品"}));

    d.addMatchButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有选择匹配字段！  "), Note);
    CHOOSE(d.subjectMatchChoice(), QStringLiteral("商品"));
    CHOOSE(d.objectMatchChoice(), QStringLiteral("商品"));
    d.addMatchButton()->click();
    // Match pairs go to a section named from the subject and the object table, keyed by the
    // subject field.
    QCOMPARE(DialogSystem::value(QStringLiteral("销售明细库存CitationField"), QStringLiteral("商品")), QStringLiteral("商品"));
    QCOMPARE(lines(d.matchList()), QStringList({"商品=商品"}));

    SELECT(d.matchList(), QStringLiteral("商品=商品"));
    d.deleteMatchButton()->click();
    QVERIFY(lines(d.matchList()).isEmpty());
    SELECT(d.citedList(), QStringLiteral("商品"));
    // Deleting the cited field empties the list and its OrientationField section.
    d.deleteCitationButton()->click();
    QVERIFY(lines(d.citedList()).isEmpty());
    QVERIFY(DialogSystem::keys(QStringLiteral("销售明细OrientationField")).isEmpty());
}

void TestRelationDialogs::summation()
{
    SummationDialog d(*sys_->db);
    CHOOSE(d.totalSystemChoice(), Sales);
    CHOOSE(d.totalTableChoice(), Orders);
    CHOOSE(d.accumulatedSystemChoice(), Sales);
    CHOOSE(d.accumulatedTableChoice(), Orders);
    // Only numeric columns can be summed.
    QCOMPARE(items(d.totalFieldChoice()), QStringList({"合计"}));
    CHOOSE(d.totalFieldChoice(), QStringLiteral("合计"));
    CHOOSE(d.accumulatedFieldChoice(), QStringLiteral("合计"));
    d.addButton()->click();
    // The same table on both sides is refused even with fields chosen.
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("总和数据库表或累加数据库表不能是同一数据库表！  "), Note);

    CHOOSE(d.accumulatedTableChoice(), Items);
    QCOMPARE(items(d.accumulatedFieldChoice()), QStringList({"数量", "单价", "金额", "税额"}));
    d.addButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有选择关联字段！  "), Note);
    CHOOSE(d.accumulatedFieldChoice(), QStringLiteral("金额"));
    // Records the message count, so the successful add is shown to add no message.
    const int shown = sys_->messenger.shown.size();
    d.addButton()->click();
    QCOMPARE(sys_->messenger.shown.size(), shown);
    // The pair is stored under a section named from the accumulated and total tables, keyed by the
    // accumulated field with the total field as value, and listed as total=accumulated.
    QCOMPARE(DialogSystem::value(QStringLiteral("销售明细订单SummationField"), QStringLiteral("金额")), QStringLiteral("合计"));
    QCOMPARE(lines(d.pairList()), QStringList({"合计=金额"}));

    SELECT(d.pairList(), QStringLiteral("合计=金额"));
    d.deleteButton()->click();
    QVERIFY(lines(d.pairList()).isEmpty());
    QVERIFY(DialogSystem::keys(QStringLiteral("销售明细订单SummationField")).isEmpty());
}

void TestRelationDialogs::addAllayVariants()
{
    AddAllayDialog d(*sys_->db);
    // The add variant is checked when the dialog opens.
    QVERIFY(d.addOption()->isChecked());
    CHOOSE(d.subjectSystemChoice(), Sales);
    CHOOSE(d.subjectTableChoice(), Orders);
    CHOOSE(d.objectSystemChoice(), Store);
    CHOOSE(d.objectTableChoice(), Stock);
    // Related fields: numbers, dates and times; keys and matches: all but memo.
    QCOMPARE(items(d.subjectRelatedChoice()), QStringList({"合计", "日期"}));
    QCOMPARE(items(d.objectRelatedChoice()), QStringList({"库存数量", "更新时间"}));
    QCOMPARE(items(d.subjectKeyChoice()), QStringList({"单号", "客户", "合计", "日期"}));

    // Sets a key pair with the related pair, then a match pair, so both sections of the current
    // variant get an entry.
    auto define = [&](const QString& subjectField) {
        CHOOSE(d.subjectKeyChoice(), QStringLiteral("客户"));
        CHOOSE(d.objectKeyChoice(), QStringLiteral("商品"));
        CHOOSE(d.subjectRelatedChoice(), subjectField);
        CHOOSE(d.objectRelatedChoice(), QStringLiteral("库存数量"));
        d.addRelatedButton()->click();
        CHOOSE(d.subjectMatchChoice(), QStringLiteral("客户"));
        CHOOSE(d.objectMatchChoice(), QStringLiteral("商品"));
        d.addMatchButton()->click();
    };
    define(QStringLiteral("合计"));
    // The related field's value is the object table and field joined by a dot; the key pair is
    // keyed by the object table as subject>object; the match is keyed by the subject field.
    QCOMPARE(DialogSystem::value(QStringLiteral("销售订单AddField"), QStringLiteral("合计")), QStringLiteral("库存.库存数量"));
    QCOMPARE(DialogSystem::value(QStringLiteral("销售订单AddKeyField"), Stock), QStringLiteral("客户>商品"));
    QCOMPARE(DialogSystem::value(QStringLiteral("销售订单库存AddSameField"), QStringLiteral("客户")), QStringLiteral("商品"));
    QCOMPARE(lines(d.relatedList()), QStringList({"合计=库存数量"}));
    QCOMPARE(lines(d.matchList()), QStringList({"客户=商品"}));

    // The other variant has its own sections.
    d.allayOption()->setChecked(true);
    QVERIFY(lines(d.relatedList()).isEmpty());
    QVERIFY(lines(d.matchList()).isEmpty());
    define(QStringLiteral("日期"));
    QCOMPARE(DialogSystem::value(QStringLiteral("销售订单AllayField"), QStringLiteral("日期")), QStringLiteral("库存.库存数量"));
    QCOMPARE(DialogSystem::value(QStringLiteral("销售订单AllayKeyField"), Stock), QStringLiteral("客户>商品"));
    QCOMPARE(lines(d.relatedList()), QStringList({"日期=库存数量"}));

    // Deleting in the allay variant leaves the add sections alone.
    SELECT(d.relatedList(), QStringLiteral("日期=库存数量"));
    d.deleteRelatedButton()->click();
    SELECT(d.matchList(), QStringLiteral("客户=商品"));
    d.deleteMatchButton()->click();
    // Deleting the allay related and match lines clears all three allay sections.
    QVERIFY(DialogSystem::keys(QStringLiteral("销售订单AllayField")).isEmpty());
    QVERIFY(DialogSystem::keys(QStringLiteral("销售订单AllayKeyField")).isEmpty());
    QVERIFY(DialogSystem::keys(QStringLiteral("销售订单库存AllaySameField")).isEmpty());
    d.addOption()->setChecked(true);
    // Switching back shows the add lines still in place.
    QCOMPARE(lines(d.relatedList()), QStringList({"合计=库存数量"}));
    QCOMPARE(lines(d.matchList()), QStringList({"客户=商品"}));
    QVERIFY(sys_->messenger.shown.isEmpty());
}

void TestRelationDialogs::addAllayRefusals()
{
    AddAllayDialog d(*sys_->db);
    // With nothing chosen the subject table is reported first, then the object table once the
    // subject is set.
    d.addRelatedButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有选择主体数据库表！  "), Note);
    CHOOSE(d.subjectSystemChoice(), Sales);
    CHOOSE(d.subjectTableChoice(), Orders);
    d.addRelatedButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有选择客体数据库表！  "), Note);
    CHOOSE(d.objectSystemChoice(), Sales);
    CHOOSE(d.objectTableChoice(), Stock);
    CHOOSE(d.subjectKeyChoice(), QStringLiteral("客户"));
    CHOOSE(d.objectKeyChoice(), QStringLiteral("商品"));
    CHOOSE(d.subjectRelatedChoice(), QStringLiteral("合计"));
    d.addRelatedButton()->click();
    // Keys and a subject related field are not enough: the object related field is missing too.
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有选择关联字段！  "), Note);
    // Choosing Orders on both sides is refused when adding a match.
    CHOOSE(d.objectTableChoice(), Orders);
    d.addMatchButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("主体表或客体表不能是同一数据库表！  "), Note);
    // None of the refused clicks wrote any add section.
    QVERIFY(DialogSystem::keys(QStringLiteral("销售订单AddField")).isEmpty());
    QVERIFY(DialogSystem::keys(QStringLiteral("销售订单AddKeyField")).isEmpty());
}

void TestRelationDialogs::queryAssociation()
{
    QueryAssociationDialog d(*sys_->db);
    // Even deleting needs a condition table first.
    d.deleteButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("条件数据库表不能为空！  "), Note);
    CHOOSE(d.conditionSystemChoice(), Sales);
    CHOOSE(d.conditionTableChoice(), Orders);
    CHOOSE(d.querySystemChoice(), Sales);
    CHOOSE(d.queryTableChoice(), Orders);
    CHOOSE(d.conditionFieldChoice(), QStringLiteral("单号"));
    d.addButton()->click();
    // The condition and query tables must differ before anything is added.
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("条件数据库表与查询数据库表不能是同一数据库表！  "), Note);

    CHOOSE(d.queryTableChoice(), Items);
    d.addButton()->click();
    // An association is stored in the condition table's QueryAsso section, keyed by the query
    // table, with the condition field as value.
    QCOMPARE(DialogSystem::value(QStringLiteral("订单QueryAsso"), Items), QStringLiteral("单号"));
    QCOMPARE(lines(d.associationList()), QStringList({"明细=单号"}));

    // The list belongs to the condition table: another one shows its own.
    CHOOSE(d.conditionTableChoice(), Items);
    QVERIFY(lines(d.associationList()).isEmpty());
    CHOOSE(d.conditionTableChoice(), Orders);
    SELECT(d.associationList(), QStringLiteral("明细=单号"));
    d.deleteButton()->click();
    QVERIFY(lines(d.associationList()).isEmpty());
    // Deleting the selected line also removes its key from the section.
    QVERIFY(DialogSystem::keys(QStringLiteral("订单QueryAsso")).isEmpty());
}

QTEST_MAIN(TestRelationDialogs)
#include "tst_definitiondialogs.moc"
