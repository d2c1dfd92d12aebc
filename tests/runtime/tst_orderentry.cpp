/*
 * Runs random order-entry sessions against a fresh demo schema and checks the stored data after
 * every step. init builds the schema, the main form and its editing layer, then records the net
 * stock baseline that checkInvariants compares against. steps() returns named closures that
 * trigger the form's menu actions, fill the level grids or pick from the citation dialog.
 * randomCommandsKeepTheInvariants draws from those closures with a seeded generator, so a seed
 * replays the same session and a failure reports the chain of step names. The bulk test opens the
 * line table as the main table, and the two-writer test loads the same level rules on two
 * connections in threads, bypassing the windows.
 */
#include "controls/Messenger.h"
#include "core/auth/UserRights.h"
#include "core/editing/AutoNumbering.h"
#include "core/relations/LevelRules.h"
#include "core/grid/TableWindowModel.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/relations/LevelGrid.h"
#include "runtime/relations/PendingRowModel.h"
#include "runtime/relations/RelationView.h"
#include "runtime/relations/SelectDataDialog.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"
#include "support/DemoSystemOnBackend.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QThread>
#include <random>
#include <thread>

using namespace kesto;

// Order entry as a clerk does it, driven at random through the real windows on the
// demo's inbound and outbound orders (main page, level grids, citation dialog). After
// every step the stored data must hold what the rules promise:
// - every goods' stock is its opening stock plus what inbound lines brought and less
//   what outbound lines took, over the lines of the orders that exist;
// - every order's total is the sum of its lines' amounts;
// - every outbound line that has batches holds their sum as its quantity;
// - no line without its order, no batch without its line;
// - order numbers are unique;
// - every amount is quantity times price, every tax 13 % of the amount.
// A seed that once failed is kept in `seeds()` under its own name. Runs on the backend
// KESTO_TEST_BACKEND names; KESTO_ORDER_SEEDS="a,b,c" adds seeds.
class TestOrderEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void randomCommandsKeepTheInvariants_data();
    void randomCommandsKeepTheInvariants();
    void twoWritersEnterOrdersAtOnce();
    void bulkCommandsOnTheLinesSumTheOrders();

private:
    // A named action. The name goes into the failure trail, so a broken run reads as the sequence
    // of steps that led to it.
    struct Step {
        QString name;
        std::function<void()> run;
    };
    // Looks up a menu action by its "menu/item" path, as the steps do with entries such as
    // "tool/增加" and "tool/写入".
    QAction* act(const char* path) { return form_->menus().action(QString::fromUtf8(path)); }
    RelationView& view() { return *editing_->relations(); }
    void open(bool inbound);
    // Emits the application's focus-change signal as if the main grid had taken focus, so the
    // order steps call it before their command to aim it at the main table rather than a level
    // grid.
    void focusMain() { Q_EMIT qApp->focusChanged(nullptr, form_->DBGrid1()); }
    // Announces that this level grid has focus, naming its level, so a following add, insert or
    // delete command aims at that level.
    void focus(LevelGrid* g) { Q_EMIT g->focused(g->level()); }
    QString checkInvariants();
    QMap<QString, double> netStock();
    QList<Step> steps();

    // Holds the demo's files for one test; reset last in cleanup.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Database> db_;
    QString schema_;
    RecordingMessenger messenger_;
    std::unique_ptr<TMainForm> form_;
    // The editing layer built over form_ in init; used only while form_ lives.
    MainFormEditing* editing_ = nullptr;
    // Seeded from the data row, so the same seed draws the same steps and values.
    std::mt19937 rng_;
    // Which view open() last chose; lineValues and the batch steps branch on it.
    bool inbound_ = true;
    // Counter behind outbound line ids M1, M2, …; it only grows within a test, so generated ids do
    // not repeat.
    int serial_ = 0;
    // Net stock taken in init, the value every later netStock() must equal.
    QMap<QString, double> opening_;

    // Uniform draw in 0..n-1. For n <= 0 it returns 0 instead of building a distribution with an
    // empty range, so an empty grid still gives a usable index.
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // pick(6) gives 0..5, so the codes run from SP001 to SP006.
    QString goods() { return QStringLiteral("SP00%1").arg(1 + pick(6)); } // SP006 has no stock row yet
};

