// The rule dialogs and the SQL data table dialog over a real system.

#include "devplatform/dialogs/AutoNumberDialog.h"
#include "devplatform/dialogs/FormulaDialog.h"
#include "devplatform/dialogs/RepeatPromptDialog.h"
#include "devplatform/dialogs/SqlDataTableDialog.h"
#include "tst_dlg_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kesto;
using namespace kesto::test;

namespace {

// Action texts in menu order.
QStringList captions(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << a->text();
    return out;
}

// Triggers the menu entry with the given caption.
bool pick(QMenu* menu, const QString& caption)
{
    // Only an exact caption match triggers. With no match it returns false without triggering
    // anything, so QVERIFY(pick(...)) fails on a missing entry.
    for (QAction* a : menu->actions()) {
        if (a->text() == caption) {
            a->trigger();
            return true;
        }
    }
    return false;
}

} // namespace

// As in the catalogue tests, each test function runs against a fresh DialogSystem from init and
// cleanup.
class TestRuleDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { sys_ = std::make_unique<DialogSystem>(); }
    void cleanup() { sys_.reset(); }

    void tablesByKeyAndUnreadableDictionary();
    void formulaMenus();
    void formulaComposedWrittenAndTaken();
    void formulaRefusals();
    void autoNumber();
    void repeatPrompt();
    void sqlDataTableWrite();
    void sqlDataTableEditAndDelete();

private:
    // The table combo is filled from the chosen system, so the system has to be chosen first.
    // CHOOSE returns from this void helper on failure, which still ends the calling test.
    template <typename Dialog>
    void chooseTable(Dialog& d, const QString& table)
    {
        CHOOSE(d.systemChoice(), Sales);
        CHOOSE(d.tableChoice(), table);
    }

    std::unique_ptr<DialogSystem> sys_;
};

void TestRuleDialogs::tablesByKeyAndUnreadableDictionary()
{
    RepeatPromptDialog d(*sys_->db);
    // Before a system is chosen, no tables are offered.
    QVERIFY(items(d.tableChoice()).isEmpty());
    CHOOSE(d.systemChoice(), Sales);
    // Rule dialogs list the keys, so the SQL data table is offered too.
    QCOMPARE(items(d.tableChoice()), QStringList({Orders, Items, Stock, SqlTable}));
    CHOOSE(d.tableChoice(), Orders);
    // Orders has five dictionary columns, so all five are offered as fields.
    QCOMPARE(items(d.fieldChoice()).size(), 5);
    // It has no dictionary: empty fields, no message.
    CHOOSE(d.tableChoice(), SqlTable);
    QVERIFY(items(d.fieldChoice()).isEmpty());
    QVERIFY(sys_->messenger.shown.isEmpty());
}

// The menus are checked before and after a table is chosen, because the field menu and the result
// choice depend on the table.
void TestRuleDialogs::formulaMenus()
{
    FormulaDialog d(*sys_->db);
    QCOMPARE(d.windowTitle(), QStringLiteral("计算公式设置"));
    QStringList titles;
    for (const QAction* a : d.menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles, QStringList({"插入字段", "插入运算符", "插入括号", "插入数字", "插入函数"}));
    QCOMPARE(captions(d.pieceMenu(FormulaMenu::Operators)), QStringList({" + ", " -", " *", " /"}));
    QCOMPARE(captions(d.pieceMenu(FormulaMenu::Digits)).size(), 10);
    QCOMPARE(captions(d.pieceMenu(FormulaMenu::Functions)),
             QStringList({"绝对值", "指数", "化整数", "自然对数", "平方根", "n次方"}));
    QVERIFY(captions(d.fieldMenu()).isEmpty());

    chooseTable(d, Items);
    // Only 结果型 columns can be results, while the field menu offers both the 计算型 and 结果型 columns of
    // Items. 单号, 商品 and 照片 are offered in neither.
    QCOMPARE(items(d.resultChoice()), QStringList({"金额", "税额"}));
    QCOMPARE(captions(d.fieldMenu()), QStringList({"数量", "单价", "金额", "税额"}));
    QVERIFY(pick(d.pieceMenu(FormulaMenu::Functions), QStringLiteral("n次方")));
    QVERIFY(pick(d.pieceMenu(FormulaMenu::Parentheses), QStringLiteral("(")));
    QVERIFY(pick(d.pieceMenu(FormulaMenu::Digits), QStringLiteral("7")));
    // The pieces are appended in the order they are picked, with no syntax check: the n次方
    // template, then "(", then "7".
    QCOMPARE(d.expressionBox()->text(), QStringLiteral("POWER(x,y)(7"));
    d.newEntryButton()->click();
    QVERIFY(d.expressionBox()->text().isEmpty());

    // Another table brings its own fields.
    CHOOSE(d.tableChoice(), Orders);
    // Orders has no 计算型 or 结果型 columns, so both lists empty out.
    QVERIFY(items(d.resultChoice()).isEmpty());
    QVERIFY(captions(d.fieldMenu()).isEmpty());
}

