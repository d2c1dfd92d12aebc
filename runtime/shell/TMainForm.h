#pragma once

#include <QMainWindow>

namespace kesto {

class Database;

// The program's main window, created hidden and shown by a successful logon.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(Database& db, QWidget* parent = nullptr);

    // The caption before the data-folder settings replace it.
    static QString defaultCaption() { return QStringLiteral("开放式星岚信息管理系统"); }

private:
    void placeOnScreen();

    Database& db_;
};

} // namespace kesto
