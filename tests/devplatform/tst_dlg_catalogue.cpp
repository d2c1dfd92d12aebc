// The catalogue dialogs over a real system.

#include "devplatform/dialogs/AddTableToSystemDialog.h"
#include "devplatform/dialogs/RemoveTablesDialog.h"
#include "devplatform/dialogs/ShareTableDialog.h"
#include "devplatform/dialogs/SystemsDialog.h"
#include "devplatform/dialogs/TableVisibilityDialog.h"
#include "tst_dlg_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kesto;
using namespace kesto::test;

// Each test function gets a fresh DialogSystem, built in init and destroyed in cleanup, so
// whatever one test writes to the system is gone before the next one starts.
class TestCatalogueDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { sys_ = std::make_unique<DialogSystem>(); }
    // Resetting runs the DialogSystem destructor, which uninstalls the recording messenger before
    // the database and temporary folder go.
    void cleanup() { sys_.reset(); }

    void addToSystemRefusals();
    void addToNewAndExistingSystem();
    void shareRefusals_data();
    void shareRefusals();
    void share();
    void moveRemoveAndDeleteTables();
    void deleteAsksFirst();
    void systems();
    void visibility();

private:
    std::unique_ptr<DialogSystem> sys_;
};

// Pressing OK with no new name typed, and then with the existing-system option but no system
// selected, gives a warning each time. Nothing is written and SysName still holds just the two
// systems.
void TestCatalogueDialogs::addToSystemRefusals()
{
    AddTableToSystemDialog d(*sys_->db, QStringLiteral("客户"));
    QVERIFY(d.newSystemOption()->isChecked());
    QCOMPARE(lines(d.systemList()), QStringList({Sales, Store}));
    d.okButton()->click();
    // QCOMPARE_SHOWN looks only at the last message, so each refusal is checked right after its
    // click.
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("新建的信息系统名称"), QStringLiteral("输入信息系统名称  "));
    d.existingSystemOption()->setChecked(true);
    d.okButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("新建信息系统名称"), QStringLiteral("输入信息系统名称  "));
    QVERIFY(!d.written());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(DialogSystem::keys(QStringLiteral("SysName")), QStringList({Sales, Store}));
}

// The braces destroy each dialog before the ini is read, so the checks look only at what was
// written.
void TestCatalogueDialogs::addToNewAndExistingSystem()
{
    {
        AddTableToSystemDialog d(*sys_->db, QStringLiteral("客户"));
        d.newSystemBox()->setText(QStringLiteral("财务"));
        d.okButton()->click();
        QVERIFY(d.written());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    // A new system is written under SysName with the table as its value, and its table list goes
    // in a section named after the system plus "Table". For 财务 that is 财务Table, holding 客户=客户.
    QCOMPARE(DialogSystem::value(QStringLiteral("SysName"), QStringLiteral("财务")), QStringLiteral("客户"));
    QCOMPARE(DialogSystem::value(QStringLiteral("财务Table"), QStringLiteral("客户")), QStringLiteral("客户"));
    {
        AddTableToSystemDialog d(*sys_->db, QStringLiteral("客户"));
        d.existingSystemOption()->setChecked(true);
        SELECT(d.systemList(), Store);
        d.okButton()->click();
        QVERIFY(d.written());
    }
    // Adding the table to the existing 仓库 appends it after Stock, in the order the keys were
    // written.
    QCOMPARE(DialogSystem::keys(QStringLiteral("仓库Table")), QStringList({Stock, "客户"}));
    QCOMPARE(DialogSystem::value(QStringLiteral("SysName"), Store), Stock); // an existing system keeps its value
    QVERIFY(sys_->messenger.shown.isEmpty());
}

// Each row leaves out or breaks one precondition. An empty source or table column means the test
// doesn't choose it.
void TestCatalogueDialogs::shareRefusals_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("no source") << QString() << QString() << Store << QStringLiteral("原信息系统不能为空！  ");
    QTest::newRow("no table") << Sales << QString() << Store << QStringLiteral("共享数据库表不能为空！  ");
    QTest::newRow("same system") << Sales << Orders << Sales
                                 << QStringLiteral("原信息系统不能与现信息系统是同一信息系统！  ");
}

