/*
 * Builds the add/subtract relation dialog from the DefinitionDialog helpers and connects its boxes
 * and buttons. Choosing a system refills that side's table box and empties its field boxes.
 * Choosing a table refills that side's key, related and match boxes. Every change ends in
 * readLists, which reloads both lists for the current variant, subject system and table pair. Each
 * add or delete button writes through a new Relations object, and the lists are reread only when
 * report returns true.
 */
#include "devplatform/dialogs/AddAllayDialog.h"

#include "core/relations/Indexes.h"
#include "core/metadata/Relations.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kesto {

AddAllayDialog::AddAllayDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("数据库表间增减关联设置"), parent)
{
    auto* kindGroup = new QGroupBox(QStringLiteral("关联类型"), this);
    addOption_ = new QRadioButton(QStringLiteral("增量关联"), kindGroup);
    allayOption_ = new QRadioButton(QStringLiteral("减量关联"), kindGroup);
    // Add is checked at the start, so variant() returns Add until the user picks the other option.
    addOption_->setChecked(true);
    auto* kindBox = new QHBoxLayout(kindGroup);
    kindBox->addWidget(addOption_);
    kindBox->addWidget(allayOption_);
    kindBox->addStretch();

    auto* tables = new QGridLayout;
    subjectSystem_ = addChoice(tables, 0, 0, QStringLiteral("主体表系统"));
    objectSystem_ = addChoice(tables, 0, 2, QStringLiteral("客体表系统"));
    subjectTable_ = addChoice(tables, 1, 0, QStringLiteral("选择主体表"));
    objectTable_ = addChoice(tables, 1, 2, QStringLiteral("选择客体表"));

    auto* keyGroup = new QGroupBox(QStringLiteral("选择关键字段"), this);
    auto* keyGrid = new QGridLayout(keyGroup);
    subjectKey_ = addChoice(keyGrid, 0, 0, QStringLiteral("主体表字段"));
    objectKey_ = addChoice(keyGrid, 0, 2, QStringLiteral("客体表字段"));

    // entryGroup returns the group box, its two field boxes, its list and its two buttons, all
    // parented to this dialog; they are copied into members here.
    const EntryGroup relatedGroupParts = entryGroup(QStringLiteral("选择关联字段"), QStringLiteral("主体表字段"), QStringLiteral("客体表字段"),
                                          QStringLiteral("增加关联"), QStringLiteral("删除关联"));
    QGroupBox* relatedGroup = relatedGroupParts.box;
    subjectRelated_ = relatedGroupParts.left;
    objectRelated_ = relatedGroupParts.right;
    relatedList_ = relatedGroupParts.list;
    addRelated_ = relatedGroupParts.add;
    deleteRelated_ = relatedGroupParts.remove;

    const EntryGroup matchGroupParts = entryGroup(QStringLiteral("选择匹配字段"), QStringLiteral("主体表字段"), QStringLiteral("客体表字段"),
                                          QStringLiteral("增加匹配"), QStringLiteral("删除匹配"));
    QGroupBox* matchGroup = matchGroupParts.box;
    subjectMatch_ = matchGroupParts.left;
    objectMatch_ = matchGroupParts.right;
    matchList_ = matchGroupParts.list;
    addMatch_ = matchGroupParts.add;
    deleteMatch_ = matchGroupParts.remove;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kindGroup);
    layout->addLayout(tables);
    layout->addWidget(keyGroup);
    layout->addWidget(relatedGroup);
    layout->addWidget(matchGroup);
    layout->addLayout(bottomRow());

    // The lists follow the variant at once, so a delete never takes its line from the
    // other variant's list.
    connect(allayOption_, &QRadioButton::toggled, this, [this] { guarded([this] { readLists(); }); });

    // fill leaves the table box with index -1, so chosen(subjectTable_) is empty and readLists
    // clears both lists until a new table is picked.
    onChoose(subjectSystem_, [this] {
        fill(subjectTable_, tablesByValue(chosen(subjectSystem_)));
        clear(subjectKey_);
        clear(subjectRelated_);
        clear(subjectMatch_);
        readLists();
    });
    onChoose(objectSystem_, [this] {
        fill(objectTable_, tablesByValue(chosen(objectSystem_)));
        clear(objectKey_);
        clear(objectRelated_);
        clear(objectMatch_);
        readLists();
    });
    // The key and match boxes share the Link field choices of the table; the related box gets the
    // Related choices.
    onChoose(subjectTable_, [this] {
        const QString table = chosen(subjectTable_);
        const QStringList fields = columnChoices(table, RelationFieldUse::Link);
        fill(subjectKey_, fields);
        fill(subjectRelated_, columnChoices(table, RelationFieldUse::Related));
        fill(subjectMatch_, fields);
        readLists();
    });
    onChoose(objectTable_, [this] {
        const QString table = chosen(objectTable_);
        const QStringList fields = columnChoices(table, RelationFieldUse::Link);
        fill(objectKey_, fields);
        fill(objectRelated_, columnChoices(table, RelationFieldUse::Related));
        fill(objectMatch_, fields);
        readLists();
    });

    // The write gets the variant, the subject's system, both tables, the key pair and the related
    // pair; the lists are reread only if report shows success.
    onClick(addRelated_, [this] {
        if (report(relations().addRelatedField(variant(), chosen(subjectSystem_), chosen(subjectTable_),
                                               chosen(objectTable_), chosen(subjectKey_),
                                               chosen(objectKey_), chosen(subjectRelated_),
                                               chosen(objectRelated_)))) {
            // Every write of the subject looks the object row up by its key.
            Indexes::ensureOnField(this->db(), chosen(objectTable_), chosen(objectKey_));
            readLists();
        }
    });
    // The entry to delete is named by the text of the selected line, which readLists filled from
    // the current variant's section.
    onClick(deleteRelated_, [this] {
        if (report(relations().deleteRelatedField(variant(), chosen(subjectSystem_), chosen(subjectTable_),
                                                  chosen(objectTable_), selectedLine(relatedList_))))
            readLists();
    });
    onClick(addMatch_, [this] {
        if (report(relations().addSameField(variant(), chosen(subjectSystem_), chosen(subjectTable_),
                                            chosen(objectTable_), chosen(subjectMatch_),
                                            chosen(objectMatch_))))
            readLists();
    });
    onClick(deleteMatch_, [this] {
        if (report(relations().deleteSameField(variant(), chosen(subjectSystem_), chosen(subjectTable_),
                                               chosen(objectTable_), selectedLine(matchList_))))
            readLists();
    });

    // The system boxes are filled last, after every handler is connected; fill blocks signals, so
    // no handler runs here.
    const QStringList systems = systemNames();
    fill(subjectSystem_, systems);
    fill(objectSystem_, systems);
}

// Read from the radio button on every call; nothing is stored, so a toggle takes effect for the
// next read or write.
AddAllayVariant AddAllayDialog::variant() const
{
    return allayOption_->isChecked() ? AddAllayVariant::Allay : AddAllayVariant::Add;
}

// Each call builds a new Relations on the data ini path; nothing is kept between calls.
Relations AddAllayDialog::relations() const
{
    return Relations(dataIniPath());
}

// Lists belong to a subject table, an object table and the subject's system together.
void AddAllayDialog::readLists()
{
    const QString subject = chosen(subjectTable_);
    const QString object = chosen(objectTable_);
    // With either table unchosen nothing is looked up, so no stale lines from an earlier pair
    // remain.
    if (subject.isEmpty() || object.isEmpty()) {
        relatedList_->clear();
        matchList_->clear();
        return;
    }
    const Relations r = relations();
    const QString system = chosen(subjectSystem_);
    showLines(relatedList_, r.relatedFieldLines(variant(), system, subject, object));
    showLines(matchList_, r.sameFieldLines(variant(), system, subject, object));
}

} // namespace kesto
