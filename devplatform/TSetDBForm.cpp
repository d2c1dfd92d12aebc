/*
 * Designs a table's field dictionary as a template and finally creates the data table from it.
 * Most menu and toolbar commands go through run, so a database error ends the command with a
 * message. The grid edits the DictionaryModel of the open dictionary (open_, name_). Each edited
 * row and each structural command calls store, which writes all rows except fresh_, the new row
 * the user has not touched yet. A floating text box follows the drop-down choices cell and writes
 * its lines back through the model. confirm drops the untouched row, checks every row, creates the
 * data table and sets created_.
 */
#include "devplatform/TSetDBForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/DataType.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "devplatform/DictionaryModel.h"
#include "devplatform/GridEditing.h"
#include "devplatform/PickListDelegate.h"
#include "devplatform/PlatformFont.h"
#include "devplatform/PlatformHelp.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace kesto {
namespace {

// Outcomes with no message stay silent; the rest are shown as warnings with their own caption.
void tell(const Outcome& o)
{
    if (o.message.isEmpty())
        return;
    Messenger::current().warning(o.message, o.caption);
}

bool confirmed(const QString& text)
{
    return Messenger::current().question(text, WarningCaption, Messenger::Buttons::OkCancel) == Messenger::Answer::Ok;
}

// Before rows or a live table's settings would be lost: "否" unless the user says "是".
bool agreedToLoss(const QString& text)
{
    return Messenger::current().question(text, WarningCaption, Messenger::Buttons::YesNoDefaultNo) == Messenger::Answer::Yes;
}

} // namespace

TSetDBForm::TSetDBForm(Database& db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
{
    setWindowTitle(defaultCaption());
    PlatformFont::apply(this);
    buildMenus();
    // Drop-down menus are windows of their own and do not inherit the window's font.
    for (QMenu* m : menuBar_->findChildren<QMenu*>())
        m->setFont(font());
    buildToolBar();
    buildGrid();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(toolBar_);
    layout->addWidget(grid_);

    // Floats over the grid, so it belongs to the window and not to the layout.
    choiceBox_ = new QPlainTextEdit(this);
    choiceBox_->setFont(PlatformFont::memoFont());
    choiceBox_->setObjectName(QStringLiteral("choiceEditor"));
    choiceBox_->setFixedSize(200, 104);
    choiceBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box stays hidden until the cursor stands on a choices cell of a drop-down row.
    choiceBox_->hide();
    // Changes typed in the box go back to the model through choiceTyped.
    connect(choiceBox_, &QPlainTextEdit::textChanged, this, &TSetDBForm::choiceTyped);

    resize(799, 572);
    placeOnScreen();
}

TSetDBForm::~TSetDBForm() = default;

// The choice editor stands at a cell, which moves when the window is laid out.
void TSetDBForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    updateChoiceEditor();
}

void TSetDBForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    updateChoiceEditor();
}

void TSetDBForm::buildMenus()
{
    menuBar_ = new QMenuBar(this);
    QMenu* file = menuBar_->addMenu(QStringLiteral("文件"));
    // Each command is wrapped in run, so a database error stops it with a message; 退出 and 帮助 are
    // not wrapped.
    file->addAction(QStringLiteral("新建模板"), this, [this] { run([this] { newTemplate(); }); });
    file->addAction(QStringLiteral("模板另存为"), this, [this] { run([this] { saveTemplateAs(); }); });
    file->addAction(QStringLiteral("删除模板"), this, [this] { run([this] { deleteTemplate(); }); });
    file->addAction(QStringLiteral("退出"), this, &QDialog::reject);

    QMenu* edit = menuBar_->addMenu(QStringLiteral("编辑"));
    edit->addAction(QStringLiteral("增加"), this, [this] { run([this] { appendRow(); }); });
    edit->addAction(QStringLiteral("插入"), this, [this] { run([this] { insertRow(); }); });
    edit->addAction(QStringLiteral("修改"), this, [this] { run([this] { editRow(); }); });
    edit->addAction(QStringLiteral("删除"), this, [this] { run([this] { deleteRow(); }); });
    edit->addAction(QStringLiteral("上移"), this, [this] { run([this] { moveUp(); }); });
    edit->addAction(QStringLiteral("下移"), this, [this] { run([this] { moveDown(); }); });
    edit->addAction(QStringLiteral("自动排序号"), this, [this] { run([this] { renumber(); }); });

    templateMenu_ = menuBar_->addMenu(QStringLiteral("模板"));
    // The 模板 menu lists the catalogue's templates as they are when the window is built; later
    // templates are added by addTemplateItem.
    for (const QString& name : catalogue().templates())
        addTemplateItem(name);

    QMenu* help = menuBar_->addMenu(QStringLiteral("帮助"));
    help->addAction(QStringLiteral("帮助"), this, [] { PlatformHelp::open(); });
}

