#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kesto {

// "MSSQL数据库": where the database server is and who logs on. The password is only
// handed to the connection; nothing of this dialog is stored.
class ServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServerDialog(QWidget* parent = nullptr);

    QLineEdit* serverEdit() const { return server_; }
    QLineEdit* databaseEdit() const { return database_; }
    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* cancelButton() const { return cancel_; }

    // "打开": checks the three names in order; the dialog closes only when they are there.
    void confirm();

private:
    QLineEdit* server_;
    QLineEdit* database_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* open_;
    QPushButton* cancel_;
};

} // namespace kesto
