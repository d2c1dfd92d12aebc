/*
 * Tests the table designer (TSetDBForm) and the two forms that change an existing table (TReDBForm
 * and TReFieldForm), each against a new system built in a temporary folder. init builds the system
 * and installs a RecordingMessenger; its scripted inputs and answers reply to the forms' prompts
 * and questions, and it records every message shown. Most checks read the stored field dictionary,
 * the database columns or the catalogue, not only the form. makeTable builds a table the way the
 * designer does, so a test can start from a known dictionary, data table and system entry.
 */
#include "controls/Messenger.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "core/setup/SystemSetup.h"
#include "devplatform/DictionaryModel.h"
#include "devplatform/TReDBForm.h"
#include "devplatform/TReFieldForm.h"
#include "devplatform/TSetDBForm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using kesto::DictionaryModel;
using kesto::FieldEntry;
using kesto::Messenger;
using kesto::TSetDBForm;

namespace {

// The trailing spaces belong to the caption, so they must stay for every caption comparison to
// match.
const QString Warning = QStringLiteral("警告  ");

// Keeps the stored order, so a comparison checks both the names and their order.
QStringList names(const QList<FieldEntry>& rows)
{
    QStringList out;
    for (const FieldEntry& e : rows)
        out.append(e.FName);
    return out;
}

// Reads the real table's columns, so a check can tell the table apart from its dictionary.
QStringList columnNames(kesto::Database& db, const QString& table)
{
    QStringList out;
    for (const kesto::ColumnInfo& c : db.columns(table))
        out.append(c.name);
    return out;
}

// Alias and name are the same; the type defaults to the character type unless a test passes
// another.
FieldEntry field(int id, const QString& name, const QString& type = QStringLiteral("字符型"))
{
    FieldEntry e = FieldEntry::newEntry(id - 1);
    e.FName = name;
    e.FAlias = name;
    e.DType = type;
    return e;
}

} // namespace

class TestSetDBForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newNameToCreatedTable();
    void newNameOverAnExistingTable();
    void newNameNeverLosesRowsSilently_data();
    void newNameNeverLosesRowsSilently();
    void confirmOverATableWithRowsAsks();
    void saveAsAndDeleteTemplates();
    void templateMenuOpensTemplates();
    void rowCommands();
    void choiceEditorFollowsTheCell();
    void addAndDropColumns();
    void gridRenamesAndRetypesColumns();
    void addColumnRefusals_data();
    void addColumnRefusals();
    void fieldSettingsChecks();

private:
    // A table made as the designer makes it, listed in the system "销售".
    void makeTable(const QString& name, const QList<FieldEntry>& rows);

    // A pointer so that init can make a new folder for each test and cleanup can remove it.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<kesto::Database> db_;
    kesto::RecordingMessenger messages_;
};

void TestSetDBForm::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    db_ = kesto::initSystem(dir_->path(), QStringLiteral("admin"), QStringLiteral("secret"));
    // A new recorder for each test, so no scripted reply or recorded message carries over from the
    // test before.
    messages_ = kesto::RecordingMessenger();
    Messenger::install(&messages_);
}

void TestSetDBForm::cleanup()
{
    // The messenger goes first, then the database is closed before the folder it was built in is
    // removed.
    Messenger::install(nullptr);
    db_.reset();
    dir_.reset();
}

// The dictionary is created and filled before the data table is made from it; the dictionary lives
// in a table named after the data table plus "b", as the checks on 产品b and 会员b show.
void TestSetDBForm::makeTable(const QString& name, const QList<FieldEntry>& rows)
{
    kesto::FieldDictionary dict(*db_);
    QVERIFY(dict.createDictionary(name));
    dict.writeEntries(name, rows);
    QVERIFY(dict.createDataTable(name));
    kesto::Catalogue(kesto::Folders::dataIni(), kesto::Folders::programIni(), *db_)
        .addTableToSystem(name, QStringLiteral("销售"), true);
}

