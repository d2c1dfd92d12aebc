/*
 * Builds the citation relation dialog on the DefinitionDialog helpers. It has system and table
 * boxes per side, a cite group with only a subject field box, and a match group with a field box
 * per side. Choosing a system refills that side's tables; choosing a table refills that side's
 * field boxes. Every change ends in readLists. Each button writes through a new Relations object
 * and rereads the lists when report returns true.
 */
#include "devplatform/dialogs/CitationDialog.h"

#include "core/metadata/Relations.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

CitationDialog::CitationDialog(Database& db, QWidget* parent)
    : DefinitionDialog(db, QStringLiteral("数据库表间引用关联设置"), parent)
{
    auto* tables = new QGridLayout;
    subjectSystem_ = addChoice(tables, 0, 0, QStringLiteral("主体表系统"));
    objectSystem_ = addChoice(tables, 0, 2, QStringLiteral("客体表系统"));
    subjectTable_ = addChoice(tables, 1, 0, QStringLiteral("选择主体表"));
    objectTable_ = addChoice(tables, 1, 2, QStringLiteral("选择客体表"));

    // The empty right label makes entryGroup leave the right box null, so only left is taken from
    // this group.
    const EntryGroup citeGroupParts = entryGroup(QStringLiteral("选择引用字段"), QStringLiteral("主体表字段"), QString(),
                                          QStringLiteral("增加引用"), QStringLiteral("删除引用"));
    QGroupBox* citeGroup = citeGroupParts.box;
    cited_ = citeGroupParts.left;
    citedList_ = citeGroupParts.list;
    addCitation_ = citeGroupParts.add;
    deleteCitation_ = citeGroupParts.remove;

    const EntryGroup matchGroupParts = entryGroup(QStringLiteral("选择匹配字段"), QStringLiteral("主体表字段"), QStringLiteral("客体表字段"),
                                          QStringLiteral("增加匹配"), QStringLiteral("删除匹配"));
    QGroupBox* matchGroup = matchGroupParts.box;
    subjectMatch_ = matchGroupParts.left;
    objectMatch_ = matchGroupParts.right;
    matchList_ = matchGroupParts.list;
    addMatch_ = matchGroupParts.add;
    deleteMatch_ = matchGroupParts.remove;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tables);
    layout->addWidget(citeGroup);
    layout->addWidget(matchGroup);
    layout->addLayout(bottomRow());

    // A subject system change empties both subject field boxes. Through fill's index -1 on the
    // table box, readLists then clears both lists.
    onChoose(subjectSystem_, [this] {
        fill(subjectTable_, tablesByValue(chosen(subjectSystem_)));
        clear(cited_);
        clear(subjectMatch_);
        readLists();
    });
    // Only the object's match box depends on the object table, so it is the only one emptied.
    onChoose(objectSystem_, [this] {
        fill(objectTable_, tablesByValue(chosen(objectSystem_)));
        clear(objectMatch_);
        readLists();
    });
    // The cited box and the subject match box share the same Link field choices.
    onChoose(subjectTable_, [this] {
        const QStringList fields = columnChoices(chosen(subjectTable_), RelationFieldUse::Link);
        fill(cited_, fields);
        fill(subjectMatch_, fields);
        readLists();
    });
    onChoose(objectTable_, [this] {
        fill(objectMatch_, columnChoices(chosen(objectTable_), RelationFieldUse::Link));
        readLists();
    });

    // A citation is stored under the subject's system with both tables and the one cited field.
    onClick(addCitation_, [this] {
        if (report(relations().addCitation(chosen(subjectSystem_), chosen(subjectTable_),
                                           chosen(objectTable_), chosen(cited_))))
            readLists();
    });
    onClick(deleteCitation_, [this] {
        if (report(relations().deleteCitation(chosen(subjectSystem_), chosen(subjectTable_),
                                              chosen(objectTable_), selectedLine(citedList_))))
            readLists();
    });
    // A match pairs a subject field with an object field for the same system and table pair.
    onClick(addMatch_, [this] {
        if (report(relations().addCitationMatch(chosen(subjectSystem_), chosen(subjectTable_),
                                                chosen(objectTable_), chosen(subjectMatch_),
                                                chosen(objectMatch_))))
            readLists();
    });
    // The entry to delete is named by the selected line's text, or empty when nothing is selected.
    onClick(deleteMatch_, [this] {
        if (report(relations().deleteCitationMatch(chosen(subjectSystem_), chosen(subjectTable_),
                                                   chosen(objectTable_), selectedLine(matchList_))))
            readLists();
    });

    // Filled after all handlers are connected; fill blocks signals, so no handler runs here.
    const QStringList systems = systemNames();
    fill(subjectSystem_, systems);
    fill(objectSystem_, systems);
}

// A new Relations on the data ini path for each call; no state is kept.
Relations CitationDialog::relations() const
{
    return Relations(dataIniPath());
}

// Both lists belong to the pair of tables.
void CitationDialog::readLists()
{
    const QString subject = chosen(subjectTable_);
    const QString object = chosen(objectTable_);
    // Without both tables both lists are cleared, and nothing is read.
    if (subject.isEmpty() || object.isEmpty()) {
        citedList_->clear();
        matchList_->clear();
        return;
    }
    const Relations r = relations();
    // The subject's system names the sections; the object's system only narrows its table box.
    const QString system = chosen(subjectSystem_);
    showLines(citedList_, r.citedFieldLines(system, subject, object));
    showLines(matchList_, r.citationMatchLines(system, subject, object));
}

} // namespace kesto
