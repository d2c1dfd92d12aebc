/*
 * Edits the calculation type, input style and drop-down choices that the field dictionary holds
 * for each field of a chosen table; the name and data type stay read-only. tableChosen loads the
 * dictionary into a one-column grid. Moving the cursor calls showRow to fill the boxes beside the
 * grid, and any change in those boxes goes through takeEdits into the model and sets dirty_. store
 * writes every row back, either when the cursor leaves a dirty row or from confirm, which first
 * checks each row. syncing_ keeps showRow's own updates of the boxes from being taken as edits.
 */
#include "devplatform/TReFieldForm.h"

#include "devplatform/SystemTablePicker.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"
#include "devplatform/DictionaryModel.h"
#include "devplatform/PlatformFont.h"
#include "devplatform/PlatformGrid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace kesto {

TReFieldForm::TReFieldForm(Database& db, QWidget* parent)
    : QDialog(parent)
    , db_(db)
{
    setWindowTitle(QStringLiteral("修改字段附加设置"));
    PlatformFont::apply(this);

    picker_ = new SystemTablePicker(db_, this);

    model_ = new DictionaryModel({{DictionaryModel::FName, QStringLiteral("字段名"), 150}}, false, this);
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    // Cells are never edited in place; the grid only selects the row whose settings the boxes
    // show.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->horizontalHeader()->setStretchLastSection(true);
    PlatformGrid::style(grid_);
    grid_->setFixedWidth(200);

    type_ = new QLineEdit(this);
    // The data type is shown here but cannot be changed.
    type_->setReadOnly(true);
    cType_ = new QComboBox(this);
    cType_->addItems(CTypes::all());
    style_ = new QComboBox(this);
    style_->addItems(FStyles::all());
    choices_ = new QPlainTextEdit(this);
    choices_->setFont(PlatformFont::memoFont());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("数据类型"), type_);
    form->addRow(QStringLiteral("计算类型"), cType_);
    form->addRow(QStringLiteral("输入框样式"), style_);
    form->addRow(QStringLiteral("下拉框选项"), choices_);

    auto* edit = new QPushButton(QStringLiteral("修改"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(edit, &QPushButton::clicked, this, &TReFieldForm::editRow);
    connect(ok, &QPushButton::clicked, this, &TReFieldForm::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(edit);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* middle = new QHBoxLayout;
    middle->addWidget(grid_);
    middle->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("可修改字段计算类型、输入框样式和下拉框选项"), this));
    layout->addWidget(picker_);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(picker_, &SystemTablePicker::tableChanged, this, &TReFieldForm::tableChosen);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                // Unsaved edits are written before the boxes switch to the new row; store clears
                // dirty_ only when that write succeeds.
                if (previous.isValid() && dirty_)
                    store(); // leaving a row stores it, as a data grid posts its record
                showRow();
            });
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& at) { rowClicked(at.row()); });
    connect(cType_, &QComboBox::currentIndexChanged, this, &TReFieldForm::takeEdits);
    // Changing the style decides whether choices may be typed, then takes the change into the
    // model like the other boxes.
    connect(style_, &QComboBox::currentIndexChanged, this, [this] {
        updateChoiceAccess();
        takeEdits();
    });
    connect(choices_, &QPlainTextEdit::textChanged, this, &TReFieldForm::takeEdits);
}

QComboBox* TReFieldForm::systemBox() const
{
    return picker_->systemBox();
}

QComboBox* TReFieldForm::tableBox() const
{
    return picker_->tableBox();
}

QString TReFieldForm::table() const
{
    return picker_->table();
}

int TReFieldForm::currentRow() const
{
    // -1 means there is no current cell; callers test for it before indexing rows.
    return grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
}

void TReFieldForm::setCurrentRow(int row)
{
    grid_->setCurrentIndex(model_->index(row, 0));
}