void TestSetDBForm::newNameToCreatedTable()
{
    TSetDBForm form(*db_);
    DictionaryModel* m = form.model();
    const int name = m->indexOf(DictionaryModel::FName);
    const int key = m->indexOf(DictionaryModel::FKey);
    const int style = m->indexOf(DictionaryModel::FStyle);

    // The only scripted input replies to the name prompt, whose caption and text are checked
    // below.
    messages_.inputs = {QStringLiteral("客户")};
    form.newTemplate();
    QCOMPARE(form.windowTitle(), QStringLiteral("客户"));
    QCOMPARE(messages_.shown.first().caption, QStringLiteral("输入数据库表名称"));
    QCOMPARE(messages_.shown.first().text, QStringLiteral("数据库表名称"));
    // A new template starts with one row whose ID is 1, and the catalogue lists it as a template
    // at once.
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->rows()[0].ID, std::optional<int>(1));
    QVERIFY(kesto::Catalogue(kesto::Folders::dataIni(), kesto::Folders::programIni(), *db_)
                .templates()
                .contains(QStringLiteral("客户")));

    m->setData(m->index(0, name), QStringLiteral("编号"));
    form.appendRow();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->rows()[1].ID, std::optional<int>(2));
    // A key in the second position is refused on the way.
    m->setData(m->index(1, name), QStringLiteral("名称"));
    m->setData(m->index(1, key), QStringLiteral("是"));
    messages_.shown.clear();
    // appendRow checks the current row first: the key in row 2 is refused with a warning, and no
    // row is added.
    form.appendRow();
    QCOMPARE(messages_.lastText(), QStringLiteral("关键字段必须放在第一个字段位置！  "));
    QCOMPARE(messages_.lastCaption(), Warning);
    QCOMPARE(m->rowCount(), 2);

    m->setData(m->index(1, key), QStringLiteral("否"));
    form.appendRow();
    m->setData(m->index(2, name), QStringLiteral("类别"));
    m->setData(m->index(2, style), QStringLiteral("单选下拉框"));
    form.appendRow(); // refused: no choices yet
    QCOMPARE(messages_.lastText(), QStringLiteral("输入框样式为下拉框时下拉框内容不能为空！  "));

    // Moving into the choices cell of a drop-down row shows the floating choice editor over the
    // grid.
    form.setCurrentCell(2, m->indexOf(DictionaryModel::FSelect));
    QVERIFY(!form.choiceEditor()->isHidden());
    form.choiceEditor()->setPlainText(QStringLiteral("批发\n零售"));
    // Lines typed with "\n" are stored with "\r\n": "批发\n零售" becomes "批发\r\n零售".
    QCOMPARE(m->rows()[2].FSelect, QStringLiteral("批发\r\n零售"));
    form.appendRow(); // leaves an untouched row, which is not a field
    QCOMPARE(m->rowCount(), 4);
    // Rows are written to the dictionary as they are edited, so all three fields are stored before
    // confirm; the fourth, untouched row is not.
    QCOMPARE(names(kesto::FieldDictionary(*db_).entries(QStringLiteral("客户"))),
             QStringList({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("类别")}));

    messages_.shown.clear();
    // Even the success message comes with the warning caption.
    form.confirm();
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库表创建成功！  "));
    QCOMPARE(messages_.lastCaption(), Warning);
    QVERIFY(form.tableCreated());
    QCOMPARE(form.currentName(), QStringLiteral("客户"));
    // The columns follow the dictionary's row order.
    QCOMPARE(columnNames(*db_, QStringLiteral("客户")),
             QStringList({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("类别")}));
    const QList<FieldEntry> stored = kesto::FieldDictionary(*db_).entries(QStringLiteral("客户"));
    QCOMPARE(stored[2].FAlias, QStringLiteral("类别"));
}

void TestSetDBForm::newNameOverAnExistingTable()
{
    makeTable(QStringLiteral("订单"), {field(1, QStringLiteral("单号"))});
    TSetDBForm form(*db_);

    // A table and its dictionary without rows: the designer's own question.
    messages_.inputs = {QStringLiteral("订单")};
    // Cancel keeps the table, and no dictionary is opened.
    messages_.answers = {Messenger::Answer::Cancel};
    form.newTemplate();
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库文件已经存在，是否要重新创建?  "));
    QVERIFY(!form.dictionaryOpen());
    QVERIFY(db_->tableExists(QStringLiteral("订单")));

    messages_.inputs = {QStringLiteral("订单")};
    form.newTemplate(); // OK this time
    // With no scripted answer the default button is taken: the table is dropped and its dictionary
    // is left empty.
    QVERIFY(!db_->tableExists(QStringLiteral("订单")));
    QVERIFY(form.dictionaryOpen());
    QVERIFY(kesto::FieldDictionary(*db_).entries(QStringLiteral("订单")).isEmpty());

    // Only a dictionary left over (a template): asked the same way, not replaced silently.
    messages_.shown.clear();
    messages_.inputs = {QStringLiteral("订单")};
    form.newTemplate();
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库文件已经存在，是否要重新创建?  "));
    QVERIFY(form.dictionaryOpen());

    messages_.shown.clear();
    form.newTemplate(); // an empty answer ends the command
    // The only message is the name prompt itself; no question follows.
    QCOMPARE(messages_.shown.size(), 1);
    QVERIFY(form.dictionaryOpen());
}

