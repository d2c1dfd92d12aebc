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

    auto* citeGroup = new QGroupBox(QStringLiteral("选择引用字段"), this);
    auto* citeGrid = new QGridLayout;
    cited_ = addChoice(citeGrid, 0, 0, QStringLiteral("主体表字段"));
    citeGrid->setColumnStretch(2, 1);
    citedList_ = newList();
    addCitation_ = newButton(QStringLiteral("增加引用"));
    deleteCitation_ = newButton(QStringLiteral("删除引用"));
    auto* citeBox = new QVBoxLayout(citeGroup);
    citeBox->addLayout(citeGrid);
    citeBox->addLayout(beside(citedList_, {addCitation_, deleteCitation_}));

    auto* matchGroup = new QGroupBox(QStringLiteral("选择匹配字段"), this);
    auto* matchGrid = new QGridLayout;
    subjectMatch_ = addChoice(matchGrid, 0, 0, QStringLiteral("主体表字段"));
    objectMatch_ = addChoice(matchGrid, 0, 2, QStringLiteral("客体表字段"));
    matchList_ = newList();
    addMatch_ = newButton(QStringLiteral("增加匹配"));
    deleteMatch_ = newButton(QStringLiteral("删除匹配"));
    auto* matchBox = new QVBoxLayout(matchGroup);
    matchBox->addLayout(matchGrid);
    matchBox->addLayout(beside(matchList_, {addMatch_, deleteMatch_}));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tables);
    layout->addWidget(citeGroup);
    layout->addWidget(matchGroup);
    layout->addLayout(bottomRow());

    onChoose(subjectSystem_, [this] {
        fill(subjectTable_, tablesByValue(chosen(subjectSystem_)));
        clear(cited_);
        clear(subjectMatch_);
        readLists();
    });
    onChoose(objectSystem_, [this] {
        fill(objectTable_, tablesByValue(chosen(objectSystem_)));
        clear(objectMatch_);
        readLists();
    });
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
    onClick(addMatch_, [this] {
        if (report(relations().addCitationMatch(chosen(subjectSystem_), chosen(subjectTable_),
                                                chosen(objectTable_), chosen(subjectMatch_),
                                                chosen(objectMatch_))))
            readLists();
    });
    onClick(deleteMatch_, [this] {
        if (report(relations().deleteCitationMatch(chosen(subjectSystem_), chosen(subjectTable_),
                                                   chosen(objectTable_), selectedLine(matchList_))))
            readLists();
    });

    const QStringList systems = systemNames();
    fill(subjectSystem_, systems);
    fill(objectSystem_, systems);
}

Relations CitationDialog::relations() const
{
    return Relations(dataIniPath());
}

// Both lists belong to the pair of tables.
void CitationDialog::readLists()
{
    const QString subject = chosen(subjectTable_);
    const QString object = chosen(objectTable_);
    if (subject.isEmpty() || object.isEmpty()) {
        citedList_->clear();
        matchList_->clear();
        return;
    }
    const Relations r = relations();
    const QString system = chosen(subjectSystem_);
    showLines(citedList_, r.citedFieldLines(system, subject, object));
    showLines(matchList_, r.citationMatchLines(system, subject, object));
}

} // namespace kesto
