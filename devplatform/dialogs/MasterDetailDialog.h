/*
 * Declares the master-detail relation dialog. Its public accessors hand out every choice, list and
 * button. Its private handlers form the cascade from systems to tables to fields to the three
 * lists.
 */
#pragma once

#include "devplatform/dialogs/DefinitionDialog.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kesto {

// Only forward-declared here, although relations() returns it by value. The source file includes
// the full header.
class Relations;

// "数据库表间主从关联设置": the link of a master and a detail table, the master fields
// copied into new detail records, and the order of the master's detail tables. The
// sections are named after the system chosen for the master.
class MasterDetailDialog : public DefinitionDialog {
    Q_OBJECT
public:
    MasterDetailDialog(Database& db, QWidget* parent = nullptr);

    QComboBox* masterSystemChoice() const { return masterSystem_; }
    QComboBox* detailSystemChoice() const { return detailSystem_; }
    QComboBox* masterTableChoice() const { return masterTable_; }
    QComboBox* detailTableChoice() const { return detailTable_; }
    QComboBox* masterLinkChoice() const { return masterLink_; }
    QComboBox* detailLinkChoice() const { return detailLink_; }
    QComboBox* masterMatchChoice() const { return masterMatch_; }
    QComboBox* detailMatchChoice() const { return detailMatch_; }
    QListWidget* linkList() const { return links_; }
    QListWidget* copiedList() const { return copied_; }
    QListWidget* detailOrderList() const { return order_; }
    QPushButton* addLinkButton() const { return addLink_; }
    QPushButton* deleteLinkButton() const { return deleteLink_; }
    QPushButton* addMatchButton() const { return addMatch_; }
    QPushButton* deleteMatchButton() const { return deleteMatch_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }

private:
    // Handlers for the four top choices. Each refills the choices beneath it and rereads the lists
    // that depend on it.
    void masterSystemChosen();
    void detailSystemChosen();
    void masterTableChosen();
    void detailTableChosen();
    // Both fill a list from the data-folder file for the current choices. Each clears its list
    // when a table it needs is unchosen.
    void readLinkAndCopied();
    void readOrder();
    // step is -1 for the up button and 1 for the down button.
    void move(int step);
    // Builds a new Relations over the data-folder file on every call.
    Relations relations() const;

    QComboBox* masterSystem_;
    QComboBox* detailSystem_;
    QComboBox* masterTable_;
    QComboBox* detailTable_;
    QComboBox* masterLink_;
    QComboBox* detailLink_;
    QComboBox* masterMatch_;
    QComboBox* detailMatch_;
    QListWidget* links_;
    QListWidget* copied_;
    QListWidget* order_;
    QPushButton* addLink_;
    QPushButton* deleteLink_;
    QPushButton* addMatch_;
    QPushButton* deleteMatch_;
    QPushButton* up_;
    QPushButton* down_;
};

} // namespace kesto