// Runs before every test function, so each one gets its own schema, form and baseline.
void TestOrderEntry::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Returns null when no server is configured, which skips the test instead of failing it.
    db_ = test::makeDemoOnBackend(dir_->path(), &schema_);
    if (!db_)
        QSKIP("no PostgreSQL server configured (KESTO_TEST_PG_HOST)");
    // A fresh messenger drops the messages and queued answers left by the previous test.
    messenger_ = RecordingMessenger();
    Messenger::install(&messenger_);
    test::logOnTestUser();
    if (test::rolesPerUser()) // the rules run under a role that is no owner
        QVERIFY(db_->scalar(QStringLiteral("SELECT session_user")).toString().endsWith(QStringLiteral("_keeper")));
    form_ = std::make_unique<TMainForm>(*db_);
    editing_ = new MainFormEditing(*form_);
    // The baseline is taken after startUp, so anything the form writes while starting is part of
    // it.
    form_->startUp();
    opening_ = netStock();
}

void TestOrderEntry::cleanup()
{
    // The form goes first, while db_ still exists, since it was built over *db_.
    form_.reset();
    test::dropDemoSchema(db_.get(), schema_);
    schema_.clear();
    db_.reset();
    Messenger::install(nullptr);
    // Resets the logged-on user so the next init logs on anew.
    CurrentUser::instance() = CurrentUser();
    dir_.reset();
}

void TestOrderEntry::open(bool inbound)
{
    // Set before the view opens, so the steps that read inbound_ see the view actually shown.
    inbound_ = inbound;
    form_->openTableItem(inbound ? QStringLiteral("入库单主从表") : QStringLiteral("出库单主从表"));
    form_->enterEntrySystem();
}

// Stock less what the lines of existing orders moved: constant while the rules hold.
QMap<QString, double> TestOrderEntry::netStock()
{
    // Stock rows count positive, inbound lines subtract and outbound lines add back, so a line
    // whose effect the rules applied to stock cancels out. Example: stock 10, an inbound line of 3
    // is written, stock becomes 13, and the net is 13 − 3 = 10 again. The joins leave out lines
    // whose order no longer exists.
    QMap<QString, double> out;
    QSqlQuery q = db_->query(QStringLiteral(
        "SELECT 编号, COALESCE(库存数量, 0) FROM 商品 UNION ALL "
        "SELECT l.商品编号, -COALESCE(l.数量, 0) FROM 入库明细 l JOIN 入库单 o ON o.单号 = l.单号 UNION ALL "
        "SELECT l.商品编号, COALESCE(l.数量, 0) FROM 出库明细 l JOIN 出库单 o ON o.单号 = l.单号"));
    while (q.next()) {
        const QString g = q.value(0).toString();
        // Rows with an empty or null goods code are skipped.
        if (!g.isEmpty())
            out[g] += q.value(1).toDouble();
    }
    // Drops entries that net to zero, so a key holding 0 compares equal to a key absent from the
    // other map.
    for (auto it = out.begin(); it != out.end();)
        it = qAbs(it.value()) < 1e-9 ? out.erase(it) : std::next(it);
    return out;
}

