#include "runtime/exchange/TBackupForm.h"

#include "controls/Messenger.h"
#include "core/config/Folders.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

TBackupForm::TBackupForm(Mode mode, QWidget* parent)
    : QDialog(parent), mode_(mode), items_(exchange::backupItems()), list_(new QListWidget(this))
{
    const bool backup = mode == Backup;
    setWindowTitle(backup ? QStringLiteral("备份") : QStringLiteral("恢复"));
    for (const exchange::BackupItem& item : items_) {
        auto* row = new QListWidgetItem(item.title, list_);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Checked);
    }
    const QString filter = QStringLiteral("(*.db;*.ini)");
    askFile = [this, backup, filter] {
        const QString start = Folders::programFolder() + QLatin1String(Folders::IniName);
        return backup ? QFileDialog::getSaveFileName(this, windowTitle(), start, filter)
                      : QFileDialog::getOpenFileName(this, windowTitle(), start, filter);
    };
    auto* here = new QPushButton(backup ? QStringLiteral("备份") : QStringLiteral("恢复"), this);
    auto* as = new QPushButton(backup ? QStringLiteral("备份为") : QStringLiteral("恢复为"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(here, &QPushButton::clicked, this, [this] { run(exchange::defaultBackupFolder()); });
    connect(as, &QPushButton::clicked, this, [this] {
        const QString file = askFile();
        if (!file.isEmpty())
            run(QFileInfo(file).absolutePath());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {here, as, close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
}

QList<exchange::BackupItem> TBackupForm::ticked() const
{
    QList<exchange::BackupItem> chosen;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            chosen << items_.at(i);
    return chosen;
}

bool TBackupForm::run(const QString& folder)
{
    const QList<exchange::BackupItem> chosen = ticked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList failures;
    if (mode_ == Backup) {
        failures = exchange::backupTo(chosen, folder);
    } else {
        if (beforeRestore)
            beforeRestore();
        failures = exchange::restoreFrom(chosen, folder);
        if (afterRestore)
            afterRestore();
    }
    QApplication::restoreOverrideCursor();
    if (!failures.isEmpty()) {
        Messenger::current().error(failures.join(QLatin1Char('\n')), QStringLiteral("错误   "));
        return false;
    }
    Messenger::current().warning(mode_ == Backup ? QStringLiteral("备份完毕！  ") : QStringLiteral("恢复完毕！  "),
                                 QStringLiteral("警告   "));
    return true;
}

} // namespace kesto