void TSetDBForm::buildToolBar()
{
    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each entry pairs a button text with a member function; the loop below turns every entry into
    // an action that calls run.
    const struct {
        const char* text;
        void (TSetDBForm::*command)();
    } buttons[] = {
        {"新建", &TSetDBForm::newTemplate}, {"另存为", &TSetDBForm::saveTemplateAs},
        {"增加", &TSetDBForm::appendRow},   {"插入", &TSetDBForm::insertRow},
        {"修改", &TSetDBForm::editRow},     {"删除", &TSetDBForm::deleteRow},
        {"上移", &TSetDBForm::moveUp},      {"下移", &TSetDBForm::moveDown},
        {"确定", &TSetDBForm::confirm},     {"取消", &TSetDBForm::cancelDesign},
    };
    for (const auto& b : buttons) {
        const auto command = b.command;
        QAction* a = toolBar_->addAction(QString::fromUtf8(b.text), this, [this, command] {
            run([this, command] { (this->*command)(); });
        });
        a->setObjectName(QStringLiteral("tool_") + QString::fromUtf8(b.text));
        // A separator follows 确定 and sets 取消 apart from it.
        if (command == &TSetDBForm::confirm)
            toolBar_->addSeparator();
    }
}

void TSetDBForm::buildGrid()
{
    using M = DictionaryModel;
    model_ = new DictionaryModel({{M::ID, QStringLiteral("字段序号"), 52},
                                  {M::FName, QStringLiteral("字段名称"), 158},
                                  {M::DType, QStringLiteral("数据类型"), 93},
                                  {M::FSize, QStringLiteral("字段大小"), 54},
                                  {M::CType, QStringLiteral("计算类型"), 80},
                                  {M::FStyle, QStringLiteral("输入框样式"), 69},
                                  {M::FSelect, QStringLiteral("下拉框内容"), 158},
                                  {M::FKey, QStringLiteral("关键字段"), 70}},
                                 true, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(model_);
    auto* delegate = new PickListDelegate(grid_);
    // Each pick list is bound by the model's column index, so reordering the column specs above
    // moves the lists with their columns.
    delegate->setPickList(model_->indexOf(M::DType), offeredDTypeNames());
    delegate->setPickList(model_->indexOf(M::CType), CTypes::all());
    delegate->setPickList(model_->indexOf(M::FStyle), FStyles::all());
    delegate->setPickList(model_->indexOf(M::FKey), FKeys::all());
    grid_->setItemDelegate(delegate);
    for (int i = 0; i < model_->columnSpecs().size(); ++i)
        grid_->setColumnWidth(i, model_->columnSpecs()[i].width);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);

    connect(model_, &DictionaryModel::rowEdited, this, &TSetDBForm::onRowEdited);
    // The choice editor is placed again whenever the cursor or either scroll bar moves, because
    // its position follows the current cell.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TSetDBForm::updateChoiceEditor);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TSetDBForm::updateChoiceEditor);
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TSetDBForm::updateChoiceEditor);
}

void TSetDBForm::placeOnScreen()
{
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        // The 799-pixel width is centred: on a 1920-pixel screen, x is (1920 - 799) / 2 = 560.
        move((r.width() - 799) / 2, (r.height() - (572 + 26)) / 2);
    }
}

// The general error handler: a database error shows its own text and the command stops.
void TSetDBForm::run(const std::function<void()>& command)
{
    runShowingErrors(command);
}

Catalogue TSetDBForm::catalogue() const
{
    // A new Catalogue is built from both ini files and the database on each call, so none of it is
    // kept between commands.
    return Catalogue(Folders::dataIni(), Folders::programIni(), db_);
}

QString TSetDBForm::askName() const
{
    return Messenger::current().input(QStringLiteral("输入数据库表名称"), QStringLiteral("数据库表名称"), QString());
}