QString TestOrderEntry::checkInvariants()
{
    // Returns an empty string when every rule holds, otherwise a description of the first one
    // broken.
    const QMap<QString, double> now = netStock();
    // The maps compare exactly. The loop then ignores differences below 1e-6, so float noise
    // yields no stock report and the checks go on.
    if (now != opening_) {
        QStringList diff;
        // Keys from both maps, so goods present on only one side show up too.
        for (const QString& g : now.keys() + opening_.keys())
            if (qAbs(now.value(g) - opening_.value(g)) > 1e-6)
                diff << QStringLiteral("%1: %2 -> %3").arg(g).arg(opening_.value(g)).arg(now.value(g));
        if (!diff.isEmpty())
            return QStringLiteral("stock: ") + diff.join(QStringLiteral("; "));
    }
    // Runs a query that must return no rows. The first row's first column names the offending
    // record in the message.
    const auto none = [&](const char* what, const char* sql) -> QString {
        QSqlQuery q = db_->query(QString::fromUtf8(sql));
        return q.next() ? QString::fromUtf8(what) + QStringLiteral(": ") + q.value(0).toString() : QString();
    };
    // Amounts are compared with a 0.00005 tolerance. The line quantity check covers only lines
    // that have at least one batch.
    const char* checks[][2] = {
        {"inbound total", "SELECT o.单号 FROM 入库单 o WHERE ABS(COALESCE(o.合计金额, 0) - COALESCE((SELECT SUM(金额) FROM 入库明细 l "
                          "WHERE l.单号 = o.单号), 0)) > 0.00005"},
        {"outbound total", "SELECT o.单号 FROM 出库单 o WHERE ABS(COALESCE(o.合计金额, 0) - COALESCE((SELECT SUM(金额) FROM 出库明细 l "
                           "WHERE l.单号 = o.单号), 0)) > 0.00005"},
        {"line quantity", "SELECT l.明细号 || ' ' || COALESCE(CAST(l.数量 AS TEXT), 'NULL') || ' <> ' || "
                          "(SELECT CAST(SUM(b.数量) AS TEXT) FROM 出库批次 b WHERE b.明细号 = l.明细号) FROM 出库明细 l WHERE EXISTS (SELECT 1 FROM 出库批次 b WHERE b.明细号 = l.明细号) AND "
                          "ABS(COALESCE(l.数量, 0) - (SELECT SUM(b.数量) FROM 出库批次 b WHERE b.明细号 = l.明细号)) > 1e-9"},
        {"inbound orphan", "SELECT 商品编号 FROM 入库明细 l WHERE NOT EXISTS (SELECT 1 FROM 入库单 o WHERE o.单号 = l.单号)"},
        {"outbound orphan", "SELECT 明细号 FROM 出库明细 l WHERE NOT EXISTS (SELECT 1 FROM 出库单 o WHERE o.单号 = l.单号)"},
        {"batch orphan", "SELECT 批次 FROM 出库批次 b WHERE NOT EXISTS (SELECT 1 FROM 出库明细 l WHERE l.明细号 = b.明细号)"},
        {"inbound number", "SELECT 单号 FROM 入库单 WHERE 单号 IS NOT NULL AND 单号 <> '' GROUP BY 单号 HAVING COUNT(*) > 1"},
        {"outbound number", "SELECT 单号 FROM 出库单 WHERE 单号 IS NOT NULL AND 单号 <> '' GROUP BY 单号 HAVING COUNT(*) > 1"},
        {"inbound amount", "SELECT 商品编号 FROM 入库明细 WHERE ABS(COALESCE(金额, 0) - COALESCE(数量 * 单价, 0)) > 0.00005"},
        {"outbound amount", "SELECT 明细号 FROM 出库明细 WHERE ABS(COALESCE(金额, 0) - COALESCE(数量 * 单价, 0)) > 0.00005"},
        {"outbound tax", "SELECT 明细号 FROM 出库明细 WHERE 金额 IS NOT NULL AND ABS(COALESCE(税额, 0) - 金额 * 0.13) > 0.00005"},
    };
    // Stops at the first query that finds a row.
    for (const auto& c : checks)
        if (const QString failed = none(c[0], c[1]); !failed.isEmpty())
            return failed;
    return {};
}

