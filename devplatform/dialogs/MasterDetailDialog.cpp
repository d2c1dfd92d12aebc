/*
 * Edits three things for a master table: its links to detail tables, the master fields copied into
 * new detail records, and the order of its detail tables. The choices cascade. A system fills its
 * table choice, a table fills its field choices, and each change rereads the lists that depend on
 * it. Every read and write builds a fresh Relations over the data-folder file, so nothing is
 * cached between clicks. Once a link is written, indexes are made in the database on both linked
 * fields.
 */
#include "devplatform/dialogs/MasterDetailDialog.h"

#include "core/relations/Indexes.h"
#include "core/metadata/Relations.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

MasterDetailDialog::MasterDetailDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("数据库表间主从关联设置"), parent)
{
    auto* tables = new QGridLayout;
    masterSystem_ = addChoice(tables, 0, 0, QStringLiteral("选择主表系统"));
    detailSystem_ = addChoice(tables, 0, 2, QStringLiteral("选择从表系统"));
    masterTable_ = addChoice(tables, 1, 0, QStringLiteral("选择主表"));
    detailTable_ = addChoice(tables, 1, 2, QStringLiteral("选择从表"));

    const EntryGroup linkGroupParts = entryGroup(QStringLiteral("选择关联字段"), QStringLiteral("选择主表字段"), QStringLiteral("选择从表字段"),
                                          QStringLiteral("增加关联"), QStringLiteral("删除关联"));
    QGroupBox* linkGroup = linkGroupParts.box;
    masterLink_ = linkGroupParts.left;
    detailLink_ = linkGroupParts.right;
    links_ = linkGroupParts.list;
    addLink_ = linkGroupParts.add;
    deleteLink_ = linkGroupParts.remove;

    const EntryGroup matchGroupParts = entryGroup(QStringLiteral("选择匹配字段"), QStringLiteral("选择主表字段"), QStringLiteral("选择从表字段"),
                                          QStringLiteral("增加匹配"), QStringLiteral("删除匹配"));
    QGroupBox* matchGroup = matchGroupParts.box;
    masterMatch_ = matchGroupParts.left;
    detailMatch_ = matchGroupParts.right;
    copied_ = matchGroupParts.list;
    addMatch_ = matchGroupParts.add;
    deleteMatch_ = matchGroupParts.remove;

    auto* orderGroup = new QGroupBox(QStringLiteral("调整从表顺序"), this);
    order_ = newList();
    up_ = newButton(QStringLiteral("向上移动"));
    down_ = newButton(QStringLiteral("向下移动"));
    auto* orderBox = new QVBoxLayout(orderGroup);
    orderBox->addLayout(beside(order_, {up_, down_}));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tables);
    layout->addWidget(linkGroup);
    layout->addWidget(matchGroup);
    layout->addWidget(orderGroup);
    layout->addLayout(bottomRow());

    onChoose(masterSystem_, [this] { masterSystemChosen(); });
    onChoose(detailSystem_, [this] { detailSystemChosen(); });
    onChoose(masterTable_, [this] { masterTableChosen(); });
    onChoose(detailTable_, [this] { detailTableChosen(); });

    // The index calls run only when report accepts the outcome. A failed add is shown and both
    // lists stay as they were. The order is reread along with the links, so the master's detail
    // order stays current without choosing the table again.
    onClick(addLink_, [this] {
        if (report(relations().addLink(chosen(masterSystem_), chosen(masterTable_), chosen(detailTable_),
                                       chosen(masterLink_), chosen(detailLink_)))) {
            // The runtime looks the detail rows up by the link, and the master by its field.
            Indexes::ensureOnField(this->db(), chosen(detailTable_), chosen(detailLink_));
            Indexes::ensureOnField(this->db(), chosen(masterTable_), chosen(masterLink_));
            readLinkAndCopied();
            readOrder();
        }
    });
    onClick(deleteLink_, [this] {
        if (report(relations().deleteLink(chosen(masterSystem_), chosen(masterTable_), chosen(detailTable_),
                                          selectedLine(links_)))) {
            readLinkAndCopied();
            readOrder();
        }
    });
    onClick(addMatch_, [this] {
        if (report(relations().addCopiedField(chosen(masterSystem_), chosen(masterTable_),
                                              chosen(detailTable_), chosen(masterMatch_),
                                              chosen(detailMatch_))))
            readLinkAndCopied();
    });
    onClick(deleteMatch_, [this] {
        if (report(relations().deleteCopiedField(chosen(masterSystem_), chosen(masterTable_),
                                                 chosen(detailTable_), selectedLine(copied_))))
            readLinkAndCopied();
    });
    onClick(up_, [this] { move(-1); });
    onClick(down_, [this] { move(1); });

    const QStringList systems = systemNames();
    fill(masterSystem_, systems);
    fill(detailSystem_, systems);
}