// "新建" never drops a table that holds rows without a question naming it and its rows
// (default: no), and never touches the system tables or another table's dictionary.
void TestSetDBForm::newNameNeverLosesRowsSilently_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withDictionary");
    QTest::addColumn<int>("answer"); // -1: no scripted answer (the default button)
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("dropped");
    const QString rows2 = QStringLiteral("数据库表“旧账”中有2条记录，重新创建将删除这些记录，是否继续?  ");
    // Names of system tables are refused outright, before any question about rows.
    QTest::newRow("system table") << "UserPopedom" << false << -1
                                  << "“UserPopedom”是系统表，不能用作数据库表名称！  " << false;
    QTest::newRow("system table, other case") << "special" << false << -1
                                              << "“special”是系统表，不能用作数据库表名称！  " << false;
    QTest::newRow("rows, default answer") << "旧账" << false << -1 << rows2 << false;
    // Here a dictionary exists too, and No keeps both it and the rows.
    QTest::newRow("rows, no") << "旧账" << true << int(Messenger::Answer::No) << rows2 << false;
    QTest::newRow("rows, yes") << "旧账" << false << int(Messenger::Answer::Yes) << rows2 << true;
    QTest::newRow("rows and dictionary, yes") << "旧账" << true << int(Messenger::Answer::Yes) << rows2 << true;
    // Needs withDictionary true: "旧账b" is then the dictionary of 旧账 and is refused as a table
    // name.
    QTest::newRow("another table's dictionary") << "旧账b" << true << -1
                                                << "“旧账b”是“旧账”的字段字典，不能用作数据库表名称！  " << false;
}

void TestSetDBForm::newNameNeverLosesRowsSilently()
{
    QFETCH(QString, name);
    QFETCH(bool, withDictionary);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(bool, dropped);
    // Without a dictionary the table is made by plain SQL; both cases then hold the same two rows.
    if (withDictionary)
        makeTable(QStringLiteral("旧账"), {field(1, QStringLiteral("摘要"))});
    else
        db_->exec(QStringLiteral("Create Table 旧账(摘要 Varchar(20))"));
    db_->exec(QStringLiteral("INSERT INTO 旧账 VALUES ('一'), ('二')"));
    // Taken before the command, so any table that is added or dropped on a refusal shows up in the
    // comparison below.
    const QStringList systemTables = db_->tableNames();

    TSetDBForm form(*db_);
    messages_.inputs = {name};
    if (answer >= 0)
        messages_.answers = {Messenger::Answer(answer)};
    form.newTemplate();
    QCOMPARE(messages_.lastText(), shown);
    QCOMPARE(messages_.lastCaption(), Warning);
    // A new dictionary is opened only when the old table was dropped.
    QCOMPARE(form.dictionaryOpen(), dropped);
    kesto::FieldDictionary dict(*db_);
    if (dropped) {
        QVERIFY(!db_->tableExists(QStringLiteral("旧账")));
        QVERIFY(dict.entries(QStringLiteral("旧账")).isEmpty());
    } else {
        QCOMPARE(dict.rowCount(QStringLiteral("旧账")), 2);
        QCOMPARE(dict.dictionaryExists(QStringLiteral("旧账")), withDictionary);
        QCOMPARE(db_->tableNames(), systemTables);
        // The system table still holds the single row it held before the command.
        QCOMPARE(dict.rowCount(QStringLiteral("UserPopedom")), 1);
    }
}