void TestCatalogueDialogs::shareRefusals()
{
    QFETCH(QString, source);
    QFETCH(QString, table);
    QFETCH(QString, target);
    QFETCH(QString, message);
    ShareTableDialog d(*sys_->db);
    QCOMPARE(d.cancelButton()->text(), QStringLiteral("取消"));
    // Left empty, the combo keeps whatever the dialog opened with.
    if (!source.isEmpty())
        CHOOSE(d.sourceSystemChoice(), source);
    if (!table.isEmpty())
        SELECT(d.tableList(), table);
    CHOOSE(d.targetSystemChoice(), target);
    d.okButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, message, QStringLiteral("注意  "));
    QCOMPARE(d.result(), int(QDialog::Rejected));
    // The target's table list still holds only Stock, so a refusal writes nothing.
    QCOMPARE(DialogSystem::keys(QStringLiteral("仓库Table")), QStringList({Stock}));
}

void TestCatalogueDialogs::share()
{
    ShareTableDialog d(*sys_->db);
    CHOOSE(d.sourceSystemChoice(), Sales);
    // The source list shows the system's keys, so the SQL data table is offered next to the real
    // tables.
    QCOMPARE(lines(d.tableList()), QStringList({Orders, Items, Stock, SqlTable}));
    SELECT(d.tableList(), Orders);
    CHOOSE(d.targetSystemChoice(), Store);
    d.okButton()->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Sharing adds the table to the target's section with itself as value, as adding to a system
    // does.
    QCOMPARE(DialogSystem::value(QStringLiteral("仓库Table"), Orders), Orders);
}

void TestCatalogueDialogs::moveRemoveAndDeleteTables()
{
    // The stock table is also in the other system; a detail link points at the items.
    sys_->catalogue().shareTable(Items, Sales, Store);
    // Two detail links are written directly, one to Stock and one to Items, so removing and
    // deleting can each be seen to clear their own link.
    DialogSystem::ini().writeString(QStringLiteral("销售订单AssoTable"), Stock, QStringLiteral("单号>商品"));
    DialogSystem::ini().writeString(QStringLiteral("销售订单AssoTable"), Items, QStringLiteral("单号>单号"));

    RemoveTablesDialog d(*sys_->db);
    // The table list stays empty until a system is chosen.
    QVERIFY(lines(d.tableList()).isEmpty());
    CHOOSE(d.systemChoice(), Sales);
    QCOMPARE(lines(d.tableList()), QStringList({Orders, Items, Stock, SqlTable}));

    // Nothing selected: nothing happens.
    for (QPushButton* b : {d.deleteButton(), d.removeButton(), d.upButton(), d.downButton()})
        b->click();
    // With no selection, none of the four buttons changes the key order or shows a message.
    QCOMPARE(DialogSystem::keys(QStringLiteral("销售Table")), QStringList({Orders, Items, Stock, SqlTable}));
    QVERIFY(sys_->messenger.shown.isEmpty());

    SELECT(d.tableList(), Stock);
    // Up swaps the selected table with the one above it, in both the list and the 销售Table key
    // order, and keeps it selected. Stock goes from index 2 to 1, then to 0, and a third click
    // changes nothing.
    d.upButton()->click();
    QCOMPARE(DialogSystem::keys(QStringLiteral("销售Table")), QStringList({Orders, Stock, Items, SqlTable}));
    QCOMPARE(d.tableList()->currentItem()->text(), Stock);
    d.upButton()->click();
    d.upButton()->click(); // already first
    QCOMPARE(lines(d.tableList()), QStringList({Stock, Orders, Items, SqlTable}));

    // Taking a table out leaves it in the other system and out of the master's details.
    SELECT(d.tableList(), Stock);
    d.removeButton()->click();
    QCOMPARE(lines(d.tableList()), QStringList({Orders, Items, SqlTable}));
    // 仓库Table keeps Stock and the Items share made at the start.
    QCOMPARE(DialogSystem::keys(QStringLiteral("仓库Table")), QStringList({Stock, Items}));
    QCOMPARE(DialogSystem::keys(QStringLiteral("销售订单AssoTable")), QStringList({Items}));
    // Removing only takes the table out of the system; the data table itself stays.
    QVERIFY(sys_->db->tableExists(Stock));

    // Deleting drops the table and its dictionary; the other system keeps the name.
    SELECT(d.tableList(), Items);
    // No answer is queued here, and the confirmation lets the deletion go ahead.
    d.deleteButton()->click();
    QCOMPARE(lines(d.tableList()), QStringList({Orders, SqlTable}));
    QVERIFY(!sys_->db->tableExists(Items));
    // The name with 'b' appended is the dictionary table the comment above refers to.
    QVERIFY(!sys_->db->tableExists(Items + QLatin1Char('b')));
    QVERIFY(DialogSystem::keys(QStringLiteral("销售订单AssoTable")).isEmpty());
    // The other system's list still names Items although the table is gone.
    QCOMPARE(DialogSystem::keys(QStringLiteral("仓库Table")), QStringList({Stock, Items}));
}

