// A developer builds a small application in the development platform, starting from an
// empty system, and the runtime shows it once the platform has closed. Every definition
// goes through the platform's windows and dialogs; only the checks read the files.

#include "controls/Messenger.h"
#include "controls/TNewTableForm.h"
#include "core/auth/UserRights.h"
#include "core/config/ConfigFile.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/grid/TableWindowModel.h"
#include "core/setup/SystemSetup.h"
#include "devplatform/DictionaryModel.h"
#include "devplatform/TDeveForm.h"
#include "devplatform/TSetDBForm.h"
#include "devplatform/dialogs/AddAllayDialog.h"
#include "devplatform/dialogs/AddTableToSystemDialog.h"
#include "devplatform/dialogs/AutoNumberDialog.h"
#include "devplatform/dialogs/FormulaDialog.h"
#include "devplatform/dialogs/MasterDetailDialog.h"
#include "runtime/editing/MainFormEditing.h"
#include "runtime/editing/RecordEditor.h"
#include "runtime/editing/StandardPage.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/NavigatorPanel.h"
#include "runtime/shell/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <functional>

using namespace kesto;

namespace {

const QString Sales = QStringLiteral("销售管理");
const QString Stores = QStringLiteral("库存管理");
const QString Orders = QStringLiteral("订单");
const QString Lines = QStringLiteral("订单明细");
const QString Stock = QStringLiteral("库存");

struct Field {
    Field(const char* n, const char* d, const char* c = "普通型", const char* s = "文本框", const char* ch = "")
        : name(QString::fromUtf8(n)), dtype(QString::fromUtf8(d)), ctype(QString::fromUtf8(c))
        , style(QString::fromUtf8(s)), choices(QString::fromUtf8(ch))
    {
    }
    QString name;
    QString dtype;
    QString ctype;
    QString style;
    QString choices; // one per line
};

QStringList texts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

QStringList lines(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QAction* itemOf(const QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// The open in-place editor of a grid, or nullptr.
QWidget* cellEditor(QTableView* grid)
{
    for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
            return w;
    return nullptr;
}

// Chooses an entry the way a user does; false when it is not offered.
bool choose(QComboBox* choice, const QString& text)
{
    const int at = choice->findText(text);
    if (at < 0)
        return false;
    choice->setCurrentIndex(at);
    return true;
}

// Plays the developer at the modal dialogs: each script waits for a dialog of its type
// to become the active modal window and then works it. A modal window no script
// expects is closed after a while and reported, so a surprise never hangs the test.
class Director : public QObject {
public:
    Director()
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &Director::poll);
        timer_.start();
    }

    template <typename Dialog>
    void expect(std::function<void(Dialog*)> script)
    {
        scripts_.push_back([script](QWidget* w) {
            auto* d = qobject_cast<Dialog*>(w);
            if (!d)
                return false;
            script(d);
            return true;
        });
    }

    bool allPlayed() const { return scripts_.empty(); }
    const QStringList& surprises() const { return surprises_; }

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == handled_)
            return;
        if (w != seen_) {
            seen_ = w;
            waiting_.start();
        }
        if (!scripts_.empty()) {
            auto script = scripts_.front();
            if (script(w)) {
                scripts_.pop_front();
                handled_ = w;
                return;
            }
        }
        if (waiting_.elapsed() > 3000) {
            surprises_ << w->windowTitle();
            handled_ = w;
            w->close();
        }
    }

    QTimer timer_;
    std::deque<std::function<bool(QWidget*)>> scripts_;
    QWidget* seen_ = nullptr;
    QWidget* handled_ = nullptr;
    QElapsedTimer waiting_;
    QStringList surprises_;
};

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void emptySystemHasNothingToShow();
    // In order: each step builds on the ones before it.
    void designTables();
    void relationsAndRules();
    void runtimeShowsTheApplication();
    void anOrderIsEntered();
    void platformFromTheToolsMenu();

