#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kesto {

class Relations;

// "数据库表间查询关联设置": query tables offered with a condition table, each with the
// condition field that selects its records. The section has no system part.
class QueryAssociationDialog : public DefinitionDialog {
    Q_OBJECT
public:
    QueryAssociationDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* conditionSystemChoice() const { return conditionSystem_; }
    QComboBox* querySystemChoice() const { return querySystem_; }
    QComboBox* conditionTableChoice() const { return conditionTable_; }
    QComboBox* queryTableChoice() const { return queryTable_; }
    QComboBox* conditionFieldChoice() const { return conditionField_; }
    QListWidget* associationList() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }

private:
    void readList();
    Relations relations() const;

    QComboBox* conditionSystem_;
    QComboBox* querySystem_;
    QComboBox* conditionTable_;
    QComboBox* queryTable_;
    QComboBox* conditionField_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* delete_;
};

} // namespace kesto