QList<TestOrderEntry::Step> TestOrderEntry::steps()
{
    // Random goods, quantity 1..9 and a price with two decimals, e.g. pick(10000) = 1234 gives
    // "12.34". Outbound lines also get an explicit line id.
    const auto lineValues = [this] {
        QVariantMap v{{QStringLiteral("商品编号"), goods()},
                      {QStringLiteral("数量"), 1 + pick(9)},
                      {QStringLiteral("单价"), QString::number(pick(10000) / 100.0)}};
        if (!inbound_)
            v.insert(QStringLiteral("明细号"), QStringLiteral("M%1").arg(++serial_));
        return v;
    };
    // Shows a random stored row of the grid and returns true. On a grid with no stored rows it
    // returns false, so steps that need a row do nothing.
    const auto chooseRow = [this](LevelGrid* g) {
        const int stored = g->model()->rowCount();
        if (stored == 0)
            return false;
        g->showStoredRow(pick(stored));
        return true;
    };
    // Every closure is equally likely to be drawn.
    return {
        {QStringLiteral("switch view"), [this] { open(pick(2) == 0); }},
        {QStringLiteral("order 增加"), [this] {
             focusMain();
             act("tool/增加")->trigger();
         }},
        {QStringLiteral("order 插入"), [this] {
             focusMain();
             act("tool/插入")->trigger();
         }},
        {QStringLiteral("order 复制记录"), [this] {
             focusMain();
             act("编辑/复制记录")->trigger();
         }},
        {QStringLiteral("order edit"), [this] {
             // Puts the editor into editing and sets the page's box 2 to a random text.
             editing_->editor()->edit();
             editing_->page()->setValue(2, QStringLiteral("客户%1").arg(pick(100)));
         }},
        {QStringLiteral("order move"), [this] {
             // Moves the main grid's current index to column 1 of a random row, but only when a
             // model with rows exists.
             const int n = form_->dataModel() ? form_->dataModel()->rowCount() : 0;
             if (n > 0)
                 form_->DBGrid1()->setCurrentIndex(form_->dataModel()->index(pick(n), 1));
         }},
        {QStringLiteral("order delete"), [this] {
             focusMain();
             act("tool/删除")->trigger();
         }},
        {QStringLiteral("write"), [this] { act("tool/写入")->trigger(); }},
        {QStringLiteral("cancel"), [this] { editing_->editor()->cancel(); }},
        {QStringLiteral("line 增加"), [this, lineValues] {
             focus(view().level2());
             act("tool/增加")->trigger();
             view().level2()->applyValues(lineValues());
         }},
        {QStringLiteral("line 插入"), [this, lineValues] {
             focus(view().level2());
             act("tool/插入")->trigger();
             view().level2()->applyValues(lineValues());
         }},
        {QStringLiteral("line quantity"), [this, chooseRow] {
             LevelGrid* lines = view().level2();
             if (!chooseRow(lines))
                 return;
             // A line whose batches make its quantity is changed through them.
             if (!inbound_ && view().level3()->model()->rowCount() > 0)
                 return;
             lines->applyValues({{QStringLiteral("数量"), 1 + pick(9)}});
         }},
        {QStringLiteral("line goods"), [this, chooseRow] {
             if (chooseRow(view().level2()))
                 view().level2()->applyValues({{QStringLiteral("商品编号"), goods()}});
         }},
        {QStringLiteral("line delete"), [this, chooseRow] {
             LevelGrid* lines = view().level2();
             // Deletes a pending, unwritten line if there is one, otherwise a randomly chosen
             // stored line.
             if (!lines->hasPending() && !chooseRow(lines))
                 return;
             focus(lines);
             act("tool/删除")->trigger();
         }},
        {QStringLiteral("line citation"), [this] {
             LevelGrid* lines = view().level2();
             // The citation fills the pending line, so without one there is nothing to fill.
             if (!lines->hasPending())
                 return;
             // Opens the citation for the goods field of level 2; a null result ends the step.
             SelectDataDialog* d = view().openCitation(2, QStringLiteral("商品编号"));
             if (!d)
                 return;
             // On an empty dialog grid, pick(0) gives row 0.
             d->grid()->showStoredRow(pick(d->grid()->model()->rowCount()));
             d->choose();
             d->close();
         }},
        {QStringLiteral("batch 增加"), [this] {
             // Batches exist only on the outbound view.
             if (inbound_)
                 return;
             focus(view().level3());
             act("tool/增加")->trigger();
             view().level3()->applyValues({{QStringLiteral("批次"), QStringLiteral("B%1").arg(pick(5))},
                                           {QStringLiteral("数量"), 1 + pick(9)}});
         }},
        {QStringLiteral("batch delete"), [this, chooseRow] {
             LevelGrid* batches = view().level3();
             // Skipped on the inbound view, or when the batch level has neither a pending nor a
             // stored row.
             if (inbound_ || (!batches->hasPending() && !chooseRow(batches)))
                 return;
             focus(batches);
             act("tool/删除")->trigger();
         }},
    };
}