void TestCatalogueDialogs::deleteAsksFirst()
{
    RemoveTablesDialog d(*sys_->db);
    CHOOSE(d.systemChoice(), Sales);
    SELECT(d.tableList(), Orders);
    // Queueing Cancel answers the confirmation question, so the table must survive and stay first
    // in the list.
    sys_->messenger.answers = {Messenger::Answer::Cancel};
    d.deleteButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Question, QStringLiteral("确实要删除吗?  "), QStringLiteral("警告  "));
    QVERIFY(sys_->db->tableExists(Orders));
    QCOMPARE(lines(d.tableList()).first(), Orders);
}

void TestCatalogueDialogs::systems()
{
    SystemsDialog d(*sys_->db);
    QCOMPARE(lines(d.systemList()), QStringList({Sales, Store}));
    // A delete with nothing selected must not remove anything; the list checks below still see
    // both systems.
    d.deleteButton()->click(); // nothing selected
    SELECT(d.systemList(), Store);
    // Moving a system reorders only the SysName keys; each key keeps its value.
    d.upButton()->click();
    QCOMPARE(DialogSystem::keys(QStringLiteral("SysName")), QStringList({Store, Sales}));
    QCOMPARE(DialogSystem::value(QStringLiteral("SysName"), Store), Stock); // values kept
    QCOMPARE(lines(d.systemList()), QStringList({Store, Sales}));
    d.downButton()->click();
    QCOMPARE(lines(d.systemList()), QStringList({Sales, Store}));

    SELECT(d.systemList(), Store);
    // Deleting a system removes its SysName key and its list line but leaves its own table section
    // in place.
    d.deleteButton()->click();
    QCOMPARE(lines(d.systemList()), QStringList({Sales}));
    QCOMPARE(DialogSystem::keys(QStringLiteral("SysName")), QStringList({Sales}));
    QCOMPARE(DialogSystem::keys(QStringLiteral("仓库Table")), QStringList({Stock})); // its list stays
}

void TestCatalogueDialogs::visibility()
{
    {
        TableVisibilityDialog d(*sys_->db);
        CHOOSE(d.systemChoice(), Sales);
        QCOMPARE(lines(d.tableList()), QStringList({Orders, Items, Stock, SqlTable}));
        // Every table starts checked because no TableVisite entry exists yet.
        for (int i = 0; i < d.tableList()->count(); ++i)
            QCOMPARE(d.tableList()->item(i)->checkState(), Qt::Checked);
        // Row 1 is Items, following the order checked above.
        d.tableList()->item(1)->setCheckState(Qt::Unchecked);
        d.okButton()->click();
        QCOMPARE_SHOWN(sys_->messenger, Info, QStringLiteral("设置完毕！  "), QStringLiteral("警告  "));
    }
    // TableVisite is keyed by table name alone, with no system, and unchecked tables get "0" while
    // checked ones get "1".
    QCOMPARE(DialogSystem::value(QStringLiteral("TableVisite"), Items), QStringLiteral("0"));
    QCOMPARE(DialogSystem::value(QStringLiteral("TableVisite"), Orders), QStringLiteral("1"));

    // Shown as stored: pressing "确定" again keeps the table hidden, in every system.
    TableVisibilityDialog d(*sys_->db);
    CHOOSE(d.systemChoice(), Sales);
    // The reopened dialog reads the stored "0" back as unchecked, so a second OK doesn't reset the
    // table to visible.
    QCOMPARE(d.tableList()->item(1)->checkState(), Qt::Unchecked);
    d.okButton()->click();
    QCOMPARE(DialogSystem::value(QStringLiteral("TableVisite"), Items), QStringLiteral("0"));
}

QTEST_MAIN(TestCatalogueDialogs)
#include "tst_dlg_catalogue.moc"