// The formula is written under the section 销售明细Formula, which joins the system and table names,
// with the result field as key and the expression as value. The entry list shows
// "result=expression".
void TestRuleDialogs::formulaComposedWrittenAndTaken()
{
    FormulaDialog d(*sys_->db);
    chooseTable(d, Items);
    CHOOSE(d.resultChoice(), QStringLiteral("金额"));
    QVERIFY(pick(d.fieldMenu(), QStringLiteral("数量")));
    QVERIFY(pick(d.pieceMenu(FormulaMenu::Operators), QStringLiteral(" *")));
    QVERIFY(pick(d.fieldMenu(), QStringLiteral("单价")));
    // The operator caption " *" adds just "*", so 数量, " *" and 单价 give "数量*单价".
    QCOMPARE(d.expressionBox()->text(), QStringLiteral("数量*单价"));
    d.okButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Info, QStringLiteral("设置完成！  "), QStringLiteral("设置完成  "));
    QCOMPARE(DialogSystem::value(QStringLiteral("销售明细Formula"), QStringLiteral("金额")), QStringLiteral("数量*单价"));
    QCOMPARE(lines(d.entryList()), QStringList({"金额=数量*单价"}));

    // Another result field starts with an empty expression.
    CHOOSE(d.resultChoice(), QStringLiteral("税额"));
    QVERIFY(d.expressionBox()->text().isEmpty());
    d.expressionBox()->setText(QStringLiteral("金额*0.17"));
    d.okButton()->click();
    QCOMPARE(lines(d.entryList()), QStringList({"金额=数量*单价", "税额=金额*0.17"}));

    // A clicked line comes back into the controls.
    Q_EMIT d.entryList()->itemClicked(d.entryList()->item(0));
    QCOMPARE(d.resultChoice()->currentText(), QStringLiteral("金额"));
    QCOMPARE(d.expressionBox()->text(), QStringLiteral("数量*单价"));

    // Rewriting keeps the entry's place.
    d.expressionBox()->setText(QStringLiteral("数量*单价*2"));
    d.okButton()->click();
    // 金额 keeps its first place ahead of 税额 after being rewritten.
    QCOMPARE(DialogSystem::keys(QStringLiteral("销售明细Formula")), QStringList({"金额", "税额"}));
    QCOMPARE(DialogSystem::value(QStringLiteral("销售明细Formula"), QStringLiteral("金额")), QStringLiteral("数量*单价*2"));

    d.entryList()->setCurrentRow(1);
    // Deleting the current row removes its key from the ini and its line from the list.
    d.deleteButton()->click();
    QCOMPARE(DialogSystem::keys(QStringLiteral("销售明细Formula")), QStringList({"金额"}));
    QCOMPARE(lines(d.entryList()), QStringList({"金额=数量*单价*2"}));
}

void TestRuleDialogs::formulaRefusals()
{
    FormulaDialog d(*sys_->db);
    chooseTable(d, Items);
    // "1" is typed first, so the missing result field is the only thing wrong at the first click.
    d.expressionBox()->setText(QStringLiteral("1"));
    d.okButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有设置结果字段！  "), QStringLiteral("没有设置结果字段  "));
    CHOOSE(d.resultChoice(), QStringLiteral("金额"));
    // Choosing a result field clears the expression, as seen in the test before, so the "1" is
    // gone and this click is refused for a missing formula.
    d.okButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("沒有設置公式！  "), QStringLiteral("沒有設置公式  "));
    QVERIFY(DialogSystem::keys(QStringLiteral("销售明细Formula")).isEmpty());
}

