/*
 * Declares the citation relation dialog. It is a DefinitionDialog whose subject and object system
 * and table boxes feed a cited field group and a match field group. The constructor creates every
 * widget as a child of the dialog, and the accessors expose them.
 */
#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kesto {

// Forward-declared only; relations() returns it by value, so the source file includes the full
// class.
class Relations;

// "数据库表间引用关联设置": subject fields that cite an object table, and the subject
// fields filled from the cited record. Sections are named after the subject's system.
class CitationDialog : public DefinitionDialog {
    Q_OBJECT
public:
    CitationDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* subjectSystemChoice() const { return subjectSystem_; }
    QComboBox* objectSystemChoice() const { return objectSystem_; }
    QComboBox* subjectTableChoice() const { return subjectTable_; }
    QComboBox* objectTableChoice() const { return objectTable_; }
    QComboBox* citedFieldChoice() const { return cited_; }
    QComboBox* subjectMatchChoice() const { return subjectMatch_; }
    QComboBox* objectMatchChoice() const { return objectMatch_; }
    QListWidget* citedList() const { return citedList_; }
    QListWidget* matchList() const { return matchList_; }
    QPushButton* addCitationButton() const { return addCitation_; }
    QPushButton* deleteCitationButton() const { return deleteCitation_; }
    QPushButton* addMatchButton() const { return addMatch_; }
    QPushButton* deleteMatchButton() const { return deleteMatch_; }

private:
    // Rereads both lists for the chosen table pair, or clears them when either table is unchosen.
    void readLists();
    Relations relations() const;

    // Set only in the constructor; no in-class value is given.
    QComboBox* subjectSystem_;
    QComboBox* objectSystem_;
    QComboBox* subjectTable_;
    QComboBox* objectTable_;
    QComboBox* cited_;
    QComboBox* subjectMatch_;
    QComboBox* objectMatch_;
    QListWidget* citedList_;
    QListWidget* matchList_;
    QPushButton* addCitation_;
    QPushButton* deleteCitation_;
    QPushButton* addMatch_;
    QPushButton* deleteMatch_;
};

} // namespace kesto