private:
    // "新建数据库表结构": designs `table` in the designer, creates it, then puts it into
    // `system` (a new one or one that exists) with "纳入数据库表为某一信息系统中".
    void designTable(const QString& table, const QList<Field>& fields, const QString& system, bool newSystem);
    QAction* platformItem(const QString& menu, const QString& item)
    {
        QAction* a = platform_->menuItem(menu, item);
        if (!a)
            qWarning("no item %s/%s", qPrintable(menu), qPrintable(item));
        return a;
    }

    QTemporaryDir dir_;
    std::unique_ptr<Database> setupDb_;
    RecordingMessenger messages_;
    std::unique_ptr<Database> runtimeDb_;
    std::unique_ptr<TMainForm> runtime_;
    MainFormEditing* editing_ = nullptr; // owned by the runtime's window
    std::unique_ptr<TDeveForm> platform_;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(dir_.isValid());
    setupDb_ = initSystem(dir_.path(), QStringLiteral("admin"), QStringLiteral("pw"));
    setupDb_.reset(); // the runtime and the platform each connect by themselves
    Messenger::install(&messages_);
    // The administrator logs on to the runtime, then starts the platform from "工具".
    CurrentUser::instance() = CurrentUser{QStringLiteral("admin"), UserRights::all(), true};
    runtimeDb_ = connectSystemDatabase();
    runtime_ = std::make_unique<TMainForm>(*runtimeDb_);
    editing_ = new MainFormEditing(*runtime_);
    runtime_->startUp();
    platform_ = std::make_unique<TDeveForm>();
    QVERIFY(platform_->connected());
    platform_->show();
}

void TestEndToEnd::cleanupTestCase()
{
    platform_.reset();
    runtime_.reset();
    runtimeDb_.reset();
    Messenger::install(nullptr);
    CurrentUser::instance() = CurrentUser();
}

void TestEndToEnd::emptySystemHasNothingToShow()
{
    QVERIFY(texts(runtime_->menus().menu(QStringLiteral("信息系统"))).isEmpty());
    QVERIFY(texts(runtime_->menus().menu(QStringLiteral("数据库表"))).isEmpty());
    QVERIFY(runtime_->currentTable().isEmpty());
}

