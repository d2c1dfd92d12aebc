/*
 * Asks for the information system and the name under which a table is saved as a copy; the caller
 * reads system() and tableName() once the dialog is accepted. The accepted button runs confirm(),
 * and both getters trim, so input made only of spaces counts as empty and keeps the dialog open.
 */
#include "runtime/exchange/TSaveTableForm.h"

#include "controls/Messenger.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kesto {

TSaveTableForm::TSaveTableForm(const QStringList& systems, const QString& table, QWidget* parent)
    : QDialog(parent), system_(new QComboBox(this)), name_(new QLineEdit(table + QStringLiteral("副本"), this))
{
    setWindowTitle(QStringLiteral("数据库表另存为"));
    system_->addItems(systems);
    // Index -1 leaves no system selected, so system() stays empty until the user picks one.
    system_->setCurrentIndex(-1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // The accept button goes through confirm rather than straight to accept, so the checks run
    // before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &TSaveTableForm::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("信息系统名"), system_);
    layout->addRow(QStringLiteral("数据库表名"), name_);
    layout->addRow(buttons);
}

QString TSaveTableForm::system() const
{
    return system_->currentText().trimmed();
}

QString TSaveTableForm::tableName() const
{
    return name_->text().trimmed();
}

void TSaveTableForm::confirm()
{
    const QString caption = QStringLiteral("提示信息   ");
    // The checks run in order: a missing system is reported first, and the table name is only
    // looked at once a system is given.
    if (system().isEmpty()) {
        Messenger::current().warning(QStringLiteral("没有输入信息系统名  "), caption);
        return;
    }
    if (tableName().isEmpty()) {
        Messenger::current().warning(QStringLiteral("没有输入数据库表名  "), caption);
        return;
    }
    accept();
}

} // namespace kesto
