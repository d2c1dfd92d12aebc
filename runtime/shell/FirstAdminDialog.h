#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kesto {

class Database;

// Asked for when the users table is empty: nobody is admitted by an empty table, so the
// first administrator (all rights) is made here, and then logs on like anyone else.
class FirstAdminDialog : public QDialog {
    Q_OBJECT
public:
    explicit FirstAdminDialog(Database& db, QWidget* parent = nullptr);

    // The name stored by "确定"; empty until then.
    QString createdUser() const { return created_; }

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* repeatEdit() const { return repeat_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void confirm();

    Database& db_;
    QLineEdit* name_;
    QLineEdit* password_;
    QLineEdit* repeat_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString created_;
};

} // namespace kesto
