// "复制旧表结构建新表": the platform opens the runtime's "复制创建数据库表" dialog; its
// cases here run it over the platform's system, then through the platform command.

#include "tst_dlg_fixture.h"

#include "controls/TNewTableForm.h"
#include "devplatform/PlatformFont.h"
#include "devplatform/TDeveForm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace kesto;
using namespace kesto::test;

namespace {

// Compared as whole strings, so the trailing spaces must match what the messenger recorded.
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

// Column names in the order the database reports them.
QStringList columnNames(Database& db, const QString& table)
{
    QStringList out;
    for (const ColumnInfo& c : db.columns(table))
        out << c.name;
    return out;
}

// Texts of the checked items, in list order.
QStringList ticked(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// Catalogue keys of the system's Table section, i.e. the tables listed under that system.
QStringList tablesOf(const QString& system)
{
    return DialogSystem::keys(system + QStringLiteral("Table"));
}

// Runs `script` on the modal dialog of type D once it is up. The timer belongs to
// `owner`, so a dialog that never comes leaves nothing running after the test.
template <typename D>
void whenUp(QObject* owner, std::function<void(D*)> script)
{
    // Polls every 10 ms because the command under test blocks in the modal dialog's own event
    // loop, where only timer callbacks can reach the dialog.
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, script] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // Stopping and scheduling deletion before the script runs means the script runs once,
            // even if it opens another modal loop.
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
    // A new DialogSystem per test function gives each one a fresh database and an empty messenger
    // record.
    void init() { sys_ = std::make_unique<DialogSystem>(); }
    void cleanup() { sys_.reset(); }

    void choices();
    void copies_data();
    void copies();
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
    // Opened straight on the system's database, without the platform form.
    TNewTableForm d(*sys_->db);
    QCOMPARE(d.windowTitle(), QStringLiteral("复制创建数据库表"));
    QCOMPARE(d.okButton()->text(), QStringLiteral("确定"));
    QCOMPARE(d.cancelButton()->text(), QStringLiteral("取消"));
    QCOMPARE(items(d.sourceSystem()), (QStringList{Sales, Store}));
    QCOMPARE(items(d.targetSystem()), (QStringList{Sales, Store}));
    QVERIFY(items(d.sourceTable()).isEmpty());
    // The copy-rows check starts off, matching the first choice.
    QVERIFY(!d.copyRows()->isChecked()); // "不复制" first
    CHOOSE(d.sourceSystem(), Sales);
    // The SQL data table of the system has no columns of its own to copy.
    QCOMPARE(items(d.sourceTable()), (QStringList{Orders, Items, Stock}));
    CHOOSE(d.sourceTable(), Orders);
    // Choosing a table ticks every one of its columns.
    QCOMPARE(ticked(d.fieldList()), columnNames(*sys_->db, Orders));
    // Another system: its tables, and no columns until one is chosen.
    CHOOSE(d.sourceSystem(), Store);
    // Picking another system replaces the table list and clears the column list until a table is
    // chosen.
    QCOMPARE(items(d.sourceTable()), QStringList{Stock});
    QCOMPARE(d.fieldList()->count(), 0);
}

void TestCopyTable::copies_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::newRow("不复制") << false;
    QTest::newRow("复制") << true;
}

// The structure with its whole dictionary, the rows when asked, listed under the
// system chosen for it and nowhere else.
void TestCopyTable::copies()
{
    QFETCH(bool, withRows);
    Database& db = *sys_->db;
    // One row in the source, so the copied table holds 1 row or 0 depending on withRows.
    db.exec(QStringLiteral("INSERT INTO 明细(单号, 商品) VALUES ('A1', '螺丝')"));
    FieldDictionary dict(db);
    QList<FieldEntry> rows = dict.entries(Items);
    // Gives the second column a drop-down style and choices, so the copy must carry more than
    // derived defaults.
    rows[1].FStyle = FStyles::singleDropDown();
    rows[1].setChoices({QStringLiteral("螺丝"), QStringLiteral("螺母")});
    dict.writeEntries(Items, rows);

    TNewTableForm d(db);
    CHOOSE(d.sourceSystem(), Sales);
    CHOOSE(d.sourceTable(), Items);
    CHOOSE(d.targetSystem(), Store);
    d.nameBox()->setText(QStringLiteral("退货明细"));
    d.copyRows()->setChecked(withRows);
    d.okButton()->click();

    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.created(), QStringLiteral("退货明细"));
    QVERIFY(sys_->messenger.shown.isEmpty());
    QCOMPARE(columnNames(db, QStringLiteral("退货明细")), columnNames(db, Items));
    // 1 row when rows were copied, 0 otherwise.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM 退货明细")).toInt(), withRows ? 1 : 0);
    // Aliases, calculation types and drop-down choices come along.
    QCOMPARE(described(dict.entries(QStringLiteral("退货明细"))), described(rows));
    // Listed under the target system chosen in the dialog and not under the source system.
    QVERIFY(tablesOf(Store).contains(QStringLiteral("退货明细")));
    QVERIFY(!tablesOf(Sales).contains(QStringLiteral("退货明细")));
}

