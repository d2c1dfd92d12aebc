/*
 * Wires the main window's two settings commands and its systemsListed signal to the user-rights
 * dialog, the reminder-settings dialog and the daily reminder check. Both dialogs return at once
 * unless the current user's rights.type is set, so only an administrator opens them. The check
 * gathers due lines and problems from Reminders::check, shows each problem as a warning, then
 * hands any lines to the test viewer or to a modal "今日提醒" memo.
 */
#include "runtime/users/MainFormUsers.h"

#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/auth/UserRights.h"
#include "core/config/Folders.h"
#include "core/metadata/Catalogue.h"
#include "core/reminders/Reminders.h"
#include "runtime/shell/MainMenus.h"
#include "runtime/shell/TMainForm.h"
#include "runtime/users/TAwokeForm.h"
#include "runtime/users/TUserForm.h"

#include <QAction>

namespace kesto {

// Parented to the main form, so this object is deleted with it.
MainFormUsers::MainFormUsers(TMainForm& form)
    : QObject(&form)
    , form_(form)
{
    MainMenus& m = form.menus();
    connect(m.command(Cmd::UserRightsDialog), &QAction::triggered, this, &MainFormUsers::userRightsDialog);
    connect(m.command(Cmd::Reminders), &QAction::triggered, this, &MainFormUsers::reminderDialog);
    // The check runs every time the form lists systems, with the list the form passes.
    connect(&form, &TMainForm::systemsListed, this, &MainFormUsers::checkReminders);
}

void MainFormUsers::userRightsDialog()
{
    // Only an administrator maintains users, whatever started the command.
    if (!CurrentUser::instance().rights.type)
        return;
    try {
        // The dialog gets the system names from the sysName section of the data-folder file; a
        // failure reading them or building the dialog becomes an error message.
        TUserForm dialog(form_.database(), Folders::dataIni().readSection(CatalogueSections::sysName()), &form_);
        dialog.exec();
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

void MainFormUsers::reminderDialog()
{
    if (!CurrentUser::instance().rights.type)
        return;
    ConfigFile ini = Folders::dataIni();
    TAwokeForm dialog(form_.database(), ini, &form_);
    dialog.exec();
}

void MainFormUsers::checkReminders(const QStringList& systems)
{
    ReminderCheck found;
    try {
        // today_ is an invalid date unless setToday was called, so the real date is used by
        // default.
        const QDate today = today_.isValid() ? today_ : QDate::currentDate();
        found = Reminders::check(form_.database(), Folders::dataIni(), systems, today);
    } catch (const Error& e) {
        // A failing check becomes one more problem; its lines stay empty, so no memo follows.
        found.problems.append(e.message());
    }
    // Start-up goes on past a setting that cannot be checked.
    for (const QString& problem : found.problems)
        Messenger::current().warning(problem, QStringLiteral("提示   "));
    if (found.lines.isEmpty())
        return;
    if (viewer_) {
        viewer_(found.lines);
        return;
    }
    TAwokeMemoForm memo(found.lines, &form_);
    memo.exec();
}

} // namespace kesto
