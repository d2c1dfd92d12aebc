/*
 * Qt Test suite for the import dialog (TLoadTableForm) and the record-transfer dialog
 * (TTransferForm), run against a demo database built fresh for each test. init creates a temporary
 * folder, the demo schema, a recording messenger, an all-rights user and a started main form with
 * 客户 open. cleanup undoes these in reverse order. Tests drive dialogs either directly through
 * their accessors or, when a menu action opens them modally, through onModal. They then check grid
 * lines, recorded message texts and captions, row counts and the status text.
 */
#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/config/ConfigFile.h"
#include "core/metadata/Catalogue.h"
#include "runtime/exchange/MainFormMultiTable.h"
#include "runtime/exchange/TLoadTableForm.h"
#include "runtime/exchange/TTransferForm.h"
#include "runtime/query/AdvancedQuery.h"
#include "runtime/shell/AppFonts.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"
#include "support/DemoSystemOnBackend.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>

using namespace kesto;

// The main window over the demo, an administrator logged on, every message recorded;
// the open table is 客户 (编号, 名称, 类型, 电话, 地址, 备注; three rows). Runs on the
// backend KESTO_TEST_BACKEND names.
class TestMultiTableDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // makeDemoOnBackend fills schema_ with the schema it created so cleanup can drop it; a
        // null database means no backend is reachable, so the test is skipped rather than failed.
        db_ = test::makeDemoOnBackend(dir_->path(), &schema_);
        if (!db_)
            QSKIP("no PostgreSQL server configured (KESTO_TEST_PG_HOST)");
        // Replaced each test so lastText, answers and shown reflect only this test; installed
        // before the form starts so messages from startUp are recorded too.
        messenger_ = RecordingMessenger();
        Messenger::install(&messenger_);
        // Set before TMainForm is constructed and started, so the form is built for an
        // administrator holding every right.
        CurrentUser::instance() = CurrentUser{QStringLiteral("admin"), UserRights::all(), true};
        form_ = std::make_unique<TMainForm>(*db_);
        form_->startUp();
        // Makes 客户 the current table: the dialogs below import into it or transfer from it, and
        // statusText(1) reports its row count.
        form_->openTable(QStringLiteral("客户"), TableKind::Plain);
        multi_ = new MainFormMultiTable(*form_);
        // The first system the catalogue lists; value(0) yields an empty string if there is none.
        system_ = Catalogue(Folders::dataIni(), Folders::programIni(), *db_).systems().value(0);
    }
    void cleanup()
    {
        // The form was built over *db_, so it goes first; the schema is dropped while the database
        // is still open, and only then is the database released.
        form_.reset();
        test::dropDemoSchema(db_.get(), schema_);
        schema_.clear();
        db_.reset();
        // Clearing the messenger and user keeps one test's state out of the next.
        Messenger::install(nullptr);
        CurrentUser::instance() = CurrentUser();
        dir_.reset();
    }

    void mappingFollowsTicksAndMatches();
    void importRefusesThenAppendsInTheConditionsOrder();
    void dropDownRefusesTakenFieldsAndAsksAboutTypes();
    void conditionButtonQueriesTheOpenTablesColumns();
    void importFromTheMenuShowsTheNewCount();
    void transferMovesTheCurrentRecord();
    void failedTransferKeepsTheRecord();
    void screenshots();

private:
    ImportTarget targetOf(const QString& table)
    {
        // The target carries the database, the chosen system, the table name, that table's fields
        // as loadTableFields reads them from the program ini, and the data ini path.
        return {db_.get(), system_, table, loadTableFields(*db_, Folders::programIni(), table).fields,
                Folders::dataIniPath()};
    }
    // The dialog over 客户 with 商品 chosen as the source.
    std::unique_ptr<TLoadTableForm> goodsIntoCustomers()
    {
        auto dialog = std::make_unique<TLoadTableForm>(targetOf(QStringLiteral("客户")));
        dialog->systemBox()->setCurrentText(system_);
        dialog->tableBox()->setCurrentText(QStringLiteral("商品"));
        return dialog;
    }
    static void tickOnly(QListWidget* list, const QStringList& names)
    {
        // Every item gets an explicit state, so items not named end up unchecked; names with no
        // matching item are ignored.
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(names.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    static QStringList gridColumn(const TLoadTableForm& dialog, int column)
    {
        QStringList texts;
        // Reads the dialog's mapping lines rather than the grid cells: column 0 gives each source,
        // any other value each target.
        for (const exchange::MappingLine& line : dialog.lines())
            texts << (column == 0 ? line.source : line.target);
        return texts;
    }
    QStringList customerNames()
    {
        QStringList names;
        // In the order written: a fresh table's row addresses grow as rows are appended.
        const QString address = db_->kind() == DbKind::SQLite ? QStringLiteral("rowid") : QStringLiteral("ctid");
        QSqlQuery q = db_->query(QStringLiteral("SELECT 名称 FROM 客户 ORDER BY ") + address);
        while (q.next())
            names << q.value(0).toString();
        return names;
    }
    int count(const QString& table)
    {
        // The table name is quoted through the dialect so the Chinese identifiers work on either
        // backend.
        return db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db_->dialect().ident(table)).toInt();
    }
    template <typename Dialog>
    void onModal(const std::function<void(Dialog*)>& step, const std::function<void()>& command)
    {
        // A zero-delay timer fires only once the event loop runs, which happens inside the modal
        // exec started by command(); run earlier, it would find no modal widget.
        QTimer::singleShot(0, this, [step] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            step(d);
            // Rejecting a dialog the step left open ends its exec, so command() returns; a dialog
            // the step already closed is left alone.
            if (d->isVisible())
                d->reject();
        });
        command();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    QString schema_;
    RecordingMessenger messenger_;
    std::unique_ptr<TMainForm> form_;
    MainFormMultiTable* multi_ = nullptr;
    QString system_;
};