// "确定" over a table with rows asks with the table and its rows (default: no).
void TestSetDBForm::confirmOverATableWithRowsAsks()
{
    makeTable(QStringLiteral("订单"), {field(1, QStringLiteral("单号"))});
    db_->exec(QStringLiteral("INSERT INTO 订单 VALUES ('A1'), ('A2'), ('A3')"));
    TSetDBForm form(*db_);
    // The stored dictionary is loaded, and a second field is then added to it.
    form.openTemplate(QStringLiteral("订单"));
    form.appendRow();
    form.model()->setData(form.model()->index(1, form.model()->indexOf(DictionaryModel::FName)), QStringLiteral("金额"));

    // No scripted answer, so the default No is taken: three rows and the single column stay.
    form.confirm();
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库表“订单”中有3条记录，重新创建将删除这些记录，是否继续?  "));
    QVERIFY(!form.tableCreated());
    QCOMPARE(kesto::FieldDictionary(*db_).rowCount(QStringLiteral("订单")), 3);
    QCOMPARE(columnNames(*db_, QStringLiteral("订单")), QStringList{QStringLiteral("单号")});

    // Yes recreates the table from the dictionary, now with both columns.
    messages_.answers = {Messenger::Answer::Yes};
    form.confirm();
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库表创建成功！  "));
    QVERIFY(form.tableCreated());
    QCOMPARE(columnNames(*db_, QStringLiteral("订单")), (QStringList{QStringLiteral("单号"), QStringLiteral("金额")}));
}

void TestSetDBForm::saveAsAndDeleteTemplates()
{
    makeTable(QStringLiteral("产品"), {field(1, QStringLiteral("代码")), field(2, QStringLiteral("品名"))});
    kesto::Catalogue cat(kesto::Folders::dataIni(), kesto::Folders::programIni(), *db_);
    cat.addTemplate(QStringLiteral("产品"));
    TSetDBForm form(*db_);
    form.openTemplate(QStringLiteral("产品"));
    QCOMPARE(form.windowTitle(), QStringLiteral("产品"));

    messages_.inputs = {QStringLiteral("产品副本")};
    // The entries are copied under the new name, which becomes the form's current name.
    form.saveTemplateAs();
    QCOMPARE(form.currentName(), QStringLiteral("产品副本"));
    QCOMPARE(names(kesto::FieldDictionary(*db_).entries(QStringLiteral("产品副本"))),
             QStringList({QStringLiteral("代码"), QStringLiteral("品名")}));
    QVERIFY(cat.templates().contains(QStringLiteral("产品副本")));

    // Over an existing dictionary: Cancel keeps it, OK replaces it.
    form.openTemplate(QStringLiteral("产品"));
    messages_.inputs = {QStringLiteral("产品副本")};
    messages_.answers = {Messenger::Answer::Cancel};
    // Cancel leaves the form on the template it had open.
    form.saveTemplateAs();
    QCOMPARE(messages_.lastText(), QStringLiteral("数据库表已经存在，是否要覆盖?  "));
    QCOMPARE(form.currentName(), QStringLiteral("产品"));

    // Under the name of a live table the question names the table (default: no).
    form.openTemplate(QStringLiteral("产品副本"));
    messages_.inputs = {QStringLiteral("产品")};
    // No scripted answer takes the default No, so the form keeps 产品副本.
    form.saveTemplateAs();
    // The text comes from FieldDictionary::replaceTableDictionaryQuestion; the literal below fixes
    // its wording, which names the dictionary table 产品b.
    QCOMPARE(messages_.lastText(), kesto::FieldDictionary::replaceTableDictionaryQuestion(QStringLiteral("产品")));
    QCOMPARE(messages_.lastText(),
             QStringLiteral("“产品b”是数据库表“产品”的字段字典，覆盖后该表的字段名称、输入框样式和下拉框内容将被替换，是否要覆盖?  "));
    QCOMPARE(form.currentName(), QStringLiteral("产品副本"));
    form.openTemplate(QStringLiteral("产品"));

    // Under its own name nothing is dropped.
    messages_.inputs = {QStringLiteral("产品")};
    form.saveTemplateAs();
    QCOMPARE(kesto::FieldDictionary(*db_).entries(QStringLiteral("产品")).size(), 2);

    // The table exists: refused, and the dictionary stays.
    messages_.shown.clear();
    // 产品 has a data table, so a single refusal is shown and no question is asked.
    form.deleteTemplate();
    QCOMPARE(messages_.lastText(), QStringLiteral("此模板已被系统使用，不能删除！  "));
    QCOMPARE(messages_.lastCaption(), QStringLiteral("文件打开出错   "));
    QCOMPARE(messages_.shown.size(), 1);
    QVERIFY(db_->tableExists(QStringLiteral("产品b")));
    QVERIFY(cat.templates().contains(QStringLiteral("产品")));

    // A template without a table: Cancel keeps it, OK deletes dictionary, entry and item.
    form.openTemplate(QStringLiteral("产品副本"));
    messages_.answers = {Messenger::Answer::Cancel};
    // Cancel keeps the dictionary table 产品副本b.
    form.deleteTemplate();
    QCOMPARE(messages_.lastText(), QStringLiteral("确实要删除模板吗?  "));
    QVERIFY(db_->tableExists(QStringLiteral("产品副本b")));
    // With no scripted answer this goes ahead: the dictionary table, the template entry and the
    // menu item go, and the form clears its name and title.
    form.deleteTemplate();
    QVERIFY(!db_->tableExists(QStringLiteral("产品副本b")));
    QVERIFY(!cat.templates().contains(QStringLiteral("产品副本")));
    QVERIFY(form.currentName().isEmpty());
    QVERIFY(form.windowTitle().isEmpty());
    for (QAction* a : form.templateMenu()->actions())
        QVERIFY(a->text() != QStringLiteral("产品副本"));
}