int TSetDBForm::currentRow() const
{
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

void TSetDBForm::setCurrentCell(int row, int column)
{
    grid_->setCurrentIndex(model_->index(row, column));
}

QList<FieldEntry> TSetDBForm::storedRows() const
{
    // The untouched new row is left out, so it never reaches the dictionary: with 5 rows and
    // fresh_ at 4, 4 rows are written.
    QList<FieldEntry> rows = model_->rows();
    if (fresh_ >= 0 && fresh_ < rows.size())
        rows.removeAt(fresh_);
    return rows;
}

void TSetDBForm::store()
{
    // With no dictionary open, there is nothing to write to.
    if (open_)
        FieldDictionary(db_).writeEntries(name_, storedRows());
}

void TSetDBForm::onRowEdited(int row)
{
    // An edit in the new row makes it a real field, so from now on it is stored.
    if (row == fresh_)
        fresh_ = -1;
    run([this] { store(); });
    // The choice editor is refreshed only for the cursor's row, the only row it can show.
    if (row == currentRow())
        updateChoiceEditor();
}

void TSetDBForm::closeDictionary()
{
    // GridEditing::commit runs while the rows still exist, before the model is emptied.
    GridEditing::commit(grid_);
    open_ = false;
    fresh_ = -1;
    model_->setRows({});
    choiceBox_->hide();
}

void TSetDBForm::loadDictionary(const QString& name)
{
    closeDictionary();
    // name_ and open_ are set only after the rows load, so a failing load leaves no dictionary
    // open.
    model_->setRows(FieldDictionary(db_).entries(name));
    name_ = name;
    open_ = true;
    setWindowTitle(name);
    if (model_->rowCount() > 0)
        setCurrentCell(0, 0);
}

void TSetDBForm::addTemplateItem(const QString& name)
{
    // A template already in the menu is not added twice; templateItems_ maps each name to its
    // action.
    if (templateItems_.contains(name))
        return;
    QAction* a = templateMenu_->addAction(name, this, [this, name] { run([this, name] { openTemplate(name); }); });
    templateItems_.insert(name, a);
}

void TSetDBForm::removeTemplateItem(const QString& name)
{
    // The action is taken out of templateItems_ and the menu, then deleted through deleteLater.
    if (QAction* a = templateItems_.take(name)) {
        templateMenu_->removeAction(a);
        a->deleteLater();
    }
}

void TSetDBForm::startFreshRow(int at)
{
    if (fresh_ >= 0) { // at most one untouched row at a time
        model_->removeEntry(fresh_);
        // Removing the old row shifts later rows up: with fresh_ at 2 and at 5, the new row goes
        // to 4.
        if (at > fresh_)
            --at;
        fresh_ = -1;
    }
    // newEntry gets the count of the stored rows, which leaves out any untouched row.
    const FieldEntry e = FieldEntry::newEntry(int(storedRows().size()));
    model_->insertEntry(at, e);
    fresh_ = at;
    // The cursor goes to the name cell of the new row.
    setCurrentCell(at, model_->indexOf(DictionaryModel::FName));
}

void TSetDBForm::newTemplate()
{
    const QString name = askName();
    if (name.isEmpty())
        return;
    FieldDictionary dict(db_);
    // An invalid name stops here, and its reason is shown.
    if (Outcome o = dict.checkTableName(name); !o) {
        tell(o);
        return;
    }
    if (dict.isDictionary(name)) {
        // The message names the table by dropping the last character of the entered name.
        Messenger::current().warning(QStringLiteral("“%1”是“%2”的字段字典，不能用作数据库表名称！  ")
                                         .arg(name, name.chopped(1)),
                                     WarningCaption);
        return;
    }
    closeDictionary();
    // name_ is cleared so that stopping at either question below leaves no template open.
    name_.clear();

    // Nothing that exists is dropped without a question: a table with rows names its
    // rows, a template (with or without its table) asks as a table with both does.
    if (const int rows = dict.rowCount(name); rows > 0) {
        if (!agreedToLoss(FieldDictionary::replaceRowsQuestion(name, rows)))
            return;
    } else if (dict.dictionaryExists(name) && !confirmed(QStringLiteral("数据库文件已经存在，是否要重新创建?  "))) {
        return;
    }
    dict.dropDataTable(name); // each of the two when it exists

    // createDictionary's outcome is shown but does not stop the steps after it.
    tell(dict.createDictionary(name));
    loadDictionary(name);
    rules_.reset();
    // The new template starts with one untouched row for the first field.
    startFreshRow(0);
    tell(catalogue().addTemplate(name));
    addTemplateItem(name);
}

void TSetDBForm::saveTemplateAs()
{
    if (!open_)
        return;
    const QString name = askName();
    if (name.isEmpty())
        return;
    FieldDictionary dict(db_);
    if (Outcome o = dict.checkTableName(name); !o) {
        tell(o);
        return;
    }
    GridEditing::commit(grid_);
    // The open dictionary is stored before it is copied, so the copy holds the latest edits.
    store();
    // Under its own name the dictionary is saved already; dropping it first would lose it.
    if (name == name_)
        return;
    if (dict.dictionaryExists(name)) {
        // The dictionary of a live table holds its display names, styles and choices.
        const bool live = db_.tableExists(name);
        // For a live table's dictionary the question defaults to No; a template without a table
        // asks Ok/Cancel.
        if (live ? !agreedToLoss(FieldDictionary::replaceTableDictionaryQuestion(name))
                 : !confirmed(QStringLiteral("数据库表已经存在，是否要覆盖?  ")))
            return;
        dict.dropDictionary(name);
    }
    tell(dict.copyDictionary(name_, name));
    // The copy is opened, so further edits go to the new name.
    loadDictionary(name);
    tell(catalogue().addTemplate(name));
    addTemplateItem(name);
}

void TSetDBForm::deleteTemplate()
{
    if (name_.isEmpty())
        return;
    // A template whose table exists cannot be deleted.
    if (db_.tableExists(name_)) {
        Messenger::current().warning(QStringLiteral("此模板已被系统使用，不能删除！  "), QStringLiteral("文件打开出错   "));
        return;
    }
    if (!confirmed(QStringLiteral("确实要删除模板吗?  ")))
        return;
    const QString name = name_;
    FieldDictionary dict(db_);
    // The dictionary is dropped and its menu item removed only while it is open; the catalogue
    // entry is deleted in either case.
    if (open_ && dict.dictionaryExists(name)) {
        closeDictionary();
        dict.dropDictionary(name);
        removeTemplateItem(name);
    }
    catalogue().deleteTemplate(name);
    name_.clear();
    setWindowTitle(QString());
}

void TSetDBForm::openTemplate(const QString& name)
{
    // A name without a dictionary only brings a warning.
    if (!FieldDictionary(db_).dictionaryExists(name)) {
        Messenger::current().warning(QStringLiteral(" 模板不存在！ "), WarningCaption);
        return;
    }
    loadDictionary(name);
}

void TSetDBForm::appendRow()
{
    if (!open_)
        return;
    GridEditing::commit(grid_);
    const int row = currentRow();
    if (row >= 0) {
        FieldEntry e = model_->rows()[row];
        // The current row must pass the rules before a new row follows it; whatever check leaves
        // in e is written back and stored.
        if (Outcome o = rules_.check(e); !o) {
            tell(o);
            return;
        }
        if (row == fresh_) // it passed, so it holds what the user typed
            fresh_ = -1;
        model_->replaceEntry(row, e);
        store();
    }
    startFreshRow(model_->rowCount());
}

void TSetDBForm::insertRow()
{
    if (!open_)
        return;
    GridEditing::commit(grid_);
    // With no current row, the new row goes to the top.
    startFreshRow(qMax(0, currentRow()));
}

void TSetDBForm::editRow()
{
    const QModelIndex at = grid_->currentIndex();
    if (open_ && at.isValid())
        grid_->edit(at);
}

void TSetDBForm::deleteRow()
{
    const int row = currentRow();
    if (!open_ || row < 0)
        return;
    GridEditing::commit(grid_);
    if (!confirmed(QStringLiteral("确实要删除吗?  ")))
        return;
    // fresh_ follows the deletion: with fresh_ at 4 and row 2 deleted, it becomes 3.
    if (row == fresh_)
        fresh_ = -1;
    else if (fresh_ > row)
        --fresh_;
    model_->removeEntry(row);
    store();
}

void TSetDBForm::moveUp()
{
    const int row = currentRow();
    if (!open_ || row <= 0)
        return;
    GridEditing::commit(grid_);
    model_->swapEntries(row, row - 1);
    // fresh_ moves with its row: moving row 3 up with fresh_ at 3 sets fresh_ to 2, and with
    // fresh_ at 2 sets it to 3.
    if (fresh_ == row || fresh_ == row - 1)
        fresh_ = fresh_ == row ? row - 1 : row;
    store();
    // The cursor follows the moved row and keeps its column.
    setCurrentCell(row - 1, grid_->currentIndex().column());
}

void TSetDBForm::moveDown()
{
    const int row = currentRow();
    // The last row cannot move down: with 5 rows, row 4 stops here.
    if (!open_ || row < 0 || row >= model_->rowCount() - 1)
        return;
    GridEditing::commit(grid_);
    model_->swapEntries(row, row + 1);
    if (fresh_ == row || fresh_ == row + 1)
        fresh_ = fresh_ == row ? row + 1 : row;
    store();
    setCurrentCell(row + 1, grid_->currentIndex().column());
}

void TSetDBForm::renumber()
{
    if (!open_)
        return;
    GridEditing::commit(grid_);
    for (int i = 0; i < model_->rowCount(); ++i) {
        FieldEntry e = model_->rows()[i];
        // Numbers run from 1 in grid order, so row 0 gets 1 and row 4 gets 5.
        e.ID = i + 1;
        model_->replaceEntry(i, e);
    }
    // The untouched row is renumbered in the model but not written, because store leaves it out.
    store();
}

void TSetDBForm::confirm()
{
    if (!open_)
        return;
    GridEditing::commit(grid_);
    if (fresh_ >= 0) { // an untouched row was never a field
        model_->removeEntry(fresh_);
        fresh_ = -1;
    }
    // The rows are stored before they are checked, so the dictionary holds them even if a check
    // fails.
    store();
    // Checked here first so that the cursor can stand on the failing row.
    rules_.reset();
    QList<FieldEntry> rows = model_->rows();
    int failed = -1;
    if (Outcome o = rules_.checkAll(rows, &failed); !o) {
        rules_.reset();
        tell(o);
        // When checkAll names no row, failed stays -1 and the cursor does not move.
        if (failed >= 0)
            setCurrentCell(failed, 0);
        return;
    }
    rules_.reset();
    FieldDictionary dict(db_);
    // Existing rows in the data table need a Yes before createDataTable runs; the flag tells it
    // whether there were any.
    const int stored = dict.rowCount(name_);
    if (stored > 0 && !agreedToLoss(FieldDictionary::replaceRowsQuestion(name_, stored)))
        return;
    const Outcome o = dict.createDataTable(name_, stored > 0);
    tell(o);
    if (!o)
        return;
    // created_ records that the table was made; cancelDesign sets it to false.
    created_ = true;
    accept();
}

void TSetDBForm::cancelDesign()
{
    GridEditing::commit(grid_);
    created_ = false;
    reject();
}

void TSetDBForm::updateChoiceEditor()
{
    const QModelIndex at = grid_->currentIndex();
    // The box shows only on the choices column of a row whose style is a drop-down style; anywhere
    // else it hides.
    const bool onChoices = at.isValid() && at.column() == model_->indexOf(DictionaryModel::FSelect)
        && FStyles::isDropDown(model_->rows()[at.row()].FStyle);
    if (!onChoices) {
        choiceBox_->hide();
        return;
    }
    // visualRect is in viewport coordinates; adding the viewport's and the grid's positions gives
    // coordinates in the window, which is the box's parent.
    const QRect cell = grid_->visualRect(at).translated(grid_->viewport()->pos());
    choiceBox_->move(cell.left() + grid_->x() - 260, cell.top() + grid_->y() + 2);
    const QString text = model_->rows()[at.row()].choices().join(QLatin1Char('\n'));
    // The text is set only when it differs, so the box's own echo does not reset what is being
    // typed; syncingChoice_ stops setPlainText from feeding back through choiceTyped.
    if (choiceBox_->toPlainText() != text) {
        syncingChoice_ = true;
        choiceBox_->setPlainText(text);
        syncingChoice_ = false;
    }
    choiceBox_->show();
    // raise keeps the box above the grid it floats over.
    choiceBox_->raise();
}

void TSetDBForm::choiceTyped()
{
    const QModelIndex at = grid_->currentIndex();
    // Updates made by updateChoiceEditor, or made while the box is hidden, are not written back.
    if (syncingChoice_ || choiceBox_->isHidden() || !at.isValid())
        return;
    // A blank FieldEntry only turns the lines into FSelect's stored form; the value goes in
    // through setData, as a typed cell would.
    FieldEntry e;
    e.setChoices(choiceBox_->toPlainText().split(QLatin1Char('\n')));
    model_->setData(model_->index(at.row(), model_->indexOf(DictionaryModel::FSelect)), e.FSelect);
}

} // namespace kesto
