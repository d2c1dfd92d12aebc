#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kesto {

class Relations;

// "数据库表间汇总关联设置": a total field of a master that receives the sum of an
// accumulated field of its detail. Sections are named after the total's system.
class SummationDialog : public DefinitionDialog {
    Q_OBJECT
public:
    SummationDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* totalSystemChoice() const { return totalSystem_; }
    QComboBox* accumulatedSystemChoice() const { return accumulatedSystem_; }
    QComboBox* totalTableChoice() const { return totalTable_; }
    QComboBox* accumulatedTableChoice() const { return accumulatedTable_; }
    QComboBox* totalFieldChoice() const { return totalField_; }
    QComboBox* accumulatedFieldChoice() const { return accumulatedField_; }
    QListWidget* pairList() const { return pairs_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }

private:
    void readPairs();
    Relations relations() const;

    QComboBox* totalSystem_;
    QComboBox* accumulatedSystem_;
    QComboBox* totalTable_;
    QComboBox* accumulatedTable_;
    QComboBox* totalField_;
    QComboBox* accumulatedField_;
    QListWidget* pairs_;
    QPushButton* add_;
    QPushButton* delete_;
};

} // namespace kesto