void TestSetDBForm::templateMenuOpensTemplates()
{
    makeTable(QStringLiteral("仓库"), {field(1, QStringLiteral("库号"))});
    kesto::Catalogue(kesto::Folders::dataIni(), kesto::Folders::programIni(), *db_).addTemplate(QStringLiteral("仓库"));
    // 已删 is listed as a template, but no dictionary was ever made for it.
    kesto::Catalogue(kesto::Folders::dataIni(), kesto::Folders::programIni(), *db_).addTemplate(QStringLiteral("已删"));
    TSetDBForm form(*db_);
    QStringList items;
    for (QAction* a : form.templateMenu()->actions())
        items.append(a->text());
    // The menu lists templates in the order they were added.
    QCOMPARE(items, QStringList({QStringLiteral("仓库"), QStringLiteral("已删")}));

    form.templateMenu()->actions()[0]->trigger();
    QCOMPARE(form.currentName(), QStringLiteral("仓库"));
    QCOMPARE(form.model()->rowCount(), 1);
    form.templateMenu()->actions()[1]->trigger();
    // Opening a template without a dictionary warns and leaves the form on 仓库.
    QCOMPARE(messages_.lastText(), QStringLiteral(" 模板不存在！ "));
    QCOMPARE(messages_.lastCaption(), Warning);
    QCOMPARE(form.currentName(), QStringLiteral("仓库"));
}

void TestSetDBForm::rowCommands()
{
    kesto::FieldDictionary dict(*db_);
    // Only a dictionary is made here, with no data table or system entry.
    QVERIFY(dict.createDictionary(QStringLiteral("模")));
    dict.writeEntries(QStringLiteral("模"),
                      {field(1, QStringLiteral("a")), field(2, QStringLiteral("b")), field(3, QStringLiteral("c"))});
    TSetDBForm form(*db_);
    form.openTemplate(QStringLiteral("模"));
    auto stored = [&] { return names(dict.entries(QStringLiteral("模"))).join(QLatin1Char(',')); };

    // Row commands act on the current row; column 1 is used throughout.
    form.setCurrentCell(0, 1);
    form.moveUp(); // first row: nothing
    QCOMPARE(stored(), QStringLiteral("a,b,c"));
    // The move is stored at once, and the current row follows the moved row to 1.
    form.moveDown();
    QCOMPARE(stored(), QStringLiteral("b,a,c"));
    QCOMPARE(form.currentRow(), 1);
    QCOMPARE(dict.entries(QStringLiteral("模"))[0].ID, std::optional<int>(2)); // ID moves with its row
    form.setCurrentCell(2, 1);
    form.moveDown(); // last row: nothing
    QCOMPARE(stored(), QStringLiteral("b,a,c"));

    // renumber sets each ID to its row position, so b, now first, gets ID 1.
    form.renumber();
    QCOMPARE(dict.entries(QStringLiteral("模"))[0].ID, std::optional<int>(1));

    form.setCurrentCell(1, 1);
    form.insertRow(); // untouched: not stored
    QCOMPARE(form.model()->rowCount(), 4);
    // The inserted row takes ID 4, one after the three renumbered IDs.
    QCOMPARE(form.model()->rows()[1].ID, std::optional<int>(4));
    QCOMPARE(stored(), QStringLiteral("b,a,c"));
    // Naming the new row stores it at its place in the grid.
    form.model()->setData(form.model()->index(1, 1), QStringLiteral("x"));
    QCOMPARE(stored(), QStringLiteral("b,x,a,c"));

    messages_.answers = {Messenger::Answer::Cancel};
    form.deleteRow();
    QCOMPARE(messages_.lastText(), QStringLiteral("确实要删除吗?  "));
    QCOMPARE(stored(), QStringLiteral("b,x,a,c"));
    // With no scripted answer the current row, x, is deleted.
    form.deleteRow();
    QCOMPARE(stored(), QStringLiteral("b,a,c"));

    form.cancelDesign(); // edits stay in the template
    QVERIFY(!form.tableCreated());
    QCOMPARE(stored(), QStringLiteral("b,a,c"));
}

