#pragma once

#include "core/auth/LogonService.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kesto {

class Database;
class TColorPanel;

// The logon window: checks the user against the users table and hands over to the
// main window. It stays, hidden, for the rest of the run.
class TLogonForm : public QWidget {
    Q_OBJECT
public:
    explicit TLogonForm(Database& db, QWidget* parent = nullptr);
    // Each user logs on as their own role of the server `server` names.
    explicit TLogonForm(const ConnectionSettings& server, QWidget* parent = nullptr);
    // After loggedOn() on a server with a role per user: the user's own connection.
    std::unique_ptr<Database> takeConnection() { return service_.takeConnection(); }

    static QString caption() { return QStringLiteral("系统登录"); }
    static QString defaultTitle() { return QStringLiteral("开放式星岚信息管理系统"); }

    // True once too many failures have called for the end of the program.
    bool terminated() const { return terminated_; }

    TColorPanel* header() const { return header_; }
    QLabel* titleLabel() const { return title_; }
    QLineEdit* Edit1() const { return edit1_; }
    QLineEdit* Edit2() const { return edit2_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }

public Q_SLOTS:
    // "确定".
    void confirm();
    // When the users table is empty, asks for the first administrator. Returns true
    // when there is (now) someone who can log on.
    bool ensureAdministrator();

Q_SIGNALS:
    // A user was admitted; CurrentUser holds the name and rights. The window is hidden.
    void loggedOn();
    // Too many failed attempts: the program must end.
    void terminateRequested();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setUp();
    void buildControls();
    void placeOnScreen();

    LogonService service_;
    Database* db_ = nullptr; // null: each user connects as their own role
    TColorPanel* header_;
    QLabel* title_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QPushButton* button1_;
    QPushButton* button2_;
    bool terminated_ = false;
};

} // namespace kesto
