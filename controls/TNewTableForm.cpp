/*
 * A dialog that creates a new table from chosen columns of an existing one, optionally with its
 * rows, and lists it under an information system. Choosing a source system refills the table list,
 * and choosing a table refills the checked column list from the database. The up and down buttons
 * reorder that list, and its order and check marks become the new table's columns. confirm checks
 * the inputs, calls exchange::copyTable, registers the table and stores its name in created_
 * before accepting; any failed check leaves the dialog open.
 */
#include "controls/TNewTableForm.h"

#include "controls/Messenger.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/exchange/TableCopy.h"
#include "core/metadata/Catalogue.h"
#include "core/metadata/FieldDictionary.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kesto {

TNewTableForm::TNewTableForm(Database& db, QWidget* parent)
    : QDialog(parent), db_(db), sourceSystem_(new QComboBox(this)), sourceTable_(new QComboBox(this)),
      targetSystem_(new QComboBox(this)), name_(new QLineEdit(this)), fields_(new QListWidget(this)),
      copy_(new QRadioButton(QStringLiteral("复制"), this)), ok_(new QPushButton(QStringLiteral("确定"), this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("复制创建数据库表"));
    // A Catalogue is read here for the initial system lists and read again on each change of
    // source system.
    const Catalogue catalogue(Folders::dataIni(), Folders::programIni(), db_);
    sourceSystem_->addItems(catalogue.systems());
    // Index -1 leaves no system chosen, so the user must pick one; an unpicked target system stops
    // confirm with a warning.
    sourceSystem_->setCurrentIndex(-1);
    targetSystem_->addItems(catalogue.systems());
    targetSystem_->setCurrentIndex(-1);
    connect(sourceSystem_, &QComboBox::currentTextChanged, this, [this](const QString& system) {
        sourceTable_->clear();
        // SQL data tables have no columns of their own to copy.
        sourceTable_->addItems(Catalogue(Folders::dataIni(), Folders::programIni(), db_).tablesByValue(system));
        // addItems on the emptied combo selects the first table and fires the table handler;
        // resetting to -1 fires it again with empty text, so the field list stays empty until a
        // table is picked.
        sourceTable_->setCurrentIndex(-1);
    });
    connect(sourceTable_, &QComboBox::currentTextChanged, this, [this](const QString& table) {
        fields_->clear();
        // existingTable resolves the chosen name against the database, and an empty result leaves
        // the field list empty.
        const QString existing = table.isEmpty() ? QString() : exchange::existingTable(db_, table);
        if (existing.isEmpty())
            return;
        for (const ColumnInfo& c : db_.columns(existing)) {
            auto* item = new QListWidgetItem(c.name, fields_);
            // Every column starts checked, and unchecking one leaves it out of the copy.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    });

    auto* noCopy = new QRadioButton(QStringLiteral("不复制"), this);
    noCopy->setChecked(true);
    auto* copyGroup = new QGroupBox(QStringLiteral("是否复制数据"), this);
    auto* copyLayout = new QHBoxLayout(copyGroup);
    copyLayout->addWidget(noCopy);
    copyLayout->addWidget(copy_);
    auto* up = new QPushButton(QStringLiteral("向上移动"), this);
    auto* down = new QPushButton(QStringLiteral("向下移动"), this);
    ok_->setDefault(true);
    connect(up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(ok_, &QPushButton::clicked, this, &TNewTableForm::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原数据库表所在信息系统"), sourceSystem_);
    form->addRow(QStringLiteral("原数据库表名称"), sourceTable_);
    form->addRow(QStringLiteral("新数据库表纳入的信息系统"), targetSystem_);
    form->addRow(QStringLiteral("新数据库表名称"), name_);
    auto* moves = new QVBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(fields_);
    listRow->addLayout(moves);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("选择新表需要的字段"), this));
    layout->addLayout(listRow);
    layout->addWidget(copyGroup);
    layout->addLayout(buttons);
}

void TNewTableForm::moveSelected(int step)
{
    const int from = fields_->currentRow();
    const int to = from + step;
    // Does nothing when no row is selected (-1) or the move would pass either end, for example
    // step -1 on row 0.
    if (from < 0 || to < 0 || to >= fields_->count())
        return;
    QListWidgetItem* item = fields_->takeItem(from);
    // Taking and reinserting the item keeps its check state, and the current row follows it so
    // repeated clicks keep moving the same field.
    fields_->insertItem(to, item);
    fields_->setCurrentRow(to);
}

void TNewTableForm::confirm()
{
    const QString source = exchange::existingTable(db_, sourceTable_->currentText());
    const QString target = name_->text().trimmed();
    // Returns silently, with no message, when the source table, the new name or the field list is
    // missing.
    if (source.isEmpty() || target.isEmpty() || fields_->count() == 0)
        return;
    // The new table is listed under a system; without one it would land in a section
    // named "Table".
    if (targetSystem_->currentText().isEmpty()) {
        Messenger::current().warning(QStringLiteral("没有输入信息系统名  "), QStringLiteral("提示信息   "));
        return;
    }
    // A dictionary without its table is a structure template: its name counts as taken.
    if (!exchange::existingTable(db_, target).isEmpty() || FieldDictionary(db_).dictionaryExists(target)) {
        Messenger::current().warning(QStringLiteral("此数据库表名已存在！  "), QStringLiteral("警告!   "));
        return;
    }
    exchange::TableCopy copy;
    copy.source = source;
    copy.target = target;
    for (int i = 0; i < fields_->count(); ++i)
        if (fields_->item(i)->checkState() == Qt::Checked)
            copy.columns << fields_->item(i)->text();
    // With every field unchecked there is nothing to create, so confirm returns silently.
    if (copy.columns.isEmpty())
        return;
    copy.copyRows = copy_->isChecked();
    // The wait cursor covers only the copy and is restored before any warning appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Outcome done = exchange::copyTable(db_, copy);
    QApplication::restoreOverrideCursor();
    if (!done) {
        Messenger::current().warning(done.message, done.caption);
        return;
    }
    // The table is registered only after a successful copy, under the chosen target system.
    exchange::registerTable(Folders::dataIni(), Folders::programIni(), targetSystem_->currentText(), target, false);
    // created_ is set only on this success path, just before the dialog is accepted.
    created_ = target;
    accept();
}

} // namespace kesto