void TestSetDBForm::choiceEditorFollowsTheCell()
{
    kesto::FieldDictionary dict(*db_);
    QVERIFY(dict.createDictionary(QStringLiteral("选")));
    FieldEntry drop = field(1, QStringLiteral("级别"));
    drop.FStyle = QStringLiteral("多选下拉框");
    drop.FSelect = QStringLiteral("高\r\n低");
    dict.writeEntries(QStringLiteral("选"), {drop, field(2, QStringLiteral("说明"))});
    TSetDBForm form(*db_);
    form.show();
    form.openTemplate(QStringLiteral("选"));
    const int choices = form.model()->indexOf(DictionaryModel::FSelect);

    form.setCurrentCell(0, choices);
    QVERIFY(!form.choiceEditor()->isHidden());
    // The stored "\r\n" shows as "\n" in the editor.
    QCOMPARE(form.choiceEditor()->toPlainText(), QStringLiteral("高\n低"));
    QCOMPARE(form.choiceEditor()->size(), QSize(200, 104));
    // Example: a cell at x 300 in a viewport 20 px into the grid, with the grid at x 10, puts the
    // editor at 300 + 20 + 10 - 260 = 70, and 2 px below the cell's top.
    const QRect cell = form.grid()->visualRect(form.model()->index(0, choices));
    const QPoint cellInGrid = cell.topLeft() + form.grid()->viewport()->pos();
    QCOMPARE(form.choiceEditor()->pos(),
             QPoint(cellInGrid.x() + form.grid()->x() - 260, cellInGrid.y() + form.grid()->y() + 2));

    form.setCurrentCell(0, 1); // another column
    QVERIFY(form.choiceEditor()->isHidden());
    // Row 1 has a text box, so even its choices cell keeps the editor hidden.
    form.setCurrentCell(1, choices); // a row with a text box
    QVERIFY(form.choiceEditor()->isHidden());
}

void TestSetDBForm::addAndDropColumns()
{
    makeTable(QStringLiteral("员工"), {field(1, QStringLiteral("工号")), field(2, QStringLiteral("姓名"))});
    kesto::TReDBForm form(*db_);
    // Choosing the system fills the table list with that system's tables; here 员工 is the only one.
    form.systemBox()->setCurrentText(QStringLiteral("销售"));
    QCOMPARE(form.tableBox()->count(), 1);
    form.tableBox()->setCurrentIndex(0);
    QCOMPARE(form.model()->rowCount(), 2);

    // Position 3 comes after the two existing fields; the new column is added last in the
    // database, and 时间型 is declared as TIME.
    form.positionEdit()->setText(QStringLiteral("3"));
    form.nameEdit()->setText(QStringLiteral("到岗"));
    form.typeBox()->setCurrentText(QStringLiteral("时间型"));
    form.addField();
    QCOMPARE(messages_.lastText(), QStringLiteral("增加字段完毕！  "));
    QCOMPARE(messages_.lastCaption(), Warning);
    QCOMPARE(columnNames(*db_, QStringLiteral("员工")).last(), QStringLiteral("到岗"));
    QCOMPARE(form.model()->rowCount(), 3);
    QCOMPARE(db_->columns(QStringLiteral("员工")).last().declaredType.toUpper(), QStringLiteral("TIME"));

    // Row 1 is 姓名; dropField asks first and then removes both the column and its dictionary row.
    form.grid()->setCurrentIndex(form.model()->index(1, 1));
    messages_.answers = {Messenger::Answer::Cancel};
    form.dropField();
    QCOMPARE(messages_.lastText(), QStringLiteral("确实要删除吗?  "));
    QCOMPARE(columnNames(*db_, QStringLiteral("员工")).size(), 3);
    // With no scripted answer the drop goes ahead.
    form.dropField();
    QCOMPARE(columnNames(*db_, QStringLiteral("员工")),
             QStringList({QStringLiteral("工号"), QStringLiteral("到岗")}));
    QCOMPARE(names(kesto::FieldDictionary(*db_).entries(QStringLiteral("员工"))),
             QStringList({QStringLiteral("工号"), QStringLiteral("到岗")}));
}

