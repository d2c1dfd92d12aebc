#pragma once

#include <QDate>
#include <QObject>
#include <QStringList>
#include <functional>

namespace kesto {

class TMainForm;

// Users and reminders on the main window: "用户权限管理" and "设置系统提醒" of "系统设置",
// and the reminder check once the permitted systems are known after logon.
class MainFormUsers : public QObject {
    Q_OBJECT
public:
    explicit MainFormUsers(TMainForm& form);

    void userRightsDialog();
    void reminderDialog();
    // The due records of the systems the user may use; shows "今日提醒" when there are
    // any, and one message per setting that had to be skipped.
    void checkReminders(const QStringList& systems);

    // For tests: a fixed day, and a viewer in place of the modal "今日提醒".
    void setToday(const QDate& today) { today_ = today; }
    void setReminderViewer(std::function<void(const QStringList&)> viewer) { viewer_ = std::move(viewer); }

private:
    TMainForm& form_;
    QDate today_;
    std::function<void(const QStringList&)> viewer_;
};

} // namespace kesto