void TestEndToEnd::designTable(const QString& table, const QList<Field>& fields, const QString& system,
                               bool newSystem)
{
    Director director;
    bool designed = false;
    director.expect<TSetDBForm>([&](TSetDBForm* designer) {
        messages_.inputs = {table};
        designer->findChild<QAction*>(QStringLiteral("tool_新建"))->trigger();
        QCOMPARE(designer->currentName(), table);
        DictionaryModel* model = designer->model();
        using C = DictionaryModel::Column;
        for (int i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            if (i > 0)
                designer->findChild<QAction*>(QStringLiteral("tool_增加"))->trigger();
            const int row = designer->currentRow();
            QCOMPARE(row, i);
            // Each cell is typed into its in-place editor; the last one is left open,
            // so the next command has to take what it holds.
            auto type = [&](C column, const QString& value) {
                designer->setCurrentCell(row, model->indexOf(column));
                designer->findChild<QAction*>(QStringLiteral("tool_修改"))->trigger();
                QWidget* editor = cellEditor(designer->grid());
                QVERIFY2(editor, "no cell editor");
                if (auto* box = qobject_cast<QComboBox*>(editor)) {
                    box->setCurrentText(value);
                } else {
                    auto* line = qobject_cast<QLineEdit*>(editor);
                    QVERIFY(line);
                    line->selectAll();
                    line->insert(value); // as typed: keyClicks knows only ASCII
                }
            };
            type(C::FName, f.name);
            type(C::DType, f.dtype);
            type(C::FStyle, f.style);
            type(C::CType, f.ctype);
            if (!f.choices.isEmpty()) {
                // The floating choice editor stands over the drop-down row's choices.
                designer->setCurrentCell(row, model->indexOf(C::FSelect));
                QVERIFY(designer->choiceEditor()->isVisible());
                designer->choiceEditor()->setPlainText(f.choices);
            }
        }
        designer->findChild<QAction*>(QStringLiteral("tool_确定"))->trigger();
        designed = designer->tableCreated();
        if (!designed)
            designer->reject();
    });
    director.expect<AddTableToSystemDialog>([&](AddTableToSystemDialog* d) {
        if (newSystem) {
            d->newSystemOption()->setChecked(true);
            d->newSystemBox()->setText(system);
        } else {
            const auto found = d->systemList()->findItems(system, Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            d->existingSystemOption()->setChecked(true);
            d->systemList()->setCurrentItem(found.first());
        }
        d->okButton()->click();
        if (d->isVisible())
            d->reject();
    });
    messages_.shown.clear();
    platformItem(QStringLiteral("创建数据库表"), QStringLiteral("新建数据库表结构"))->trigger();
    QVERIFY(director.allPlayed());
    QVERIFY2(director.surprises().isEmpty(), qPrintable(director.surprises().join(QLatin1Char(','))));
    QVERIFY(designed);

    QStringList said;
    for (const auto& m : messages_.shown)
        if (m.kind != Messenger::Kind::Input)
            said << m.text;
    QCOMPARE(said, (QStringList{QStringLiteral("数据库表创建成功！  "), QStringLiteral("纳入完毕！  ")}));
    QCOMPARE(platform_->displayedTable(), table);
    QCOMPARE(Folders::dataIni().readString(system + QStringLiteral("Table"), table), table);
}

void TestEndToEnd::designTables()
{
    designTable(Orders,
                {{"订单号", "字符型"},
                 {"客户", "字符型"},
                 {"地区", "字符型", "普通型", "单选下拉框", "华东\n华北\n华南"},
                 {"合计", "实数型"}},
                Sales, true);
    if (QTest::currentTestFailed())
        return;
    designTable(Lines,
                {{"订单号", "字符型"},
                 {"商品", "字符型"},
                 {"数量", "实数型", "计算型"},
                 {"单价", "实数型", "计算型"},
                 {"金额", "实数型", "结果型"}},
                Sales, false);
    if (QTest::currentTestFailed())
        return;
    designTable(Stock,
                {{"商品", "字符型"},
                 {"库存数量", "实数型"}},
                Stores, true);
}

void TestEndToEnd::relationsAndRules()
{
    Director director;
    // Master-detail: an order and its lines, linked by the order number, which a new
    // line copies from its order.
    director.expect<MasterDetailDialog>([&](MasterDetailDialog* d) {
        QVERIFY(choose(d->masterSystemChoice(), Sales));
        QVERIFY(choose(d->detailSystemChoice(), Sales));
        QVERIFY(choose(d->masterTableChoice(), Orders));
        QVERIFY(choose(d->detailTableChoice(), Lines));
        QVERIFY(choose(d->masterLinkChoice(), QStringLiteral("订单号")));
        QVERIFY(choose(d->detailLinkChoice(), QStringLiteral("订单号")));
        d->addLinkButton()->click();
        QVERIFY(choose(d->masterMatchChoice(), QStringLiteral("客户")));
        QVERIFY(choose(d->detailMatchChoice(), QStringLiteral("商品")));
        d->addMatchButton()->click();
        QCOMPARE(d->linkList()->count(), 1);
        QCOMPARE(d->copiedList()->count(), 1);
        QCOMPARE(lines(d->detailOrderList()), QStringList{Lines});
        d->closeButton()->click();
    });
    // Addition: the quantity of a line adds to the stock of its goods, across systems.
    director.expect<AddAllayDialog>([&](AddAllayDialog* d) {
        QVERIFY(d->addOption()->isChecked());
        QVERIFY(choose(d->subjectSystemChoice(), Sales));
        QVERIFY(choose(d->objectSystemChoice(), Stores));
        QVERIFY(choose(d->subjectTableChoice(), Lines));
        QVERIFY(choose(d->objectTableChoice(), Stock));
        QVERIFY(choose(d->subjectKeyChoice(), QStringLiteral("商品")));
        QVERIFY(choose(d->objectKeyChoice(), QStringLiteral("商品")));
        QVERIFY(choose(d->subjectRelatedChoice(), QStringLiteral("数量")));
        QVERIFY(choose(d->objectRelatedChoice(), QStringLiteral("库存数量")));
        d->addRelatedButton()->click();
        QCOMPARE(d->relatedList()->count(), 1);
        d->closeButton()->click();
    });
    // Formula: the amount of a line, composed from the menus.
    director.expect<FormulaDialog>([&](FormulaDialog* d) {
        QVERIFY(choose(d->systemChoice(), Sales));
        QVERIFY(choose(d->tableChoice(), Lines));
        QVERIFY(choose(d->resultChoice(), QStringLiteral("金额")));
        QAction* quantity = itemOf(d->fieldMenu(), QStringLiteral("数量"));
        QAction* times = itemOf(d->pieceMenu(FormulaMenu::Operators), QStringLiteral(" *"));
        QAction* price = itemOf(d->fieldMenu(), QStringLiteral("单价"));
        QVERIFY(quantity && times && price);
        quantity->trigger();
        times->trigger();
        price->trigger();
        QCOMPARE(d->expressionBox()->text(), QStringLiteral("数量*单价"));
        d->okButton()->click();
        QCOMPARE(lines(d->entryList()), QStringList{QStringLiteral("金额=数量*单价")});
        d->closeButton()->click();
    });
    // Automatic number: order numbers with a prefix.
    director.expect<AutoNumberDialog>([&](AutoNumberDialog* d) {
        QVERIFY(choose(d->systemChoice(), Sales));
        QVERIFY(choose(d->tableChoice(), Orders));
        QVERIFY(choose(d->fieldChoice(), QStringLiteral("订单号")));
        QVERIFY(d->styleChoice()->count() > 0);
        d->styleChoice()->setCurrentIndex(0);
        d->prefixBox()->setText(QStringLiteral("DD"));
        d->okButton()->click();
        QCOMPARE(d->entryList()->count(), 1);
        d->closeButton()->click();
    });

    messages_.shown.clear();
    platformItem(QStringLiteral("设置数据表关联"), QStringLiteral("主从关联"))->trigger();
    platformItem(QStringLiteral("设置数据表关联"), QStringLiteral("增减关联"))->trigger();
    platformItem(QStringLiteral("其它设置"), QStringLiteral("设置计算公式"))->trigger();
    platformItem(QStringLiteral("其它设置"), QStringLiteral("设置自动编号"))->trigger();
    QVERIFY(director.allPlayed());
    QVERIFY2(director.surprises().isEmpty(), qPrintable(director.surprises().join(QLatin1Char(','))));
    for (const auto& m : messages_.shown)
        QVERIFY2(m.kind == Messenger::Kind::Info, qPrintable(m.text));

    // The platform closes; the runtime takes over.
    platform_->close();
    platform_.reset();
}

void TestEndToEnd::runtimeShowsTheApplication()
{
    QVERIFY(!platform_);
    TMainForm& form = *runtime_;
    messages_.shown.clear();
    // What the runtime does when the platform returns.
    form.rebuildSystemsMenu();
    QCOMPARE(texts(form.menus().menu(QStringLiteral("信息系统"))), (QStringList{Sales, Stores}));

    itemOf(form.menus().menu(QStringLiteral("信息系统")), Sales)->trigger();
    QCOMPARE(form.currentSystem(), Sales);
    QCOMPARE(texts(form.menus().menu(QStringLiteral("数据库表"))),
             (QStringList{Orders, Orders + QStringLiteral("主从表"), Lines}));
    // The master opens as its master-detail view; its one tab is named after the detail.
    QCOMPARE(form.currentTable(), Orders);
    QCOMPARE(form.tableKind(), TableKind::MasterDetail);
    QCOMPARE(form.pageControl()->count(), 1);
    QCOMPARE(form.pageControl()->tabText(0), Lines);

    itemOf(form.menus().menu(QStringLiteral("数据库表")), Orders)->trigger();
    QCOMPARE(form.currentTable(), Orders);
    QCOMPARE(form.tableKind(), TableKind::Plain);
    const QStringList aliases{QStringLiteral("订单号"), QStringLiteral("客户"), QStringLiteral("地区"),
                              QStringLiteral("合计")};
    QCOMPARE(form.fields().aliases, aliases);
    form.enterQuerySystem();
    QVERIFY(form.dataModel());
    QStringList titles;
    for (int c = 0; c < form.dataModel()->columnCount(); ++c)
        titles << form.dataModel()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, aliases);
    QVERIFY(form.autoNumber().has_value());
    QCOMPARE(form.autoNumber()->field, QStringLiteral("订单号"));
    QCOMPARE(form.autoNumber()->prefix, QStringLiteral("DD"));

    // The navigator offers the drop-down field's choices.
    QTreeWidgetItem* root = form.navigatorPanel()->rootItem();
    QVERIFY(root);
    QCOMPARE(root->text(0), QStringLiteral("全部"));
    QCOMPARE(root->childCount(), 1);
    QTreeWidgetItem* region = root->child(0);
    QCOMPARE(region->text(0), QStringLiteral("地区"));
    QStringList choices;
    for (int i = 0; i < region->childCount(); ++i)
        choices << region->child(i)->text(0);
    QCOMPARE(choices, (QStringList{QStringLiteral("华东"), QStringLiteral("华北"), QStringLiteral("华南")}));

    // The lines carry their formula; the other system lists the stock.
    itemOf(form.menus().menu(QStringLiteral("数据库表")), Lines)->trigger();
    QCOMPARE(form.currentTable(), Lines);
    QVERIFY(form.hasFormula());
    itemOf(form.menus().menu(QStringLiteral("信息系统")), Stores)->trigger();
    QCOMPARE(form.currentSystem(), Stores);
    QCOMPARE(texts(form.menus().menu(QStringLiteral("数据库表"))), QStringList{Stock});
    QCOMPARE(form.currentTable(), Stock);

    // Every dictionary matched its table: none was rebuilt, so no hint about drop-downs.
    for (const auto& m : messages_.shown)
        QVERIFY2(m.kind == Messenger::Kind::Info, qPrintable(m.text));
}