// A new name or type typed into the grid of "修改数据库表结构" changes the column too;
// a value that cannot convert stops the change with the table as it was.
void TestSetDBForm::gridRenamesAndRetypesColumns()
{
    FieldEntry memo = field(2, QStringLiteral("备注"));
    memo.FStyle = QStringLiteral("单选下拉框");
    memo.FSelect = QStringLiteral("甲\r\n乙");
    makeTable(QStringLiteral("员工"), {field(1, QStringLiteral("工号")), memo});
    // 'x9' cannot become an integer, so it blocks the retype below until it is deleted.
    db_->exec(QStringLiteral("INSERT INTO 员工 VALUES ('7', '甲'), ('x9', '乙')"));
    kesto::TReDBForm form(*db_);
    form.systemBox()->setCurrentText(QStringLiteral("销售"));
    form.tableBox()->setCurrentIndex(0);
    DictionaryModel* m = form.model();
    const int name = m->indexOf(DictionaryModel::FName);
    const int type = m->indexOf(DictionaryModel::DType);

    // Renaming in the grid renames the column and keeps its data and its drop-down choices.
    m->setData(m->index(1, name), QStringLiteral("说明"));
    QCOMPARE(columnNames(*db_, QStringLiteral("员工")), (QStringList{QStringLiteral("工号"), QStringLiteral("说明")}));
    const QList<FieldEntry> stored = kesto::FieldDictionary(*db_).entries(QStringLiteral("员工"));
    QCOMPARE(stored[1].FName, QStringLiteral("说明"));
    QCOMPARE(stored[1].FSelect, QStringLiteral("甲\r\n乙"));
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 说明 FROM 员工 WHERE 工号 = '7'")).toString(), QStringLiteral("甲"));

    m->setData(m->index(0, type), QStringLiteral("整数型"));
    // The message names the field and the value that failed; the dictionary row and the column
    // kind are both left as they were.
    QCOMPARE(messages_.lastText(), QStringLiteral("字段“工号”的值“x9”不能转换为整数型，数据库表未作修改！  "));
    QCOMPARE(m->rows()[0].DType, QStringLiteral("字符型"));
    QCOMPARE(db_->columns(QStringLiteral("员工"))[0].kind, kesto::FieldKind::String);

    db_->exec(QStringLiteral("DELETE FROM 员工 WHERE 工号 = 'x9'"));
    m->setData(m->index(0, type), QStringLiteral("整数型"));
    QCOMPARE(m->rows()[0].DType, QStringLiteral("整数型"));
    QCOMPARE(db_->columns(QStringLiteral("员工"))[0].kind, kesto::FieldKind::Integer);
    // After 'x9' is gone, '7' converts to the integer 7, so 工号 + 1 gives 8.
    QCOMPARE(db_->scalar(QStringLiteral("SELECT 工号 + 1 FROM 员工")).toInt(), 8);
}

void TestSetDBForm::addColumnRefusals_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << "3" << "" << "整数型" << "" << "文本框" << "字段名称不能为空！  ";
    QTest::newRow("text without size") << "3" << "备注" << "字符型" << "" << "文本框" << "字符型字段大小不能为空！  ";
    QTest::newRow("drop-down without choices")
        << "3" << "备注" << "整数型" << "" << "单选下拉框" << "输入框样式为下拉框时下拉框内容不能为空！  ";
    // "三" is not an integer position, so the field is refused before anything is added.
    QTest::newRow("position not a number") << "三" << "备注" << "整数型" << "" << "文本框" << "字段序数必须是整数！  ";
    // A name the table already has is refused with the general failure message.
    QTest::newRow("name the table has") << "3" << "姓名" << "整数型" << "" << "文本框" << "增加字段失败！  ";
}

