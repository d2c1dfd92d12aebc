/*
 * Lets the user add, drop, rename and retype the columns of a table picked in SystemTablePicker,
 * keeping the field dictionary in step with the table. The picker's tableChanged signal drives
 * reload, which fills the model and keeps in stored_ a copy of the rows as the dictionary last
 * held them. Each edited grid row reaches storeRow through rowEdited, where comparing that copy
 * with the edited row decides whether only dictionary text changes or the column itself must be
 * renamed or retyped. addField and dropField change one column through FieldDictionary and reload
 * the grid when they succeed.
 */
#include "devplatform/TReDBForm.h"

#include "devplatform/SystemTablePicker.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "devplatform/DictionaryModel.h"
#include "devplatform/PickListDelegate.h"
#include "devplatform/PlatformFont.h"
#include "devplatform/PlatformGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kesto {
namespace {

// The types a column added later can have.
const QStringList addableTypes{QStringLiteral("字符型"), QStringLiteral("整数型"), QStringLiteral("实数型"),
                               QStringLiteral("日期型"), QStringLiteral("时间型")};


} // namespace

TReDBForm::TReDBForm(Database& db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("修改数据库表结构"));
    PlatformFont::apply(this);

    picker_ = new SystemTablePicker(db_, this);

    using M = DictionaryModel;
    model_ = new DictionaryModel({{M::ID, QStringLiteral("字段序数"), 57},
                                  {M::FName, QStringLiteral("字段名称"), 158},
                                  {M::DType, QStringLiteral("数据类型"), 78}},
                                 true, this);
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    auto* delegate = new PickListDelegate(grid_);
    // Column 2 is the data type column of the model above; its pick list offers nine types, more
    // than the five addableTypes a new column may take.
    delegate->setPickList(2, {QStringLiteral("自动型"), QStringLiteral("字符型"), QStringLiteral("整数型"),
                              QStringLiteral("实数型"), QStringLiteral("日期型"), QStringLiteral("时间型"),
                              QStringLiteral("货币型"), QStringLiteral("备注型"), QStringLiteral("图像型")});
    grid_->setItemDelegate(delegate);
    PlatformGrid::style(grid_);
    // The grid stays at least as wide as its three column widths, 57 + 158 + 78 = 293, plus 40,
    // which gives 333 pixels.
    grid_->setMinimumWidth(57 + 158 + 78 + 40);

    auto* group = new QGroupBox(QStringLiteral("增加字段"), this);
    position_ = new QLineEdit(group);
    name_ = new QLineEdit(group);
    size_ = new QLineEdit(group);
    type_ = new QComboBox(group);
    // A new column can take only one of these five types.
    type_->addItems(addableTypes);
    cType_ = new QComboBox(group);
    cType_->addItems(CTypes::all());
    style_ = new QComboBox(group);
    style_->addItems(FStyles::all());
    choices_ = new QPlainTextEdit(group);
    choices_->setFont(PlatformFont::memoFont());
    choices_->setFixedHeight(80);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("字段序数"), position_);
    form->addRow(QStringLiteral("字段名称"), name_);
    form->addRow(QStringLiteral("数据类型"), type_);
    form->addRow(QStringLiteral("字段大小"), size_);
    form->addRow(QStringLiteral("计算类型"), cType_);
    form->addRow(QStringLiteral("输入框样式"), style_);
    form->addRow(QStringLiteral("下拉框选项"), choices_);

    auto* add = new QPushButton(QStringLiteral("增加字段"), this);
    auto* drop = new QPushButton(QStringLiteral("删除字段"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(add, &QPushButton::clicked, this, &TReDBForm::addField);
    connect(drop, &QPushButton::clicked, this, &TReDBForm::dropField);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(drop);
    buttons->addWidget(close);

    auto* middle = new QHBoxLayout;
    middle->addWidget(grid_, 1);
    middle->addWidget(group);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picker_);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(680, 420);

    // Picking another table reloads the grid, and each edited row goes to storeRow with its row
    // number.
    connect(picker_, &SystemTablePicker::tableChanged, this, &TReDBForm::reload);
    connect(model_, &DictionaryModel::rowEdited, this, &TReDBForm::storeRow);
}

QComboBox* TReDBForm::systemBox() const
{
    return picker_->systemBox();
}

QComboBox* TReDBForm::tableBox() const
{
    return picker_->tableBox();
}

QString TReDBForm::table() const
{
    return picker_->table();
}