void TReFieldForm::tableChosen()
{
    // dirty_ is cleared because the rows it marked are replaced by the new table's rows without
    // being stored.
    dirty_ = false;
    model_->setRows({});
    const QString t = table();
    if (!t.isEmpty()) {
        try {
            FieldDictionary dict(db_);
            // A table without a dictionary leaves the grid empty, and showRow then clears the
            // boxes.
            if (dict.dictionaryExists(t))
                model_->setRows(dict.entries(t));
        } catch (const Error& e) {
            showError(e.message());
        }
    }
    if (model_->rowCount() > 0)
        setCurrentRow(0);
    showRow();
}

void TReFieldForm::showRow()
{
    const int row = currentRow();
    // While syncing_ is set, the signals sent by setCurrentIndex and setPlainText reach takeEdits
    // and are ignored there.
    syncing_ = true;
    if (row >= 0) {
        const FieldEntry& e = model_->rows()[row];
        type_->setText(e.DType);
        // findText gives -1 for a value not in the list, which leaves the box with no current
        // item.
        cType_->setCurrentIndex(cType_->findText(e.CType));
        style_->setCurrentIndex(style_->findText(e.FStyle));
        choices_->setPlainText(e.choices().join(QLatin1Char('\n')));
    } else {
        type_->clear();
        cType_->setCurrentIndex(-1);
        style_->setCurrentIndex(-1);
        choices_->clear();
    }
    syncing_ = false;
    // The choices box is writable only while the shown style is a drop-down style.
    updateChoiceAccess();
}

void TReFieldForm::updateChoiceAccess()
{
    choices_->setReadOnly(!FStyles::isDropDown(style_->currentText()));
}

void TReFieldForm::takeEdits()
{
    const int row = currentRow();
    if (syncing_ || row < 0)
        return;
    FieldEntry e = model_->rows()[row];
    if (cType_->currentIndex() >= 0)
        e.CType = cType_->currentText();
    if (style_->currentIndex() >= 0)
        e.FStyle = style_->currentText();
    // An empty box is stored as no choices, since splitting an empty string would give one empty
    // choice.
    e.setChoices(choices_->toPlainText().isEmpty() ? QStringList() : choices_->toPlainText().split(QLatin1Char('\n')));
    // An unchanged entry returns here, so signals from a box that was not really edited never mark
    // the row dirty.
    if (e == model_->rows()[row])
        return;
    model_->replaceEntry(row, e);
    dirty_ = true;
}

void TReFieldForm::store()
{
    try {
        // All rows of the model are written, not only the current one.
        FieldDictionary(db_).writeEntries(table(), model_->rows());
        dirty_ = false;
    } catch (const Error& e) {
        showError(e.message());
    }
}

void TReFieldForm::editRow()
{
    updateChoiceAccess();
    cType_->setFocus();
}

void TReFieldForm::rowClicked(int row)
{
    // A click on a drop-down row that has no choices warns at once, ahead of confirm's refusal.
    if (row < 0 || row >= model_->rowCount())
        return;
    updateChoiceAccess();
    const FieldEntry& e = model_->rows()[row];
    if (FStyles::isDropDown(e.FStyle) && e.FSelect.isEmpty())
        Messenger::current().warning(QStringLiteral("下拉框选项不能为空！  "), WarningCaption);
}

void TReFieldForm::confirm()
{
    // With no table chosen, there is nothing to check or store, and the dialog just closes.
    if (table().isEmpty()) {
        accept();
        return;
    }
    for (int i = 0; i < model_->rowCount(); ++i) {
        const FieldEntry& e = model_->rows()[i];
        QString problem;
        // Rows are checked top to bottom; the first failing row gets the cursor, and the dialog
        // stays open.
        if (e.FAlias.isEmpty())
            problem = QStringLiteral("字段名称不能有空值！  ");
        else if (FStyles::isDropDown(e.FStyle) && e.FSelect.isEmpty())
            problem = QStringLiteral("下拉框选项不能为空！  ");
        if (!problem.isEmpty()) {
            setCurrentRow(i);
            Messenger::current().warning(problem, WarningCaption);
            return;
        }
    }
    store();
    // The dialog closes only when store leaves dirty_ clear.
    if (!dirty_)
        accept();
}

} // namespace kesto
