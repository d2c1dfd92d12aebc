#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kesto {

// "剔除或调整数据库表": deletes a table of a system, takes it out of the system, or
// moves it within the system's order.
class RemoveTablesDialog : public DefinitionDialog {
    Q_OBJECT
public:
    RemoveTablesDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* systemChoice() const { return system_; }
    QListWidget* tableList() const { return tables_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }

private:
    void readTables();
    void deleteTable();
    void removeTable();
    void move(int step);

    QComboBox* system_;
    QListWidget* tables_;
    QPushButton* delete_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
};

} // namespace kesto