void TestCopyTable::tableWithoutDictionary()
{
    Database& db = *sys_->db;
    // Dropping the b table leaves Stock without a dictionary, so the copy has to build one from
    // the columns.
    db.exec(QStringLiteral("DROP TABLE 库存b"));

    TNewTableForm d(db);
    CHOOSE(d.sourceSystem(), Store);
    CHOOSE(d.sourceTable(), Stock);
    CHOOSE(d.targetSystem(), Store);
    d.nameBox()->setText(QStringLiteral("库存2"));
    d.okButton()->click();

    QVERIFY2(sys_->messenger.shown.isEmpty(), qPrintable(sys_->messenger.lastText()));
    QCOMPARE(d.created(), QStringLiteral("库存2"));
    QCOMPARE(columnNames(db, QStringLiteral("库存2")), columnNames(db, Stock));
    QStringList names;
    for (const FieldEntry& e : FieldDictionary(db).entries(QStringLiteral("库存2")))
        names << e.FName;
    // The dictionary built for the copy has one entry per column, in column order.
    QCOMPARE(names, columnNames(db, Stock));
}

void TestCopyTable::dictionaryTheTableCannotBeMadeFrom()
{
    Database& db = *sys_->db;
    FieldDictionary dict(db);
    QList<FieldEntry> rows = dict.entries(Orders);
    // A row with an empty calculation type makes creation fail after the copy has begun.
    rows[2].CType.clear(); // edited by hand into a row the designer would refuse
    dict.writeEntries(Orders, rows);
    const QStringList before = db.tableNames();

    TNewTableForm d(db);
    CHOOSE(d.sourceSystem(), Sales);
    CHOOSE(d.sourceTable(), Orders);
    CHOOSE(d.targetSystem(), Sales);
    d.nameBox()->setText(QStringLiteral("新订单"));
    d.okButton()->click();

    QCOMPARE(sys_->messenger.lastText(), QStringLiteral("计算类型不能为空！  "));
    QVERIFY(d.created().isEmpty());
    // Neither the table nor its copied dictionary stays behind, and nothing is listed.
    QCOMPARE(db.tableNames(), before);
    QVERIFY(!tablesOf(Sales).contains(QStringLiteral("新订单")));
}

void TestCopyTable::refusals_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("untick");
    QTest::addColumn<QString>("message");
    // An empty message means the refusal is silent; "PARTS" hits the Parts table set up below, so
    // name checks ignore case, and a dictionary without a table also takes its name.
    QTest::newRow("no table chosen") << QString() << Store << "新表" << false << QString();
    QTest::newRow("no name") << Orders << Store << "  " << false << QString();
    QTest::newRow("no column ticked") << Orders << Store << "新表" << true << QString();
    QTest::newRow("no system for it") << Orders << QString() << "新表" << false << "没有输入信息系统名  ";
    QTest::newRow("a table's name") << Orders << Store << Items << false << Taken;
    QTest::newRow("the source's own name") << Orders << Store << Orders << false << Taken;
    QTest::newRow("a table's name in other letters") << Orders << Store << "PARTS" << false << Taken;
    QTest::newRow("a template's name") << Orders << Store << "模板甲" << false << Taken;
    QTest::newRow("a name the catalogue cannot hold") << Orders << Store << "新.表" << false
                                                      << "表名“新.表”含有不能保存的字符“.”！  ";
}

