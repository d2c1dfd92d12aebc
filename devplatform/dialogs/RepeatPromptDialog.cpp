/*
 * Edits the per-table list of fields that get a repeat prompt, on top of RuleDialog's system
 * choice, table choice and entry list. The constructor adds one field combo, wires the inherited
 * buttons, and leaves it to the base to call fieldsRead and entryLines when a table is chosen.
 */
#include "devplatform/dialogs/RepeatPromptDialog.h"

#include "core/relations/Indexes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

namespace kesto {

RepeatPromptDialog::RepeatPromptDialog(Database& db, QWidget* parent)
    : RuleDialog(db, QStringLiteral("字段值重名提示设置"), parent)
{
    auto* controls = new QGridLayout;
    field_ = addChoice(controls, 0, 0, QStringLiteral("重名提示字段"));
    controls->setColumnStretch(2, 1);
    finishLayout(controls);

    onClick(okButton(), [this] {
        // The field index and the list refresh happen only when report accepts the result of
        // storing the rule; otherwise both are left as they were.
        if (report(rules().setRepeatPrompt(chosenTable(), chosen(field_)))) {
            Indexes::ensureOnField(this->db(), chosenTable(), chosen(field_)); // the duplicate check looks values up
            readEntries();
        }
    });
    // New only clears the field choice to index -1 so a fresh field can be picked; nothing is
    // stored until OK.
    onClick(newEntryButton(), [this] { field_->setCurrentIndex(-1); });
    onClick(deleteButton(), [this] {
        const QString key = selectedLine(entryList());
        // With no line selected the key is empty, and the delete and reread are skipped.
        if (key.isEmpty())
            return;
        rules().deleteRepeatPrompt(chosenTable(), key);
        readEntries();
    });
}

void RepeatPromptDialog::fieldsRead(const QList<DictionaryField>& fields)
{
    fill(field_, Rules::promptFieldChoices(fields));
}

QStringList RepeatPromptDialog::entryLines() const
{
    return rules().repeatPromptFields(chosenTable());
}

} // namespace kesto