void TestOrderEntry::randomCommandsKeepTheInvariants_data()
{
    // Eight fixed seeds, plus any named in KESTO_ORDER_SEEDS. toUInt turns text that is not a
    // number into 0.
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    for (const QString& s : qEnvironmentVariable("KESTO_ORDER_SEEDS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(s))) << s.toUInt();
}

void TestOrderEntry::randomCommandsKeepTheInvariants()
{
    QFETCH(unsigned, seed);
    // The untouched demo must already pass, so any later failure comes from the steps.
    QCOMPARE(checkInvariants(), QString());
    rng_.seed(seed);
    open(true);
    // Built once; each closure reads inbound_ when it runs, so a "switch view" step changes what
    // later steps do.
    const QList<Step> all = steps();
    QStringList done;
    for (int i = 0; i < 60; ++i) {
        const Step& step = all.at(pick(int(all.size())));
        done << step.name;
        step.run();
        // Lets queued signals and posted events settle before the database is checked.
        QCoreApplication::processEvents();
        // With KESTO_ORDER_TRACE set, each step prints the form's table, row and editor state, the
        // last message, the net stock, pending level rows and the stored and batched quantity of
        // line M2.
        if (qEnvironmentVariableIsSet("KESTO_ORDER_TRACE"))
            qDebug().noquote() << i << step.name << form_->currentTable() << "row" << form_->currentRow() << "state"
                               << int(editing_->editor()->state()) << "messages" << messenger_.shown.size()
                               << messenger_.lastText() << "net" << netStock() << "upper" << view().level2()->upperRow().value(QStringLiteral("单号"))
                               << "pending" << view().level2()->rows()->pendingValues() << "batch"
                               << view().level3()->rows()->pendingValues() << "M2"
                               << db_->scalar(QStringLiteral("SELECT 数量 FROM 出库明细 WHERE 明细号 = 'M2'"))
                               << db_->scalar(QStringLiteral("SELECT SUM(数量) FROM 出库批次 WHERE 明细号 = 'M2'"));
        const QString broken = checkInvariants();
        // The message reads like "seed 3 after switch view > line 增加 > write: inbound total: …",
        // enough to replay the run.
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("seed %1 after %2: %3").arg(seed).arg(done.join(QStringLiteral(" > ")), broken)));
    }
    // Whatever is still typed is written or dropped; the invariants hold at the end too.
    act("tool/写入")->trigger();
    // Checked after a final write, with no check of whether it succeeded.
    QCOMPARE(checkInvariants(), QString());
}

// The inbound lines opened as the main table: each bulk command sums the orders it
// touched again (a line moved to another order changes both totals) and keeps the stock,
// in the same transaction as the lines.
void TestOrderEntry::bulkCommandsOnTheLinesSumTheOrders()
{
    // The smallest and largest order numbers. The expected totals below assume the demo's orders
    // as they are created.
    const QString first = db_->scalar(QStringLiteral("SELECT MIN(单号) FROM 入库单")).toString();
    const QString second = db_->scalar(QStringLiteral("SELECT MAX(单号) FROM 入库单")).toString();
    const auto total = [&](const QString& order) {
        return db_->scalar(QStringLiteral("SELECT COALESCE(合计金额, 0) FROM 入库单 WHERE 单号 = '%1'").arg(order)).toDouble();
    };
    form_->openTableItem(QStringLiteral("入库明细"));
    form_->enterEntrySystem();
    RecordEditor& editor = *editing_->editor();
    QCOMPARE(editor.table(), QStringLiteral("入库明细"));
    // Baseline before any bulk command.
    QCOMPARE(total(first), 966.0);

    // Afterwards the first order carries 966 + 250 = 1216 and the second 0, so both orders touched
    // were summed again.
    QVERIFY(editor.batchModify(QStringLiteral("单号"), first, second));
    QCOMPARE(checkInvariants(), QString());
    QCOMPARE(total(first), 1216.0);
    QCOMPARE(total(second), 0.0);

    // Every line now has quantity 2. The three prices 45.5, 28 and 2.5 give 2 × 76 = 152 on the
    // first order.
    QVERIFY(editor.batchModify(QStringLiteral("数量"), QStringLiteral("2"), QString()));
    QCOMPARE(checkInvariants(), QString());
    QCOMPARE(total(first), 2 * (45.5 + 28.0 + 2.5));

    // Setting the price to 10 on the SP001 lines replaces the 45.5 term, giving 2 × 40.5 = 81.
    QVERIFY(editor.advancedBatchModify({{QStringLiteral("单价"), FieldKind::Float, QStringLiteral("10")}},
                                       QStringLiteral("商品编号 = 'SP001'")));
    QCOMPARE(checkInvariants(), QString());
    QCOMPARE(total(first), 2 * (10 + 28.0 + 2.5));

    // Queues the answer to the confirmation that deleteAll asks for; without it the messenger has
    // no answer queued.
    messenger_.answers << Messenger::Answer::Ok;
    QVERIFY(editor.deleteAll());
    QCOMPARE(checkInvariants(), QString());
    // With the lines gone the total is summed to 0 and the stock check still holds.
    QCOMPARE(total(first), 0.0);
}

