#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QListWidget;
class QPushButton;

namespace kesto {

// "删除或调整信息系统": deletes a system from the catalogue (its table list stays in
// the file) or moves it within the order of systems.
class SystemsDialog : public DefinitionDialog {
    Q_OBJECT
public:
    SystemsDialog(Database& db, QWidget* parent = nullptr);

    QListWidget* systemList() const { return systems_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }

private:
    void readSystems();
    void move(int step);

    QListWidget* systems_;
    QPushButton* delete_;
    QPushButton* up_;
    QPushButton* down_;
};

} // namespace kesto
