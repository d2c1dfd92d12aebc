/*
 * Builds the system-rights dialog: a combo of users read from UserStore and a checkable list of
 * the systems given by the caller. Choosing a user ticks or unticks the systems that have a grant
 * row for that user; write turns every listed system into a grant, ticked or not, stores them with
 * SystemGrants::write and then synchronizes the database-server grants from the data-folder file.
 * Database errors become messages and leave the dialog open.
 */
#include "runtime/users/TSysQxForm.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/SystemGrants.h"
#include "core/config/Folders.h"
#include "core/workspace/ServerGrants.h"
#include "core/auth/UserStore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

TSysQxForm::TSysQxForm(Database& db, const QStringList& systems, QWidget* parent)
    : QDialog(parent)
    , db_(db)
{
    setObjectName(QStringLiteral("SysQxForm"));
    setWindowTitle(QStringLiteral("系统权限"));
    users_ = new QComboBox(this);
    users_->setObjectName(QStringLiteral("UserNames"));
    systems_ = new QListWidget(this);
    systems_->setObjectName(QStringLiteral("SystemRights"));
    for (const QString& s : systems) {
        auto* item = new QListWidgetItem(s, systems_);
        // Items can be ticked but not selected, so the list has no current row to manage.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    try {
        // The users are read once; a read failure leaves the combo empty, so write never has a
        // user.
        for (const UserRow& row : UserStore::users(db_))
            users_->addItem(row.user);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
    // No user is chosen at first, so every system starts unticked and write does nothing until a
    // choice.
    users_->setCurrentIndex(-1);
    // Connected after the fill: adding the first item to an empty combo makes it current, and
    // showGrants must not run during construction.
    connect(users_, &QComboBox::currentIndexChanged, this, [this] { showGrants(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名"), users_);
    form->addRow(new QLabel(QStringLiteral("系统权限"), this));
    form->addRow(systems_);

    auto* write = new QPushButton(QStringLiteral("写入"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // With auto-default off, Enter in the dialog presses neither 写入 nor 关闭.
    write->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(write, &QPushButton::clicked, this, &TSysQxForm::write);
    connect(close, &QPushButton::clicked, this, &TSysQxForm::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(write);
    buttons->addWidget(close);

    auto* v = new QVBoxLayout(this);
    v->addLayout(form, 1);
    v->addLayout(buttons);
    resize(300, 320);
}

void TSysQxForm::chooseUser(const QString& user)
{
    // An unknown name gives index -1; showGrants then returns on the empty text and the ticks stay
    // as they were.
    users_->setCurrentIndex(users_->findText(user));
}

// Systems with a row show its grant; the others keep their ticks.
void TSysQxForm::showGrants()
{
    const QString user = users_->currentText();
    if (user.isEmpty())
        return;
    try {
        const QList<SystemGrants::Grant> grants = SystemGrants::of(db_, user);
        // Names match without case, and when several grants name the same system the last decides;
        // for example grants Sales=true and SALES=false leave "sales" unticked.
        for (int i = 0; i < systems_->count(); ++i)
            for (const SystemGrants::Grant& g : grants)
                if (g.system.compare(systems_->item(i)->text(), Qt::CaseInsensitive) == 0)
                    systems_->item(i)->setCheckState(g.popedom ? Qt::Checked : Qt::Unchecked);
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

void TSysQxForm::setTicked(const QString& system, bool on)
{
    // Unlike showGrants, this match is case-sensitive; a name not in the list changes nothing.
    for (int i = 0; i < systems_->count(); ++i)
        if (systems_->item(i)->text() == system)
            systems_->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QStringList TSysQxForm::ticked() const
{
    QStringList out;
    for (int i = 0; i < systems_->count(); ++i)
        if (systems_->item(i)->checkState() == Qt::Checked)
            out.append(systems_->item(i)->text());
    return out;
}

void TSysQxForm::write()
{
    const QString user = users_->currentText();
    if (user.isEmpty())
        return;
    QList<SystemGrants::Grant> grants;
    // Every listed system gets a grant, so an unticked one is stored as refused rather than left
    // out.
    for (int i = 0; i < systems_->count(); ++i)
        grants.append({systems_->item(i)->text(), systems_->item(i)->checkState() == Qt::Checked});
    try {
        SystemGrants::write(db_, user, grants);
        // Server grants are synchronized only after the rows are written; a failed write skips it.
        ServerGrants::synchronize(db_, Folders::dataIni());
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

} // namespace kesto
