#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;

namespace kesto {

class Database;

// "系统权限": the information systems one user may use. "写入" stores a row for every
// listed system and limits the user to the ticked ones from the next logon.
class TSysQxForm : public QDialog {
    Q_OBJECT
public:
    TSysQxForm(Database& db, const QStringList& systems, QWidget* parent = nullptr);

    // Chooses a user of the "用户名" list and ticks the systems granted to them.
    void chooseUser(const QString& user);
    void setTicked(const QString& system, bool on);
    QStringList ticked() const;
    // "写入": nothing without a user.
    void write();

    QComboBox* userBox() const { return users_; }
    QListWidget* systemList() const { return systems_; }

private:
    void showGrants();

    Database& db_;
    QComboBox* users_ = nullptr;
    QListWidget* systems_ = nullptr;
};

} // namespace kesto