void TestCopyTable::refusals()
{
    QFETCH(QString, table);
    QFETCH(QString, target);
    QFETCH(QString, name);
    QFETCH(bool, untick);
    QFETCH(QString, message);
    Database& db = *sys_->db;
    // Sets up the template dictionary and the Parts table the name rows need before recording the
    // state that must not change.
    FieldDictionary(db).createDictionary(QStringLiteral("模板甲"));
    db.exec(QStringLiteral("CREATE TABLE Parts (x INTEGER)"));
    const QStringList before = db.tableNames();
    const QList<FieldEntry> itemsBefore = FieldDictionary(db).entries(Items);
    const QStringList listedBefore = tablesOf(Store);

    TNewTableForm d(db);
    CHOOSE(d.sourceSystem(), Sales);
    // An empty table or target leaves that choice unmade, which is what those rows test.
    if (!table.isEmpty())
        CHOOSE(d.sourceTable(), table);
    if (!target.isEmpty())
        CHOOSE(d.targetSystem(), target);
    if (untick)
        for (int i = 0; i < d.fieldList()->count(); ++i)
            d.fieldList()->item(i)->setCheckState(Qt::Unchecked);
    d.nameBox()->setText(name);
    d.okButton()->click();

    QVERIFY(d.created().isEmpty());
    // Rejected shows the dialog was not accepted: OK left it open with nothing made.
    QCOMPARE(d.result(), int(QDialog::Rejected)); // still open, nothing accepted
    QCOMPARE(db.tableNames(), before);
    QCOMPARE(FieldDictionary(db).entries(Items), itemsBefore);
    QCOMPARE(tablesOf(Store), listedBefore);
    if (message.isEmpty()) {
        QVERIFY(sys_->messenger.shown.isEmpty());
    } else {
        QCOMPARE(sys_->messenger.shown.size(), 1);
        QCOMPARE(sys_->messenger.lastText(), message);
        // Only the name-taken refusal is checked for its caption.
        if (message == Taken)
            QCOMPARE(sys_->messenger.lastCaption(), TakenCaption);
    }
}

void TestCopyTable::platformCommand()
{
    TDeveForm form;
    form.showSystemTable(Orders);
    const QString status = form.statusText();
    QAction* command = form.menuItem(QStringLiteral("创建数据库表"), QStringLiteral("复制旧表结构建新表"));
    // The command must be present, enabled and visible before it is triggered.
    QVERIFY(command && command->isEnabled() && command->isVisible());

    bool copied = false;
    QFont font;
    // Keeps the dialog's font so it can be compared after the dialog has gone.
    whenUp<TNewTableForm>(&form, [&](TNewTableForm* d) {
        font = d->font();
        CHOOSE(d->sourceSystem(), Sales);
        CHOOSE(d->sourceTable(), Orders);
        CHOOSE(d->targetSystem(), Store);
        d->nameBox()->setText(QStringLiteral("旧订单"));
        d->okButton()->click();
        // Accepting closes the dialog, so a hidden dialog right after OK means the copy went
        // through.
        copied = !d->isVisible();
    });
    // Whatever else came up would hold the command: it is noted and closed.
    QStringList surprises;
    // Any other modal window would block the command, so it is recorded and closed to let the
    // command return.
    auto* watch = new QTimer(&form);
    connect(watch, &QTimer::timeout, &form, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && !qobject_cast<TNewTableForm*>(w)) {
            surprises << w->windowTitle();
            w->close();
        }
    });
    watch->start(10);
    // Both timers fire inside the modal loop this command opens; watch is stopped once it returns.
    command->trigger();
    watch->stop();

    QVERIFY(copied);
    QVERIFY2(surprises.isEmpty(), qPrintable(surprises.join(',')));
    // The dialog takes the platform's window font.
    QCOMPARE(font, PlatformFont::windowFont());
    QCOMPARE(columnNames(*sys_->db, QStringLiteral("旧订单")), columnNames(*sys_->db, Orders));
    // Listed where the dialog put it, with no message, and the grid keeps its table.
    QCOMPARE(sys_->value(Store + QStringLiteral("Table"), QStringLiteral("旧订单")), QStringLiteral("旧订单"));
    QVERIFY(sys_->messenger.shown.isEmpty());
    // Copying leaves the form's grid table and status line as they were.
    QCOMPARE(form.displayedTable(), Orders);
    QCOMPARE(form.statusText(), status);
}

void TestCopyTable::platformCommandCancelled()
{
    TDeveForm form;
    form.showSystemTable(Orders);
    const QStringList before = sys_->db->tableNames();
    // Cancelling straight away must leave the database, messages and displayed table untouched.
    whenUp<TNewTableForm>(&form, [](TNewTableForm* d) { d->cancelButton()->click(); });
    form.menuItem(QStringLiteral("创建数据库表"), QStringLiteral("复制旧表结构建新表"))->trigger();
    // Nothing made, nothing asked, and the displayed table stays.
    QVERIFY(sys_->messenger.shown.isEmpty());
    QCOMPARE(sys_->db->tableNames(), before);
    QCOMPARE(form.displayedTable(), Orders);
}

QTEST_MAIN(TestCopyTable)
#include "tst_copytable.moc"