void TestEndToEnd::anOrderIsEntered()
{
    TMainForm& form = *runtime_;
    itemOf(form.menus().menu(QStringLiteral("信息系统")), Sales)->trigger();
    itemOf(form.menus().menu(QStringLiteral("数据库表")), Orders)->trigger();
    QCOMPARE(form.tableKind(), TableKind::Plain);
    form.enterEntrySystem();
    QCOMPARE(form.mode(), WorkMode::Entry);
    StandardPage* page = editing_->page();
    QCOMPARE(page->fieldCount(), 4);
    QCOMPARE(page->label(2)->text(), QStringLiteral("地区"));
    // The drop-down field is a drop-down box offering the choices the developer typed.
    auto* region = qobject_cast<QComboBox*>(page->box(2));
    QVERIFY(region);
    page->enterBox(2);
    QStringList offered;
    for (int i = 0; i < region->count(); ++i)
        if (!region->itemText(i).isEmpty())
            offered << region->itemText(i);
    QCOMPARE(offered, (QStringList{QStringLiteral("华东"), QStringLiteral("华北"), QStringLiteral("华南")}));

    // "增加" starts the order numbers; the first one comes with its hint.
    messages_.shown.clear();
    QVERIFY(editing_->editor()->append());
    QCOMPARE(page->value(0).toString(), QStringLiteral("000001"));
    QCOMPARE(messages_.lastText(), QStringLiteral("必须设置好第一个自动编号的初始值!  "));
    page->setValue(1, QStringLiteral("东风商行"));
    page->setValue(2, QStringLiteral("华北"));
    QVERIFY(editing_->editor()->post());
    QCOMPARE(form.dataModel()->rowCount(), 1);
    const QSqlRecord stored = form.currentRecord();
    QCOMPARE(stored.value(QStringLiteral("订单号")).toString(), QStringLiteral("000001"));
    QCOMPARE(stored.value(QStringLiteral("地区")).toString(), QStringLiteral("华北"));
}

