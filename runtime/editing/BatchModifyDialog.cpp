/*
 * A single-field batch modify dialog: choose a field by alias, pick or type the old value, and
 * type the new value. Choosing a field clears both inputs and reloads the old-value list with up
 * to MaxListed distinct values through a RecordStore. A load error is shown through Messenger, and
 * the dialog stays usable. The accessors map the alias position back to the field name.
 */
#include "runtime/editing/BatchModifyDialog.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/editing/RecordStore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

BatchModifyDialog::BatchModifyDialog(Database& db, const QString& table, const TableFields& fields, QWidget* parent)
    : QDialog(parent), db_(db), table_(table), fields_(fields)
{
    setWindowTitle(QStringLiteral("批量修改"));
    auto* group = new QGroupBox(QStringLiteral("设置"), this);
    field_ = new QComboBox(group);
    field_->addItems(fields_.aliases);
    // Adding items to an empty combo selects the first one. Resetting to -1 here, before the
    // signal is connected, leaves no field chosen, so OK refuses until the user picks one.
    field_->setCurrentIndex(-1);
    old_ = new QComboBox(group);
    old_->setEditable(true);
    new_ = new QLineEdit(group);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("字段"), field_);
    form->addRow(QStringLiteral("原值"), old_);
    form->addRow(QStringLiteral("新值"), new_);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(field_, &QComboBox::currentIndexChanged, this, &BatchModifyDialog::fieldChosen);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The old value may stay empty, but the new value may not.
        if (field_->currentIndex() >= 0 && !new_->text().isEmpty())
            accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void BatchModifyDialog::fieldChosen(int index)
{
    old_->clear();
    new_->clear();
    if (index < 0)
        return;
    try {
        RecordStore store(db_, table_, fields_);
        // A sample to pick from, not the whole column; any other value can be typed.
        old_->addItems(store.distinctValues(fields_.names.value(index), MaxListed));
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
    // Adding items to an editable combo shows the first sample as its text. Blanking it makes the
    // old value start empty.
    old_->setEditText(QString());
}

QString BatchModifyDialog::field() const
{
    // This relies on aliases and names sharing positions. With no field chosen (-1), value()
    // returns an empty string.
    return fields_.names.value(field_->currentIndex());
}

QString BatchModifyDialog::oldValue() const
{
    // On an editable combo this is the edit text, so a typed value that is not in the sample is
    // returned as typed.
    return old_->currentText();
}

QString BatchModifyDialog::newValue() const
{
    return new_->text();
}

} // namespace kesto
