// "复制旧表结构建新表": the copy dialog and the platform command around it.

#include "tst_dlg_fixture.h"

#include "core/grid/TableWindowModel.h"
#include "devplatform/TDeveForm.h"
#include "devplatform/dialogs/AddTableToSystemDialog.h"
#include "devplatform/dialogs/CopyTableDialog.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace kesto;
using namespace kesto::test;

namespace {

const QString Taken = QStringLiteral("此数据库表名已存在！  ");
const QString TakenCaption = QStringLiteral("警告!   ");

// What the rest of the system sees of a dictionary row.
QStringList described(const QList<FieldEntry>& rows)
{
    QStringList out;
    for (const FieldEntry& e : rows)
        out << QStringList{e.FName, e.DType, QString::number(e.FSize), e.CType, e.FAlias, e.FStyle, e.FSelect}.join('|');
    return out;
}

QStringList columnNames(Database& db, const QString& table)
{
    QStringList out;
    for (const ColumnInfo& c : db.columns(table))
        out << c.name;
    return out;
}

// Runs `script` on the modal dialog of type D once it is up.
template <typename D>
void whenUp(QObject* owner, std::function<void(D*)> script)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, script] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            script(d);
        }
    });
    timer->start();
}

} // namespace

class TestCopyTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { sys_ = std::make_unique<DialogSystem>(); }
    void cleanup() { sys_.reset(); }

    void choices();
    void copiesTheStructureWithoutRows();
    void tableWithoutDictionary();
    void dictionaryTheTableCannotBeMadeFrom();
    void refusals_data();
    void refusals();
    void platformCommand();
    void platformCommandCancelled();

private:
    std::unique_ptr<DialogSystem> sys_;
};

void TestCopyTable::choices()
{
    CopyTableDialog d(*sys_->db);
    QCOMPARE(d.windowTitle(), QStringLiteral("复制创建数据库表"));
    QCOMPARE(d.cancelButton()->text(), QStringLiteral("取消"));
    QCOMPARE(items(d.systemChoice()), (QStringList{Sales, Store}));
    QVERIFY(items(d.tableChoice()).isEmpty());
    CHOOSE(d.systemChoice(), Sales);
    // The SQL data table of the system has no structure to copy.
    QCOMPARE(items(d.tableChoice()), (QStringList{Orders, Items, Stock}));
    CHOOSE(d.systemChoice(), Store);
    QCOMPARE(items(d.tableChoice()), QStringList{Stock});
}

void TestCopyTable::copiesTheStructureWithoutRows()
{
    Database& db = *sys_->db;
    db.exec(QStringLiteral("INSERT INTO 明细(单号, 商品) VALUES ('A1', '螺丝')"));
    FieldDictionary dict(db);
    QList<FieldEntry> rows = dict.entries(Items);
    rows[1].FStyle = FStyles::singleDropDown();
    rows[1].setChoices({QStringLiteral("螺丝"), QStringLiteral("螺母")});
    dict.writeEntries(Items, rows);

    CopyTableDialog d(db);
    CHOOSE(d.systemChoice(), Sales);
    CHOOSE(d.tableChoice(), Items);
    d.nameBox()->setText(QStringLiteral("退货明细"));
    d.okButton()->click();

    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.createdTable(), QStringLiteral("退货明细"));
    QVERIFY(sys_->messenger.shown.isEmpty());
    QCOMPARE(columnNames(db, QStringLiteral("退货明细")), columnNames(db, Items));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 退货明细")).toInt(), 0);
    // Aliases, calculation types and drop-down choices come along.
    QCOMPARE(described(dict.entries(QStringLiteral("退货明细"))), described(rows));
    // The copy is not put into any system by the dialog itself.
    QVERIFY(!sys_->keys(Sales + QStringLiteral("Table")).contains(QStringLiteral("退货明细")));
}

void TestCopyTable::tableWithoutDictionary()
{
    Database& db = *sys_->db;
    db.exec(QStringLiteral("DROP TABLE 库存b"));

    CopyTableDialog d(db);
    CHOOSE(d.systemChoice(), Store);
    CHOOSE(d.tableChoice(), Stock);
    d.nameBox()->setText(QStringLiteral("库存2"));
    d.okButton()->click();

    QCOMPARE(d.createdTable(), QStringLiteral("库存2"));
    QCOMPARE(columnNames(db, QStringLiteral("库存2")), columnNames(db, Stock));
    QStringList names;
    for (const FieldEntry& e : FieldDictionary(db).entries(QStringLiteral("库存2")))
        names << e.FName;
    QCOMPARE(names, columnNames(db, Stock));
}

