/*
 * Lets the user choose a target table for the open table's current record and moves the record
 * there. Choosing a system in the combo box refills the list with that system's tables from a
 * Catalogue built from the data and program settings, leaving out the open table. A double click
 * on a table or the default button runs transfer(), which finds the source system, calls
 * transferRecord and closes the dialog only on success.
 */
#include "runtime/exchange/TTransferForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/exchange/RecordTransfer.h"
#include "core/metadata/Catalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

TTransferForm::TTransferForm(Database& db, const QStringList& systems, QString table, RowKey key, QWidget* parent)
    : QDialog(parent), db_(db), table_(std::move(table)), key_(std::move(key)), system_(new QComboBox(this)),
      tables_(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("转移记录到其它数据表中"));
    system_->addItems(systems);
    // No system starts selected, so the table list stays empty until the user picks one.
    system_->setCurrentIndex(-1);
    connect(system_, &QComboBox::currentTextChanged, this, [this](const QString& system) {
        tables_->clear();
        // The open table is no target: moving a record onto itself would only renumber it.
        for (const QString& t : Catalogue(Folders::dataIni(), Folders::programIni(), db_).tablesByKey(system))
            if (t != table_)
                tables_->addItem(t);
    });
    // A double click on a table transfers at once, the same as the default button.
    connect(tables_, &QListWidget::itemDoubleClicked, this, &TTransferForm::transfer);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TTransferForm::transfer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择要转移到的据库表所属的信息系统"), this));
    layout->addWidget(system_);
    layout->addWidget(new QLabel(QStringLiteral("选择要转移到的数据库表，然后单击\"转移\"按钮"), this));
    layout->addWidget(tables_);
    layout->addLayout(buttons);
}

bool TTransferForm::transfer()
{
    // Only the current item counts; with none, nothing happens and the dialog stays open.
    const QListWidgetItem* chosen = tables_->currentItem();
    if (!chosen)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The rules of the system that lists the open table, and of the chosen one.
        const Catalogue catalogue(Folders::dataIni(), Folders::programIni(), db_);
        // The combo box's current system goes into the rules with the data settings; sourceSystem
        // starts empty and is set below to the first catalogue system whose tables include the
        // open table, staying empty when none does.
        exchange::TransferRules rules{Folders::dataIni(), {}, system_->currentText()};
        for (const QString& s : catalogue.systems())
            if (catalogue.tablesByKey(s).contains(table_)) {
                rules.sourceSystem = s;
                break;
            }
        exchange::transferRecord(db_, table_, key_, chosen->text(), &rules);
    } catch (const Error& e) {
        // The wait cursor is restored on both paths, here before the error box, so the message is
        // not shown under a busy cursor.
        QApplication::restoreOverrideCursor();
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        return false;
    }
    QApplication::restoreOverrideCursor();
    accept();
    return true;
}

} // namespace kesto
