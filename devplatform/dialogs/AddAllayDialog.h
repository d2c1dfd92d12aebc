/*
 * Declares the add/subtract relation dialog. It is a DefinitionDialog with a variant choice,
 * system and table boxes for each side, a key pair, and two entry groups for related and match
 * fields. Its constructor creates every widget and parents it to the dialog, and the accessors
 * hand these widgets out.
 */
#pragma once

#include "core/metadata/RelationSections.h"
#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kesto {

// Forward-declared only; relations() returns it by value, so the source file includes its full
// definition.
class Relations;

// "数据库表间增减关联设置": a change of a subject field adds to ("增量关联") or
// subtracts from ("减量关联") a field of the object record with the same key. The
// chosen variant decides which sections every read, write and delete uses.
class AddAllayDialog : public DefinitionDialog {
    Q_OBJECT
public:
    AddAllayDialog(Database& db, QWidget* parent = nullptr);

    // Gives Allay when the subtract option is checked and Add otherwise.
    AddAllayVariant variant() const;

    QRadioButton* addOption() const { return addOption_; }
    QRadioButton* allayOption() const { return allayOption_; }
    QComboBox* subjectSystemChoice() const { return subjectSystem_; }
    QComboBox* objectSystemChoice() const { return objectSystem_; }
    QComboBox* subjectTableChoice() const { return subjectTable_; }
    QComboBox* objectTableChoice() const { return objectTable_; }
    QComboBox* subjectKeyChoice() const { return subjectKey_; }
    QComboBox* objectKeyChoice() const { return objectKey_; }
    QComboBox* subjectRelatedChoice() const { return subjectRelated_; }
    QComboBox* objectRelatedChoice() const { return objectRelated_; }
    QComboBox* subjectMatchChoice() const { return subjectMatch_; }
    QComboBox* objectMatchChoice() const { return objectMatch_; }
    QListWidget* relatedList() const { return relatedList_; }
    QListWidget* matchList() const { return matchList_; }
    QPushButton* addRelatedButton() const { return addRelated_; }
    QPushButton* deleteRelatedButton() const { return deleteRelated_; }
    QPushButton* addMatchButton() const { return addMatch_; }
    QPushButton* deleteMatchButton() const { return deleteMatch_; }

private:
    void readLists();
    Relations relations() const;

    // Given no in-class value; the constructor sets every one of these pointers before any signal
    // can reach them.
    QRadioButton* addOption_;
    QRadioButton* allayOption_;
    QComboBox* subjectSystem_;
    QComboBox* objectSystem_;
    QComboBox* subjectTable_;
    QComboBox* objectTable_;
    QComboBox* subjectKey_;
    QComboBox* objectKey_;
    QComboBox* subjectRelated_;
    QComboBox* objectRelated_;
    QComboBox* subjectMatch_;
    QComboBox* objectMatch_;
    QListWidget* relatedList_;
    QListWidget* matchList_;
    QPushButton* addRelated_;
    QPushButton* deleteRelated_;
    QPushButton* addMatch_;
    QPushButton* deleteMatch_;
};

} // namespace kesto