void TestSetDBForm::addColumnRefusals()
{
    QFETCH(QString, position);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, size);
    QFETCH(QString, style);
    QFETCH(QString, message);
    makeTable(QStringLiteral("员工"), {field(1, QStringLiteral("工号")), field(2, QStringLiteral("姓名"))});
    kesto::TReDBForm form(*db_);
    form.systemBox()->setCurrentText(QStringLiteral("销售"));
    form.tableBox()->setCurrentIndex(0);
    form.positionEdit()->setText(position);
    form.nameEdit()->setText(name);
    form.typeBox()->setCurrentText(type);
    form.sizeEdit()->setText(size);
    form.styleBox()->setCurrentText(style);
    form.addField();
    QCOMPARE(messages_.lastText(), message);
    // Whatever the refusal, the table keeps its two columns and its dictionary keeps its two rows.
    QCOMPARE(columnNames(*db_, QStringLiteral("员工")).size(), 2);
    QCOMPARE(kesto::FieldDictionary(*db_).entries(QStringLiteral("员工")).size(), 2);
}

void TestSetDBForm::fieldSettingsChecks()
{
    FieldEntry grade = field(1, QStringLiteral("等级"));
    grade.FStyle = QStringLiteral("单选下拉框");
    grade.FSelect = QStringLiteral("一\r\n二");
    makeTable(QStringLiteral("会员"), {field(1, QStringLiteral("卡号")), grade});
    kesto::TReFieldForm form(*db_);
    form.systemBox()->setCurrentText(QStringLiteral("销售"));
    form.tableBox()->setCurrentIndex(0);
    QCOMPARE(form.model()->rowCount(), 2);
    QVERIFY(form.choicesEdit()->isReadOnly()); // a text box has no choices

    // The first row becomes a drop-down without choices: "确定" stops on it.
    form.styleBox()->setCurrentText(QStringLiteral("多选下拉框"));
    QVERIFY(!form.choicesEdit()->isReadOnly());
    form.setCurrentRow(1); // leaving the row stores it
    QCOMPARE(kesto::FieldDictionary(*db_).entries(QStringLiteral("会员"))[0].FStyle, QStringLiteral("多选下拉框"));
    // confirm stops on the drop-down row that has no choices and moves back to row 0.
    form.confirm();
    QCOMPARE(messages_.lastText(), QStringLiteral("下拉框选项不能为空！  "));
    QCOMPARE(messages_.lastCaption(), Warning);
    QCOMPARE(form.currentRow(), 0);

    // Choices and the calculation type are set on row 0, which is current again.
    form.choicesEdit()->setPlainText(QStringLiteral("红\n绿"));
    form.cTypeBox()->setCurrentText(QStringLiteral("计算型"));
    messages_.shown.clear();
    form.confirm();
    // No message and an accepted dialog show that every row passed the checks.
    QVERIFY(messages_.shown.isEmpty());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const QList<FieldEntry> rows = kesto::FieldDictionary(*db_).entries(QStringLiteral("会员"));
    // The "\n" typed into the editor is stored as "\r\n"; row 1 keeps the choices it had.
    QCOMPARE(rows[0].FSelect, QStringLiteral("红\r\n绿"));
    QCOMPARE(rows[0].CType, QStringLiteral("计算型"));
    QCOMPARE(rows[1].FSelect, QStringLiteral("一\r\n二"));

    // A click on a drop-down row without choices warns at once.
    db_->exec(QStringLiteral("UPDATE 会员b SET FSelect = '' WHERE FName = '等级'"));
    kesto::TReFieldForm again(*db_);
    again.systemBox()->setCurrentText(QStringLiteral("销售"));
    again.tableBox()->setCurrentIndex(0);
    messages_.shown.clear();
    // Clicking the drop-down row that now has no choices warns at once, before any confirm.
    again.rowClicked(1);
    QCOMPARE(messages_.lastText(), QStringLiteral("下拉框选项不能为空！  "));
}

QTEST_MAIN(TestSetDBForm)
#include "tst_setdbform.moc"