void TestCopyTable::dictionaryTheTableCannotBeMadeFrom()
{
    Database& db = *sys_->db;
    FieldDictionary dict(db);
    QList<FieldEntry> rows = dict.entries(Orders);
    rows[2].CType.clear(); // edited by hand into a row the designer would refuse
    dict.writeEntries(Orders, rows);
    const QStringList before = db.tableNames();

    CopyTableDialog d(db);
    CHOOSE(d.systemChoice(), Sales);
    CHOOSE(d.tableChoice(), Orders);
    d.nameBox()->setText(QStringLiteral("新订单"));
    d.okButton()->click();

    QCOMPARE(sys_->messenger.lastText(), QStringLiteral("计算类型不能为空！  "));
    QVERIFY(d.createdTable().isEmpty());
    // Neither the table nor its copied dictionary stays behind.
    QCOMPARE(db.tableNames(), before);
}

void TestCopyTable::refusals_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no table chosen") << QString() << "新表" << QString();
    QTest::newRow("no name") << Orders << "  " << QString();
    QTest::newRow("a table's name") << Orders << Items << Taken;
    QTest::newRow("the source's own name") << Orders << Orders << Taken;
    QTest::newRow("a template's name") << Orders << "模板甲" << Taken;
    QTest::newRow("a name the catalogue cannot hold") << Orders << "新.表"
                                                      << "表名“新.表”含有不能保存的字符“.”！  ";
}

void TestCopyTable::refusals()
{
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Database& db = *sys_->db;
    FieldDictionary(db).createDictionary(QStringLiteral("模板甲"));
    const QStringList before = db.tableNames();
    const QList<FieldEntry> itemsBefore = FieldDictionary(db).entries(Items);

    CopyTableDialog d(db);
    CHOOSE(d.systemChoice(), Sales);
    if (!table.isEmpty())
        CHOOSE(d.tableChoice(), table);
    d.nameBox()->setText(name);
    d.okButton()->click();

    QVERIFY(d.createdTable().isEmpty());
    QCOMPARE(d.result(), int(QDialog::Rejected)); // still open, nothing accepted
    QCOMPARE(db.tableNames(), before);
    QCOMPARE(FieldDictionary(db).entries(Items), itemsBefore);
    if (message.isEmpty()) {
        QVERIFY(sys_->messenger.shown.isEmpty());
    } else {
        QCOMPARE(sys_->messenger.shown.size(), 1);
        QCOMPARE(sys_->messenger.lastText(), message);
        if (message == Taken)
            QCOMPARE(sys_->messenger.lastCaption(), TakenCaption);
    }
}

void TestCopyTable::platformCommand()
{
    TDeveForm form;
    QAction* command = form.menuItem(QStringLiteral("创建数据库表"), QStringLiteral("复制旧表结构建新表"));
    QVERIFY(command && command->isEnabled() && command->isVisible());

    bool copied = false;
    bool included = false;
    whenUp<CopyTableDialog>(this, [&](CopyTableDialog* d) {
        CHOOSE(d->systemChoice(), Sales);
        CHOOSE(d->tableChoice(), Orders);
        d->nameBox()->setText(QStringLiteral("旧订单"));
        d->okButton()->click();
        copied = !d->isVisible();
        // The catalogue dialog follows for the new table.
        whenUp<AddTableToSystemDialog>(this, [&](AddTableToSystemDialog* a) {
            a->existingSystemOption()->setChecked(true);
            SELECT(a->systemList(), Store);
            a->okButton()->click();
            included = a->written();
        });
    });
    command->trigger();

    QVERIFY(copied);
    QVERIFY(included);
    QCOMPARE(sys_->value(Store + QStringLiteral("Table"), QStringLiteral("旧订单")), QStringLiteral("旧订单"));
    QCOMPARE(sys_->messenger.lastText(), QStringLiteral("纳入完毕！  "));
    QCOMPARE(form.displayedTable(), QStringLiteral("旧订单"));
    QCOMPARE(form.statusText(), QStringLiteral("旧订单"));
}

void TestCopyTable::platformCommandCancelled()
{
    TDeveForm form;
    form.showSystemTable(Orders);
    whenUp<CopyTableDialog>(this, [](CopyTableDialog* d) { d->cancelButton()->click(); });
    form.menuItem(QStringLiteral("创建数据库表"), QStringLiteral("复制旧表结构建新表"))->trigger();
    // Nothing made, nothing asked, and the displayed table stays.
    QVERIFY(sys_->messenger.shown.isEmpty());
    QCOMPARE(form.displayedTable(), Orders);
}

QTEST_MAIN(TestCopyTable)
#include "tst_copytable.moc"