void TestRuleDialogs::autoNumber()
{
    AutoNumberDialog d(*sys_->db);
    QCOMPARE(d.windowTitle(), QStringLiteral("自动编号设置"));
    QCOMPARE(items(d.styleChoice()), Rules::numberingStyles());
    chooseTable(d, Orders);
    // Only 字符型 columns are offered, so 合计, 日期 and 备注 of Orders are left out.
    QCOMPARE(items(d.fieldChoice()), QStringList({"单号", "客户"})); // text fields only

    d.okButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有设置自动编号字段！  "), QStringLiteral("提示信息  "));

    CHOOSE(d.fieldChoice(), QStringLiteral("单号"));
    CHOOSE(d.styleChoice(), QStringLiteral("年月日连续编号"));
    d.prefixBox()->setText(QStringLiteral("DD"));
    // A prefix is joined to the style with "+", so DD and 年月日连续编号 are stored as "DD+年月日连续编号".
    d.okButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Info, QStringLiteral("设置完成！  "), QStringLiteral("设置完成  "));
    // New entry clears the prefix, so the second rule is stored as the bare style.
    d.newEntryButton()->click();
    QVERIFY(d.prefixBox()->text().isEmpty());
    CHOOSE(d.fieldChoice(), QStringLiteral("客户"));
    CHOOSE(d.styleChoice(), QStringLiteral("连续编号"));
    d.okButton()->click();
    // The AutoID section is named after the table alone, unlike the Formula section, which also
    // carries the system.
    QCOMPARE(DialogSystem::value(QStringLiteral("订单AutoID"), QStringLiteral("单号")), QStringLiteral("DD+年月日连续编号"));
    QCOMPARE(DialogSystem::value(QStringLiteral("订单AutoID"), QStringLiteral("客户")), QStringLiteral("连续编号"));
    QCOMPARE(lines(d.entryList()), QStringList({"单号=DD+年月日连续编号", "客户=连续编号"}));

    d.entryList()->setCurrentRow(0);
    d.deleteButton()->click();
    QCOMPARE(DialogSystem::keys(QStringLiteral("订单AutoID")), QStringList({"客户"}));
}

void TestRuleDialogs::repeatPrompt()
{
    RepeatPromptDialog d(*sys_->db);
    QCOMPARE(d.windowTitle(), QStringLiteral("字段值重名提示设置"));
    chooseTable(d, Stock);
    // Unlike auto numbering, every field is offered whatever its type.
    QCOMPARE(items(d.fieldChoice()), QStringList({"商品", "库存数量", "更新时间"}));
    d.okButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Warning, QStringLiteral("没有设置重名提示字段！  "), QStringLiteral("提示信息  "));
    CHOOSE(d.fieldChoice(), QStringLiteral("商品"));
    d.okButton()->click();
    QCOMPARE_SHOWN(sys_->messenger, Info, QStringLiteral("设置完成！  "), QStringLiteral("设置完成  "));
    // A repeat-name rule stores the field as both key and value.
    QCOMPARE(DialogSystem::value(QStringLiteral("库存RepeatName"), QStringLiteral("商品")), QStringLiteral("商品"));
    QCOMPARE(lines(d.entryList()), QStringList({"商品"}));
    d.newEntryButton()->click();
    // New entry clears the field choice to index -1 rather than to the first field.
    QCOMPARE(d.fieldChoice()->currentIndex(), -1);
    SELECT(d.entryList(), QStringLiteral("商品"));
    d.deleteButton()->click();
    QVERIFY(lines(d.entryList()).isEmpty());
    QVERIFY(DialogSystem::keys(QStringLiteral("库存RepeatName")).isEmpty());
}

