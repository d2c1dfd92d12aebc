/*
 * Edits which query tables go with a condition table, each with the condition field that selects
 * its records. The condition side cascades from system to table to field and rereads the list. The
 * query side only fills its table choice. The list and every add or delete go through a fresh
 * Relations keyed by table names alone, without the system.
 */
#include "devplatform/dialogs/QueryAssociationDialog.h"

#include "core/metadata/Relations.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

QueryAssociationDialog::QueryAssociationDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("数据库表间查询关联设置"), parent)
{
    auto* tables = new QGridLayout;
    conditionSystem_ = addChoice(tables, 0, 0, QStringLiteral("选择条件数据库表所在信息系统"));
    querySystem_ = addChoice(tables, 1, 0, QStringLiteral("选择查询数据库表所在信息系统"));
    conditionTable_ = addChoice(tables, 2, 0, QStringLiteral("选择查询条件数据库表"));
    queryTable_ = addChoice(tables, 3, 0, QStringLiteral("选择查询数据库表"));

    const EntryGroup parts = entryGroup(QStringLiteral("选择关联字段"), QStringLiteral("选择查询条件字段"), QString(),
                                        QStringLiteral("增加关联"), QStringLiteral("删除关联"));
    QGroupBox* group = parts.box;
    conditionField_ = parts.left;
    list_ = parts.list;
    add_ = parts.add;
    delete_ = parts.remove;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tables);
    layout->addWidget(group);
    layout->addLayout(bottomRow());

    onChoose(conditionSystem_, [this] {
        fill(conditionTable_, tablesByValue(chosen(conditionSystem_)));
        clear(conditionField_);
        readList();
    });
    // The list is not reread here, since the associations depend only on the condition table.
    onChoose(querySystem_, [this] { fill(queryTable_, tablesByValue(chosen(querySystem_))); });
    onChoose(conditionTable_, [this] {
        fill(conditionField_, columnChoices(chosen(conditionTable_), RelationFieldUse::Link));
        readList();
    });

    // Only the condition field is passed with the pair. The query table's own fields are never
    // offered.
    onClick(add_, [this] {
        if (report(relations().addQueryAssociation(chosen(conditionTable_), chosen(queryTable_),
                                                   chosen(conditionField_))))
            readList();
    });
    onClick(delete_, [this] {
        // Keyed by the condition table and the selected line. With no selection, the line passed
        // is empty.
        if (report(relations().deleteQueryAssociation(chosen(conditionTable_), selectedLine(list_))))
            readList();
    });

    const QStringList systems = systemNames();
    fill(conditionSystem_, systems);
    fill(querySystem_, systems);
}

Relations QueryAssociationDialog::relations() const
{
    return Relations(dataIniPath());
}

// The associations belong to the condition table alone.
void QueryAssociationDialog::readList()
{
    const QString condition = chosen(conditionTable_);
    // With no condition table chosen, the list is emptied instead of being read.
    if (condition.isEmpty()) {
        list_->clear();
        return;
    }
    showLines(list_, relations().queryAssociationLines(condition));
}

} // namespace kesto
