/*
 * Edits the stored choices of a table's drop-down fields. Choosing a table lists its drop-down
 * fields, and choosing a field loads that field's choices into a read-only memo, one per line.
 * "修改" unlocks the memo, "写入" saves its lines and locks it again, and "自动搜寻" fills the memo with
 * choices found by DropDownChoices. All database work goes through DropDownChoices, and each Error
 * it throws is reported through Messenger while the dialog stays open.
 */
#include "runtime/editing/DropDownOptionsDialog.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/editing/DropDownChoices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {
namespace {


} // namespace

DropDownOptionsDialog::DropDownOptionsDialog(Database& db, const QStringList& tables, QWidget* parent)
    : QDialog(parent), db_(db)
{
    setWindowTitle(QStringLiteral("设置下拉框选项"));
    table_ = new QComboBox(this);
    table_->addItems(tables);
    // Set to -1 so nothing loads until the user chooses. The signal is connected only later, so
    // neither addItems nor this change loads anything.
    table_->setCurrentIndex(-1);
    fields_ = new QListWidget(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    edit_ = new QPushButton(QStringLiteral("修改"), this);
    write_ = new QPushButton(QStringLiteral("写入"), this);
    search_ = new QPushButton(QStringLiteral("自动搜寻"), this);
    close_ = new QPushButton(QStringLiteral("关闭"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("选择数据库表"), this), 0, 0);
    grid->addWidget(table_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("选择字段"), this), 2, 0);
    grid->addWidget(fields_, 3, 0);
    // The memo spans all four rows of the right column, beside the table box and the field list.
    grid->addWidget(memo_, 0, 1, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {edit_, write_, search_, close_})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(480, 320);

    connect(table_, &QComboBox::currentIndexChanged, this, &DropDownOptionsDialog::tableChosen);
    connect(fields_, &QListWidget::currentRowChanged, this, &DropDownOptionsDialog::fieldChosen);
    // The memo unlocks only while a field is selected; with none it stays read-only, which also
    // keeps writeChoices from doing anything.
    connect(edit_, &QPushButton::clicked, this, [this] { memo_->setReadOnly(currentField().isEmpty()); });
    connect(write_, &QPushButton::clicked, this, &DropDownOptionsDialog::writeChoices);
    connect(search_, &QPushButton::clicked, this, &DropDownOptionsDialog::autoSearch);
    // Closing accepts: choices are saved only by "写入", so closing writes nothing.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

QString DropDownOptionsDialog::currentField() const
{
    return fields_->currentItem() ? fields_->currentItem()->text() : QString();
}

void DropDownOptionsDialog::tableChosen()
{
    // Everything from the previous table is dropped and the memo relocked before the new fields
    // load. If loading fails, the list stays empty.
    fields_->clear();
    memo_->clear();
    memo_->setReadOnly(true);
    try {
        fields_->addItems(DropDownChoices::dropDownFields(db_, table_->currentText()));
    } catch (const Error& e) {
        Messenger::current().error(e.message(), ErrorCaption);
    }
}

void DropDownOptionsDialog::fieldChosen()
{
    // Each field switch relocks the memo, so "修改" is needed again for every field.
    memo_->setReadOnly(true);
    const QString field = currentField();
    if (field.isEmpty()) {
        memo_->clear();
        return;
    }
    try {
        // One choice per line, the same layout that writeChoices splits back.
        memo_->setPlainText(DropDownChoices::read(db_, table_->currentText(), field).join(QLatin1Char('\n')));
    } catch (const Error& e) {
        Messenger::current().error(e.message(), ErrorCaption);
    }
}

void DropDownOptionsDialog::writeChoices()
{
    const QString field = currentField();
    // A locked memo means no edit was started, so nothing is written.
    if (field.isEmpty() || memo_->isReadOnly())
        return;
    try {
        const QString text = memo_->toPlainText();
        DropDownChoices::write(db_, table_->currentText(), field,
                               text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
        // Relocked only after a successful write. After an Error the memo stays editable and keeps
        // its text.
        memo_->setReadOnly(true);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), ErrorCaption);
    }
}

void DropDownOptionsDialog::autoSearch()
{
    const QString field = currentField();
    if (field.isEmpty())
        return;
    try {
        // The found choices only fill the memo. They are saved only by "写入", which needs the memo
        // unlocked.
        const QStringList lines = DropDownChoices::autoSearch(db_, table_->currentText(), field);
        memo_->setPlainText(lines.join(QLatin1Char('\n')));
        Messenger::current().info(DropDownChoices::AutoSearchDone, DropDownChoices::AutoSearchCaption);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), ErrorCaption);
    }
}

} // namespace kesto
