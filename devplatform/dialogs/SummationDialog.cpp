/*
 * Edits summation links between a total table and an accumulated table, each reached through its
 * own system combo. A system choice fills its table combo by value, a table choice fills its field
 * combo with columns fit for summation, and every change rereads the pair list. Add and delete go
 * through a new Relations over the data ini file, keyed by the total system and both table names,
 * and reread the list only when report accepts the result.
 */
#include "devplatform/dialogs/SummationDialog.h"

#include "core/metadata/Relations.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

SummationDialog::SummationDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("数据库表间汇总关联设置"), parent)
{
    auto* tables = new QGridLayout;
    totalSystem_ = addChoice(tables, 0, 0, QStringLiteral("选择总和所在信息系统"));
    accumulatedSystem_ = addChoice(tables, 0, 2, QStringLiteral("选择累加所在信息系统"));
    totalTable_ = addChoice(tables, 1, 0, QStringLiteral("选择总和所在数据库表"));
    accumulatedTable_ = addChoice(tables, 1, 2, QStringLiteral("选择累加所在数据库表"));

    const EntryGroup parts = entryGroup(QStringLiteral("选择关联字段"), QStringLiteral("选择总和字段"),
                                        QStringLiteral("选择累加字段"), QStringLiteral("增加关联"),
                                        QStringLiteral("删除关联"));
    QGroupBox* group = parts.box;
    totalField_ = parts.left;
    accumulatedField_ = parts.right;
    pairs_ = parts.list;
    add_ = parts.add;
    delete_ = parts.remove;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tables);
    layout->addWidget(group);
    layout->addLayout(bottomRow());

    onChoose(totalSystem_, [this] {
        // The field choice is emptied because its fields belonged to the old table; rereading
        // pairs clears the list if either table is now unchosen.
        fill(totalTable_, tablesByValue(chosen(totalSystem_)));
        clear(totalField_);
        readPairs();
    });
    onChoose(accumulatedSystem_, [this] {
        fill(accumulatedTable_, tablesByValue(chosen(accumulatedSystem_)));
        clear(accumulatedField_);
        readPairs();
    });
    onChoose(totalTable_, [this] {
        // Only columns fit for summation are offered as fields.
        fill(totalField_, columnChoices(chosen(totalTable_), RelationFieldUse::Summation));
        readPairs();
    });
    onChoose(accumulatedTable_, [this] {
        fill(accumulatedField_, columnChoices(chosen(accumulatedTable_), RelationFieldUse::Summation));
        readPairs();
    });

    onClick(add_, [this] {
        // Only the total system is passed; the accumulated system just narrows the accumulated
        // table list.
        if (report(relations().addSummation(chosen(totalSystem_), chosen(totalTable_),
                                            chosen(accumulatedTable_), chosen(totalField_),
                                            chosen(accumulatedField_))))
            readPairs();
    });
    onClick(delete_, [this] {
        // The pair to delete is the selected line exactly as the list shows it.
        if (report(relations().deleteSummation(chosen(totalSystem_), chosen(totalTable_),
                                               chosen(accumulatedTable_), selectedLine(pairs_))))
            readPairs();
    });

    const QStringList systems = systemNames();
    fill(totalSystem_, systems);
    fill(accumulatedSystem_, systems);
}

Relations SummationDialog::relations() const
{
    return Relations(dataIniPath());
}

void SummationDialog::readPairs()
{
    const QString total = chosen(totalTable_);
    const QString accumulated = chosen(accumulatedTable_);
    // Both tables must be chosen; with either missing the list is emptied and Relations is not
    // read.
    if (total.isEmpty() || accumulated.isEmpty()) {
        pairs_->clear();
        return;
    }
    showLines(pairs_, relations().summationLines(chosen(totalSystem_), total, accumulated));
}

} // namespace kesto