Relations MasterDetailDialog::relations() const
{
    return Relations(dataIniPath());
}

void MasterDetailDialog::masterSystemChosen()
{
    // Refilling the tables leaves no master table chosen. The master field choices are therefore
    // emptied, and both reads below find an empty master and clear their lists.
    fill(masterTable_, tablesByValue(chosen(masterSystem_)));
    clear(masterLink_);
    clear(masterMatch_);
    readOrder();
    readLinkAndCopied();
}

void MasterDetailDialog::detailSystemChosen()
{
    // Only the link and copied lists depend on the detail side. The order belongs to the master,
    // so it is not reread here.
    fill(detailTable_, tablesByValue(chosen(detailSystem_)));
    clear(detailLink_);
    clear(detailMatch_);
    readLinkAndCopied();
}

void MasterDetailDialog::masterTableChosen()
{
    // The link and match choices on one side offer the same Link-use columns.
    const QStringList fields = columnChoices(chosen(masterTable_), RelationFieldUse::Link);
    fill(masterLink_, fields);
    fill(masterMatch_, fields);
    readOrder();
    readLinkAndCopied();
}

void MasterDetailDialog::detailTableChosen()
{
    const QStringList fields = columnChoices(chosen(detailTable_), RelationFieldUse::Link);
    fill(detailLink_, fields);
    fill(detailMatch_, fields);
    readLinkAndCopied();
}

// The link and the copied fields belong to the pair of tables.
void MasterDetailDialog::readLinkAndCopied()
{
    const QString system = chosen(masterSystem_);
    const QString master = chosen(masterTable_);
    const QString detail = chosen(detailTable_);
    // If either table is unchosen, both lists are cleared instead of querying with an empty name.
    if (master.isEmpty() || detail.isEmpty()) {
        links_->clear();
        copied_->clear();
        return;
    }
    const Relations r = relations();
    showLines(links_, r.linkListLines(system, master, detail));
    // The copied fields are read by the master's system and the detail table only, without the
    // master table.
    showLines(copied_, r.copiedFieldLines(system, detail));
}

// The detail order belongs to the master alone.
void MasterDetailDialog::readOrder()
{
    const QString master = chosen(masterTable_);
    if (master.isEmpty()) {
        order_->clear();
        return;
    }
    showLines(order_, relations().detailOrderLines(chosen(masterSystem_), master));
}

void MasterDetailDialog::move(int step)
{
    // -1 stands for no selection. A current row alone is not enough, because the current item can
    // be unselected. Example: row 2 selected and step -1 gives moveDetail(system, master, 2, -1),
    // then the reread list makes row 1 current.
    const int from = order_->currentItem() && order_->currentItem()->isSelected() ? order_->currentRow() : -1;
    Relations r = relations();
    // If the move is refused, the list and its current row are left untouched.
    if (!r.moveDetail(chosen(masterSystem_), chosen(masterTable_), from, step))
        return;
    readOrder();
    order_->setCurrentRow(from + step);
}

} // namespace kesto
