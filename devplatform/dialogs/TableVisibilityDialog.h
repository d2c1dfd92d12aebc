#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kesto {

// "设置数据库表显示与否": which tables of a system the runtime lists. The check marks
// show what is stored, so "确定" changes only what the user changed.
class TableVisibilityDialog : public DefinitionDialog {
    Q_OBJECT
public:
    TableVisibilityDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* systemChoice() const { return system_; }
    QListWidget* tableList() const { return tables_; }
    QPushButton* okButton() const { return ok_; }

private:
    void readTables();

    QComboBox* system_;
    QListWidget* tables_;
    QPushButton* ok_;
};

} // namespace kesto