void TestMultiTableDialogs::mappingFollowsTicksAndMatches()
{
    auto dialog = goodsIntoCustomers();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("从其他数据表中导入数据"));
    QTableWidget* grid = dialog->mappingGrid();
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("源数据表字段"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("当前数据表字段"));
    QCOMPARE(grid->columnWidth(0), 141);
    QCOMPARE(grid->columnWidth(1), 144);
    // The grid starts with two empty lines, and the source 商品 offers seven columns, all ticked.
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(dialog->columnList()->count(), 7);
    QCOMPARE(dialog->columnList()->item(6)->checkState(), Qt::Checked);

    // A click in the list: the namesakes as sources.
    dialog->columnList()->item(2)->setCheckState(Qt::Unchecked);
    const QStringList none(6, QString());
    QCOMPARE(gridColumn(*dialog, 0),
             (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("备注"), {}, {}, {}}));
    QCOMPARE(gridColumn(*dialog, 1), none);
    // automaticMatch fills each target with the source's own name.
    dialog->automaticMatch();
    QCOMPARE(gridColumn(*dialog, 1),
             (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("备注"), {}, {}, {}}));
    // manualMatch instead lists all six ticked columns as sources and clears every target.
    dialog->manualMatch();
    QCOMPARE(gridColumn(*dialog, 0), (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位"),
                                                  QStringLiteral("单价"), QStringLiteral("库存数量"), QStringLiteral("备注")}));
    QCOMPARE(gridColumn(*dialog, 1), none);
}

void TestMultiTableDialogs::importRefusesThenAppendsInTheConditionsOrder()
{
    auto dialog = goodsIntoCustomers();
    // The two empty lines the grid starts with.
    QVERIFY(!dialog->importRows());
    // Text and caption are compared with their trailing spaces, exactly as the dialog writes them.
    QCOMPARE(messenger_.lastText(), QStringLiteral("源数据表字段匹配有空值！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告   "));
    dialog->automaticMatch(); // 类别, 单位, 单价 and 库存数量 have no namesake
    // Even after matching, lines for columns without a namesake have no source, so the import is
    // refused and 客户 keeps its three rows.
    QVERIFY(!dialog->importRows());
    QCOMPARE(messenger_.lastText(), QStringLiteral("源数据表字段匹配有空值！  "));
    QCOMPARE(count(QStringLiteral("客户")), 3);

    // Both ticked columns have namesakes, so matching leaves no empty line.
    tickOnly(dialog->columnList(), {QStringLiteral("名称"), QStringLiteral("编号")});
    dialog->automaticMatch();
    const Dialect& d = db_->dialect();
    // The condition and order are raw SQL fragments with dialect-quoted identifiers. The two 食品
    // rows are appended after the original three in descending 名称 order, which is why mid(3) skips
    // the originals.
    dialog->setCondition(d.ident(QStringLiteral("类别")) + QStringLiteral(" = '食品'"),
                         d.ident(QStringLiteral("名称")) + QStringLiteral(" DESC"));
    QVERIFY(dialog->importRows());
    QCOMPARE(messenger_.lastText(), QStringLiteral("导入完毕！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告   "));
    QCOMPARE(dialog->imported(), 2);
    QCOMPARE(customerNames().mid(3), (QStringList{QStringLiteral("矿泉水"), QStringLiteral("方便面")}));

    // Choosing the target table as its own source is refused even once every line is matched.
    TLoadTableForm itself(targetOf(QStringLiteral("客户")));
    itself.systemBox()->setCurrentText(system_);
    itself.tableBox()->setCurrentText(QStringLiteral("客户"));
    itself.automaticMatch();
    QVERIFY(!itself.importRows());
    QCOMPARE(messenger_.lastText(), QStringLiteral("源数据表不能是当前数据表！  "));
}