void TestRuleDialogs::sqlDataTableWrite()
{
    SqlDataTableDialog d(*sys_->db);
    QCOMPARE(d.records().size(), 1);
    QCOMPARE(d.tableBox()->text(), SqlTable);
    // `!enabled == checked` parses as `(!enabled) == checked`, so the source choice is disabled
    // exactly when the record is enterable.
    QVERIFY(!d.sourceChoice()->isEnabled() == d.enterableBox()->isChecked());

    d.addButton()->click();
    QCOMPARE(int(d.mode()), int(SqlDataTableDialog::Mode::Insert));
    QVERIFY(d.tableBox()->text().isEmpty());
    CHOOSE(d.systemChoice(), Store);
    // The source choice lists the chosen system's table keys, which for 仓库 is just Stock.
    QCOMPARE(items(d.sourceChoice()), QStringList({Stock})); // the system's tables by key
    d.tableBox()->setText(QStringLiteral("库存汇总"));
    CHOOSE(d.sourceChoice(), Stock);
    d.enterableBox()->setChecked(true);
    QVERIFY(!d.sourceChoice()->isEnabled());
    d.enterableBox()->setChecked(false);
    QVERIFY(d.sourceChoice()->isEnabled());
    d.sqlBox()->setPlainText(QStringLiteral("SELECT 商品, SUM(库存数量) FROM 库存 GROUP BY 商品"));
    d.writeButton()->click();
    QVERIFY(sys_->messenger.shown.isEmpty());

    QCOMPARE(d.records().size(), 2);
    QCOMPARE(int(d.mode()), int(SqlDataTableDialog::Mode::Browse));
    QCOMPARE(d.records()[d.currentRecord()].table, QStringLiteral("库存汇总"));
    // Writing the record sets the system's SysName value to the new table name and lists the table
    // in 仓库Table with the enterable flag as "False". SourceTable then maps the name to Stock.
    QCOMPARE(DialogSystem::value(QStringLiteral("SysName"), Store), QStringLiteral("库存汇总"));
    QCOMPARE(DialogSystem::value(QStringLiteral("仓库Table"), QStringLiteral("库存汇总")), QStringLiteral("False"));
    QCOMPARE(DialogSystem::value(QStringLiteral("SourceTable"), QStringLiteral("库存汇总")), Stock);

    // A refused record stays in the boxes.
    d.addButton()->click();
    d.writeButton()->click();
    // One message in all: the first write showed nothing, and the empty second record got one
    // warning.
    QCOMPARE(sys_->messenger.shown.size(), 1);
    QCOMPARE(int(sys_->messenger.shown.last().kind), int(Messenger::Kind::Warning));
    // The refused record is not added, and the mode and boxes are left as they were.
    QCOMPARE(d.records().size(), 2);
}

void TestRuleDialogs::sqlDataTableEditAndDelete()
{
    SqlDataTableDialog d(*sys_->db);
    // Shows the fixture's only record before editing it.
    d.showRecord(0);
    d.editButton()->click();
    QCOMPARE(int(d.mode()), int(SqlDataTableDialog::Mode::Edit));
    d.enterableBox()->setChecked(true);
    d.writeButton()->click();
    QCOMPARE(d.records().size(), 1);
    QVERIFY(d.records()[0].enterable);
    // Editing rewrites the record in place, with its enterable flag stored as "True" in the
    // system's table list.
    QCOMPARE(DialogSystem::value(QStringLiteral("销售Table"), SqlTable), QStringLiteral("True"));
    // With enterable set, no SourceTable key is left for the table.
    QVERIFY(!DialogSystem::ini().keyExists(QStringLiteral("SourceTable"), SqlTable));

    d.deleteButton()->click();
    QVERIFY(d.records().isEmpty());
    // Deleting the last record leaves no current record, -1, and clears the boxes.
    QCOMPARE(d.currentRecord(), -1);
    QVERIFY(d.tableBox()->text().isEmpty());
    // The catalogue keeps its entries.
    QCOMPARE(DialogSystem::value(QStringLiteral("销售Table"), SqlTable), QStringLiteral("True"));
}

QTEST_MAIN(TestRuleDialogs)
#include "tst_dlg_rules.moc"
