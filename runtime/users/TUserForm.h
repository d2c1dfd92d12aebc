#pragma once

#include "core/auth/UserPresets.h"
#include "core/auth/UserStore.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kesto {

class Database;

// "用户权限管理": the users, their passwords and their ten function rights. The stored
// password is never shown: the masked box starts empty, and left empty on "修改" it
// keeps the stored one. The dialog closes (by "关闭", the close box or Esc) only while
// some user has the administrator right.
class TUserForm : public QDialog {
    Q_OBJECT
public:
    // `systems`: every information system, for "系统权限".
    TUserForm(Database& db, QStringList systems, QWidget* parent = nullptr);

    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    void find();
    void add();
    void modify();
    void remove();
    // "写入": false when refused (message shown) or not editing.
    bool post();
    void openSystemRights();

    bool isEditing() const { return editing_; }
    int currentIndex() const { return current_; }
    const QList<UserRow>& rows() const { return rows_; }
    void choosePreset(UserPreset preset);
    // A click on the rights list's entry at `position`.
    void clickRight(int position);
    RightTicks ticks() const;
    std::optional<UserPreset> chosenPreset() const;

    QLineEdit* nameBox() const { return name_; }
    QLineEdit* passwordBox() const { return password_; }
    QListWidget* rightsList() const { return rights_; }
    QPushButton* button(const QString& caption) const;

public Q_SLOTS:
    void reject() override;

private:
    void build();
    void reload(int order);
    void showCurrent();
    void lock(bool locked);
    void setTicks(const RightTicks& t);
    void setPreset(std::optional<UserPreset> p);
    void guarded(const std::function<void()>& command);

    Database& db_;
    QStringList systems_;
    QList<UserRow> rows_;
    int current_ = -1;
    bool editing_ = false;
    bool adding_ = false;

    QLineEdit* name_ = nullptr;
    QLineEdit* password_ = nullptr;
    QList<QRadioButton*> presets_;
    QListWidget* rights_ = nullptr;
    QList<QPushButton*> buttons_;
    QList<QToolButton*> navigator_;
};

} // namespace kesto