void TestMultiTableDialogs::dropDownRefusesTakenFieldsAndAsksAboutTypes()
{
    // Into 员工 (dates, times, money) from 客户.
    TLoadTableForm dialog(targetOf(QStringLiteral("员工")));
    dialog.systemBox()->setCurrentText(system_);
    dialog.tableBox()->setCurrentText(QStringLiteral("客户"));
    dialog.manualMatch();
    QTableWidget* grid = dialog.mappingGrid();

    dialog.pressCell(0, 0);
    // Pressing a source cell (column 0) gives no drop-down; only target cells do.
    QVERIFY(!dialog.dropDown());
    dialog.pressCell(0, 1);
    QComboBox* box = dialog.dropDown();
    QVERIFY(box);
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    // The combo box covers the pressed cell, 5 px wider and taller, and opens with nothing
    // selected.
    QCOMPARE(box->geometry(), QRect(cell.x(), cell.y(), cell.width() + 5, cell.height() + 5));
    QCOMPARE(box->currentIndex(), -1);
    box->setCurrentIndex(box->findText(QStringLiteral("姓名")));
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to apply the
    // choice.
    Q_EMIT box->activated(box->currentIndex());
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("姓名"));

    // Taken already: refused, the list shows the cell's text again.
    dialog.pressCell(1, 1);
    box = dialog.dropDown();
    box->setCurrentIndex(box->findText(QStringLiteral("姓名")));
    Q_EMIT box->activated(box->currentIndex());
    QCOMPARE(messenger_.lastText(), QStringLiteral("此字段已被设置！  "));
    QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(dialog.lines().at(1).target, QString());

    const struct {
        const char* field;
        const char* question;
    } cases[] = {
        {"出生日期", "源表此字段内容是日期吗？并且格式类似为\"2000-10-12\"吗  "},
        {"上班时间", "源表此字段内容是时间吗？并且格式类似为\"12:29:10\"吗  "},
        {"工资", "源表此字段内容是数值吗？否则不能导入！  "},
    };
    for (const auto& c : cases) {
        const QString field = QString::fromUtf8(c.field);
        messenger_.answers = {Messenger::Answer::No};
        QVERIFY(!dialog.chooseTarget(1, field));
        QCOMPARE(messenger_.lastText(), QString::fromUtf8(c.question));
        QCOMPARE(messenger_.lastCaption(), QStringLiteral("警告  "));
        QCOMPARE(dialog.lines().at(1).target, QString());
        messenger_.answers = {Messenger::Answer::Yes};
        QVERIFY(dialog.chooseTarget(1, field));
        QCOMPARE(dialog.lines().at(1).target, field);
        grid->item(1, 1)->setText({});
    }
    const qsizetype shown = messenger_.shown.size();
    // 部门 is a text field, so it is set without any question; the shown count proves no message
    // appeared.
    QVERIFY(dialog.chooseTarget(1, QStringLiteral("部门"))); // text: no question
    QCOMPARE(messenger_.shown.size(), shown);

    dialog.pressCell(1, 0);
    // Even with targets set, the source column still gives no drop-down.
    QVERIFY(!dialog.dropDown());
}

void TestMultiTableDialogs::conditionButtonQueriesTheOpenTablesColumns()
{
    auto dialog = goodsIntoCustomers();
    QStringList offered;
    onModal<TQueryForm>(
        [&offered](TQueryForm* query) {
            for (int i = 0; i < query->fieldBox()->count(); ++i)
                offered << query->fieldBox()->itemText(i);
        },
        [&] { dialog->askCondition(); });
    // askCondition opens a modal TQueryForm whose field list must equal the main form's open-table
    // fields, in order, not the columns of the source 商品.
    QCOMPARE(offered, form_->fields().names);
}