// The runtime loads the platform library from "工具", as the administrator does later
// on: the structure of the orders is copied into a new table of the same system, and
// the runtime lists it once the platform has returned.
void TestEndToEnd::platformFromTheToolsMenu()
{
    TMainForm& form = *runtime_;
    QCOMPARE(form.currentSystem(), Sales);
    const QString copy = QStringLiteral("订单备份");
    Director director;
    // A timer's own handler never runs nested, so the platform's commands start from
    // its window's event loop rather than inside the script.
    director.expect<TDeveForm>([&](TDeveForm* platform) {
        QTimer::singleShot(0, platform, [platform] {
            platform->menuItem(QStringLiteral("创建数据库表"), QStringLiteral("复制旧表结构建新表"))->trigger();
        });
    });
    // The runtime's own dialog, which lists the copy under the system chosen in it.
    director.expect<TNewTableForm>([&](TNewTableForm* d) {
        QVERIFY(choose(d->sourceSystem(), Sales));
        QVERIFY(choose(d->sourceTable(), Orders));
        QVERIFY(choose(d->targetSystem(), Sales));
        d->nameBox()->setText(copy);
        d->okButton()->click();
    });
    director.expect<TDeveForm>([&](TDeveForm* platform) {
        QVERIFY(platform->displayedTable().isEmpty());
        platform->menuItem(QStringLiteral("文件"), QStringLiteral("退出"))->trigger();
    });
    messages_.shown.clear();
    form.menus().action(QStringLiteral("工具/系统开发平台"))->trigger();
    QVERIFY(director.allPlayed());
    QVERIFY2(director.surprises().isEmpty(), qPrintable(director.surprises().join(QLatin1Char(','))));
    QVERIFY(messages_.shown.isEmpty());

    // Back in the runtime: the catalogue is read again, no table is open.
    QVERIFY(form.currentTable().isEmpty());
    QCOMPARE(texts(form.menus().menu(QStringLiteral("数据库表"))),
             (QStringList{Orders, Orders + QStringLiteral("主从表"), Lines, copy}));
    itemOf(form.menus().menu(QStringLiteral("数据库表")), copy)->trigger();
    QCOMPARE(form.currentTable(), copy);
    QCOMPARE(form.fields().aliases,
             (QStringList{QStringLiteral("订单号"), QStringLiteral("客户"), QStringLiteral("地区"),
                          QStringLiteral("合计")}));
    QCOMPARE(form.dataModel()->rowCount(), 0);
    QCOMPARE(form.navigatorPanel()->rootItem()->childCount(), 1);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
