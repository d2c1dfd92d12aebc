/*
 * Lets the user tick, for each table of a chosen system, whether that table uses a custom screen.
 * Each show reloads the system names from the data settings' SysName section. Picking a system
 * lists that system's tables as unticked check items. Confirming hands the table names and tick
 * states to CustomScreens::applyChoices, unticks each name it returns, and shows a completion
 * message; the dialog stays open because QDialog::accept is never called.
 */
#include "runtime/forms/TUserCustForm.h"

#include "controls/Messenger.h"
#include "core/config/Folders.h"
#include "runtime/forms/CustomScreens.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace kesto {

TUserCustForm::TUserCustForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UserCustForm"));
    setWindowTitle(QStringLiteral("使用自定义界面与否"));
    setFixedSize(346, 249);
    auto* systemLabel = new QLabel(QStringLiteral("信息系统"), this);
    systemLabel->setGeometry(16, 10, 120, 16);
    systems_ = new QComboBox(this);
    systems_->setGeometry(16, 28, 200, 22);
    auto* tableLabel = new QLabel(QStringLiteral("数据库表"), this);
    tableLabel->setGeometry(16, 58, 120, 16);
    tables_ = new QListWidget(this);
    tables_->setGeometry(16, 76, 200, 160);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setGeometry(240, 76, 86, 26);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setGeometry(240, 112, 86, 26);
    // textActivated fires only when the user picks an entry, not on the clear and index reset in
    // refill, so code never refills the table list.
    connect(systems_, &QComboBox::textActivated, this, &TUserCustForm::chooseSystem);
    connect(ok_, &QPushButton::clicked, this, &TUserCustForm::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool TUserCustForm::event(QEvent* e)
{
    // Refilling on every Show event means settings changed while the dialog was hidden appear the
    // next time it opens.
    if (e->type() == QEvent::Show)
        refill();
    return QDialog::event(e);
}

void TUserCustForm::refill()
{
    systems_->clear();
    systems_->addItems(Folders::dataIni().readSection(QStringLiteral("SysName")));
    systems_->setCurrentIndex(-1);
}

void TUserCustForm::chooseSystem(const QString& system)
{
    tables_->clear();
    // The section is named after the system, so system "Sales" reads the section "SalesTable".
    for (const QString& t : Folders::dataIni().readSection(system + QStringLiteral("Table"))) {
        auto* item = new QListWidgetItem(t, tables_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TUserCustForm::accept()
{
    QStringList names;
    QList<bool> checked;
    for (int i = 0; i < tables_->count(); ++i) {
        names << tables_->item(i)->text();
        checked << (tables_->item(i)->checkState() == Qt::Checked);
    }
    ConfigFile ini = Folders::dataIni();
    const QStringList missing = CustomScreens::applyChoices(ini, Folders::programFolder(), names, checked);
    for (int i = 0; i < tables_->count(); ++i)
        if (missing.contains(tables_->item(i)->text()))
            tables_->item(i)->setCheckState(Qt::Unchecked);
    Messenger::current().warning(QStringLiteral("设置完毕！  "), QStringLiteral("警告  "));
}

} // namespace kesto