void TestMultiTableDialogs::importFromTheMenuShowsTheNewCount()
{
    QAction* action = form_->menus().action(QStringLiteral("多表操作/从它表中导入数据"));
    QVERIFY(action);
    onModal<TLoadTableForm>(
        [this](TLoadTableForm* dialog) {
            dialog->systemBox()->setCurrentText(system_);
            dialog->tableBox()->setCurrentText(QStringLiteral("商品"));
            tickOnly(dialog->columnList(), {QStringLiteral("名称")});
            dialog->automaticMatch();
            // Only 名称 is mapped, and with no condition every 商品 row is imported.
            QVERIFY(dialog->importRows());
        },
        [action] { action->trigger(); });
    // Three original rows plus the imported ones make eight, and the main form's status field 1
    // shows the new count.
    QCOMPARE(count(QStringLiteral("客户")), 8);
    QCOMPARE(form_->statusText(1), QStringLiteral("当前记录总数为8个！   "));
}

void TestMultiTableDialogs::transferMovesTheCurrentRecord()
{
    QAction* action = form_->menus().action(QStringLiteral("多表操作/转移记录到它表"));
    QVERIFY(action);
    QStringList listed;
    onModal<TTransferForm>(
        [&](TTransferForm* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("转移记录到其它数据表中"));
            // With no table selected, transfer() refuses.
            QVERIFY(!dialog->transfer()); // no table chosen
            dialog->systemBox()->setCurrentText(system_);
            for (int i = 0; i < dialog->tableList()->count(); ++i)
                listed << dialog->tableList()->item(i)->text();
            dialog->tableList()->setCurrentItem(dialog->tableList()->findItems(QStringLiteral("商品"), Qt::MatchExactly).value(0));
            QVERIFY(dialog->transfer());
        },
        [action] { action->trigger(); });
    QVERIFY(listed.contains(QStringLiteral("商品")));
    // The list offers the system's tables except the open 客户.
    QVERIFY(!listed.contains(QStringLiteral("客户")));
    QCOMPARE(customerNames(), (QStringList{QStringLiteral("顺达商贸"), QStringLiteral("O'Neil Trading")}));
    // The current record, KH001 东方超市, leaves 客户 and arrives in 商品 with its 编号 and 名称; the two
    // remaining customers keep their insertion order.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 名称 FROM 商品 WHERE 编号 = 'KH001'")).toString(), QStringLiteral("东方超市"));
    QCOMPARE(form_->statusText(1), QStringLiteral("当前记录总数为2个！   "));
}

void TestMultiTableDialogs::failedTransferKeepsTheRecord()
{
    // Listed under the system but not in the database.
    ConfigFile(Folders::dataIniPath()).writeString(system_ + QStringLiteral("Table"), QStringLiteral("幽灵"), QStringLiteral("幽灵"));
    QAction* action = form_->menus().action(QStringLiteral("多表操作/转移记录到它表"));
    onModal<TTransferForm>(
        [this](TTransferForm* dialog) {
            dialog->systemBox()->setCurrentText(system_);
            dialog->tableList()->setCurrentItem(dialog->tableList()->findItems(QStringLiteral("幽灵"), Qt::MatchExactly).value(0));
            // The insert into the missing table fails with an error message, and the record stays
            // in 客户, whose count and status remain at three.
            QVERIFY(!dialog->transfer());
            QCOMPARE(messenger_.shown.last().kind, Messenger::Kind::Error);
        },
        [action] { action->trigger(); });
    QCOMPARE(count(QStringLiteral("客户")), 3);
    QCOMPARE(form_->statusText(1), QStringLiteral("当前记录总数为3个！   "));
}

// KESTO_MULTI_SHOTS=<folder>: pictures of both dialogs filled in, to look at them.
void TestMultiTableDialogs::screenshots()
{
    const QString folder = qEnvironmentVariable("KESTO_MULTI_SHOTS");
    // Skipped unless a folder is given, so normal runs write no files.
    if (folder.isEmpty())
        QSKIP("KESTO_MULTI_SHOTS not set");
    AppFonts::apply();
    const auto shoot = [&](QWidget* w, const QString& name) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // After exposure, a fixed 200 ms wait gives painting time to settle before grab.
        QTest::qWait(200);
        QVERIFY(w->grab().save(folder + "/" + name + ".png"));
    };
    auto dialog = goodsIntoCustomers();
    dialog->automaticMatch();
    // Pressing a target cell opens its drop-down so the picture shows it.
    dialog->pressCell(1, 1);
    shoot(dialog.get(), QStringLiteral("load-table"));
    // Built directly over the database with one system, 客户 as the current table and an empty last
    // argument.
    TTransferForm transfer(*db_, {system_}, QStringLiteral("客户"), {});
    transfer.systemBox()->setCurrentText(system_);
    shoot(&transfer, QStringLiteral("transfer"));
}

// QTEST_MAIN supplies main with a QApplication, which the widgets and activeModalWidget need.
QTEST_MAIN(TestMultiTableDialogs)
#include "tst_multitabledialogs.moc"
