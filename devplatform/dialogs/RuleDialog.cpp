/*
 * Builds the shared frame of the field-rule dialogs: the system combo fills the table combo, and
 * choosing a table hands the subclass its field dictionary through fieldsRead, then refreshes the
 * list through readEntries and entryLines. Subclasses call finishLayout after building their own
 * controls, because only there is top_ put into the dialog.
 */
#include "devplatform/dialogs/RuleDialog.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kesto {

RuleDialog::RuleDialog(Database& db, const QString& caption, QWidget* parent)
    : DefinitionDialog(db, caption, parent)
    , top_(new QGridLayout)
{
    system_ = addChoice(top_, 0, 0, QStringLiteral("选择信息系统"));
    table_ = addChoice(top_, 0, 2, QStringLiteral("选择数据库表"));
    entries_ = newList();
    ok_ = newButton(QStringLiteral("确定"));
    new_ = newButton(QStringLiteral("新建"));
    delete_ = newButton(QStringLiteral("删除"));

    // A new system refills the tables and empties the subclass's fields and the entry list, since
    // they belonged to the old table.
    onChoose(system_, [this] {
        fill(table_, tablesByKey(chosen(system_)));
        fieldsRead({});
        entries_->clear();
    });
    onChoose(table_, [this] {
        const QString table = chosen(table_);
        // With no table chosen the subclass gets an empty dictionary and nothing is read.
        fieldsRead(table.isEmpty() ? QList<DictionaryField>() : Rules::dictionaryFields(this->db(), table));
        readEntries();
    });

    fill(system_, systemNames());
}

void RuleDialog::finishLayout(QLayout* controls)
{
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setLayout(top_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(controls);
    layout->addWidget(entries_, 1);
    layout->addLayout(bottomRow({ok_, new_, delete_}));
}

void RuleDialog::readEntries()
{
    // An empty table choice clears the list without calling entryLines.
    if (chosenTable().isEmpty())
        entries_->clear();
    else
        showLines(entries_, entryLines());
}

Rules RuleDialog::rules()
{
    // A new Rules over the data ini file is made on each call; nothing is kept between calls.
    return Rules(dataIniPath());
}

} // namespace kesto