void TReDBForm::reload()
{
    // The cursor is read before setRows clears the model, so that it can be put back afterwards.
    const QModelIndex at = grid_->currentIndex();
    model_->setRows({});
    stored_.clear();
    const QString t = table();
    // With no table chosen, the grid and stored_ both stay empty.
    if (t.isEmpty())
        return;
    try {
        FieldDictionary dict(db_);
        // A table without a dictionary shows no rows and leaves stored_ empty, so storeRow ignores
        // every row.
        if (dict.dictionaryExists(t))
            stored_ = dict.entries(t);
        model_->setRows(stored_);
    } catch (const Error& e) {
        showError(e.message());
    }
    if (model_->rowCount() > 0) {
        // The old row is kept while it exists, else row 0: with the cursor on row 7 and only 5
        // rows left, the cursor goes to row 0 and keeps its column.
        const int row = at.isValid() && at.row() < model_->rowCount() ? at.row() : 0;
        grid_->setCurrentIndex(model_->index(row, at.isValid() ? at.column() : 0));
    }
}

void TReDBForm::storeRow(int row)
{
    const QString t = table();
    // stored_ must also cover the row, because it is the before-image the edit is compared with.
    if (t.isEmpty() || row < 0 || row >= model_->rowCount() || row >= stored_.size())
        return;
    const FieldEntry before = stored_[row];
    const FieldEntry after = model_->rows()[row];
    Outcome o;
    try {
        FieldDictionary dict(db_);
        // Changes that leave the name and type alone touch only the dictionary; the whole model is
        // written and becomes the new stored_, with no reload.
        if (after.FName == before.FName && after.DType == before.DType) {
            dict.writeEntries(t, model_->rows());
            stored_ = model_->rows();
            return;
        }
        // A new name or type changes the column too; a refusal leaves both as they were.
        if (after.FName != before.FName)
            o = dict.renameColumn(t, before.FName, after.FName);
        // A refused rename stops the type change from being tried.
        if (o && after.DType != before.DType) {
            // The entries are read again after any rename, so the retyped entry carries the new
            // name; value(row, before) falls back to the old entry when that row is missing.
            FieldEntry retyped = dict.entries(t).value(row, before);
            retyped.DType = after.DType;
            retyped.FSize = 0; // the width of a new text column follows its values
            o = dict.changeColumnType(t, retyped);
        }
    } catch (const Error& e) {
        showError(e.message());
    }
    if (!o)
        Messenger::current().warning(o.message, o.caption);
    // reload runs on every path that reaches here, so a refused or failed change puts the cell
    // back to what the dictionary holds.
    reload();
}

void TReDBForm::addField()
{
    const QString t = table();
    if (t.isEmpty())
        return;
    NewColumn c;
    c.position = position_->text();
    c.name = name_->text();
    c.dType = type_->currentText();
    c.size = size_->text();
    c.cType = cType_->currentText();
    c.fStyle = style_->currentText();
    // Each line of the choices box is one choice; an empty box still yields one empty string,
    // since QString::split keeps empty parts.
    c.choices = choices_->toPlainText().split(QLatin1Char('\n'));
    Outcome o;
    try {
        o = FieldDictionary(db_).addColumn(t, c);
    } catch (const Error& e) {
        showError(e.message());
        return;
    }
    // The outcome's message is shown whether or not the column was added; the grid reloads only on
    // success.
    Messenger::current().warning(o.message, o.caption);
    if (o)
        reload();
}

void TReDBForm::dropField()
{
    const QString t = table();
    // The column to drop is the one named by the current grid row; with no current row there is
    // nothing to drop.
    const int row = grid_->currentIndex().row();
    if (t.isEmpty() || row < 0 || row >= model_->rowCount())
        return;
    // Nothing changes unless the user answers Ok.
    if (Messenger::current().question(QStringLiteral("确实要删除吗?  "), QStringLiteral("警告  "),
                                      Messenger::Buttons::OkCancel)
        != Messenger::Answer::Ok)
        return;
    Outcome o;
    try {
        o = FieldDictionary(db_).dropColumn(t, model_->rows()[row].FName);
    } catch (const Error& e) {
        showError(e.message());
        return;
    }
    // A refusal leaves the grid as it is; only a successful drop reloads it.
    if (!o) {
        Messenger::current().warning(o.message, o.caption);
        return;
    }
    reload();
}

} // namespace kesto