// Two programs enter orders with lines at the same time, each through the rules the
// window uses, one of them holding the write lock a while inside each order: all writes
// succeed (none fails with "database is locked") and the invariants hold.
void TestOrderEntry::twoWritersEnterOrdersAtOnce()
{
    // Copied so each thread opens its own connection from the same settings.
    const ConnectionSettings settings = db_->settings();
    const QString system = QStringLiteral("进销存管理");
    const ConfigFile data = Folders::dataIni();
    const ConfigFile program = Folders::programIni();
    // Captures settings, system, data and program by reference; they outlive both threads because
    // the threads are joined below.
    const auto writer = [&](int id, bool slow, QString* error) {
        try {
            // A separate connection per thread, so each thread has its own transaction.
            auto db = Database::open(settings);
            const TableFields orderFields = loadTableFields(*db, program, QStringLiteral("入库单")).fields;
            const TableFields lineFields = loadTableFields(*db, program, QStringLiteral("入库明细")).fields;
            // Level 1 rules for the orders, with no level above.
            LevelRules orders = loadLevelRules(*db, data, system, orderFields, QStringLiteral("入库单"), 1, std::nullopt);
            // Level 2 rules for the lines, given the order level's store and hooks, as the
            // window's line level would be.
            LevelRules lines = loadLevelRules(*db, data, system, lineFields, QStringLiteral("入库明细"), 2,
                                              LevelAbove{orders.store, orders.hooks});
            for (int n = 0; n < 10; ++n) {
                // One transaction per order and its lines. A throw leaves commit uncalled and ends
                // the loop for this writer.
                Transaction t(*db);
                // The number is proposed inside the transaction, while the other writer may be
                // proposing too.
                const QString number = AutoNumbering::proposedNumber(*db, QStringLiteral("入库单"), *orders.autoNumber,
                                                                     QDate::currentDate());
                orders.store->insert({{QStringLiteral("单号"), number}, {QStringLiteral("供应商"), QStringLiteral("W%1").arg(id)}},
                                     orders.hooks.get());
                // Reads back the number the store actually wrote, so the lines join the order as
                // stored.
                const QString stored = orders.store->lastWrittenRow().value(QStringLiteral("单号")).toString();
                for (int l = 0; l < 3; ++l)
                    lines.store->insert({{QStringLiteral("单号"), stored},
                                         {QStringLiteral("商品编号"), QStringLiteral("SP00%1").arg(1 + (n + l) % 5)},
                                         {QStringLiteral("数量"), 1 + l},
                                         {QStringLiteral("单价"), QStringLiteral("0.1")}},
                                        lines.hooks.get());
                if (slow)
                    QThread::msleep(30); // holds the lock with the order half entered
                t.commit();
            }
        } catch (const Error& e) {
            *error = e.message();
        }
    };
    QString firstError, secondError;
    // Only the first writer sleeps inside its transactions.
    std::thread first(writer, 1, true, &firstError);
    std::thread second(writer, 2, false, &secondError);
    first.join();
    second.join();
    QCOMPARE(firstError, QString());
    QCOMPARE(secondError, QString());
    // 2 writers × 10 orders = 20 orders; 3 lines each gives 60 lines.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库单 WHERE 供应商 IN ('W1', 'W2')")).toInt(), 20);
    QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 入库明细 l JOIN 入库单 o ON o.单号 = l.单号 "
                                        "WHERE o.供应商 IN ('W1', 'W2')")).toInt(), 60);
    QCOMPARE(checkInvariants(), QString());
}

QTEST_MAIN(TestOrderEntry)
#include "tst_orderentry.moc"
