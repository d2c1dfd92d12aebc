/*
 * A RuleDialog for the auto numbering settings. It adds field, style and prefix controls and fills
 * the style box once. The base calls fieldsRead to fill the field box and entryLines to fill its
 * list for the chosen table.
 */
#include "devplatform/dialogs/AutoNumberDialog.h"

#include "core/relations/Indexes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kesto {

AutoNumberDialog::AutoNumberDialog(Database& db, QWidget* parent)
    : RuleDialog(db, QStringLiteral("自动编号设置"), parent)
{
    auto* controls = new QGridLayout;
    field_ = addChoice(controls, 0, 0, QStringLiteral("自动编号字段"));
    style_ = addChoice(controls, 1, 0, QStringLiteral("自动编号样式"));
    prefix_ = new QLineEdit(this);
    auto* prefixLabel = new QLabel(QStringLiteral("自动编号前缀"), this);
    prefixLabel->setBuddy(prefix_);
    controls->addWidget(prefixLabel, 2, 0);
    controls->addWidget(prefix_, 2, 1);
    fill(style_, Rules::numberingStyles());
    finishLayout(controls);

    // The number index is made only after the setting is stored, and then the list is reread.
    onClick(okButton(), [this] {
        if (report(rules().setAutoNumber(chosenTable(), chosen(field_), prefix_->text(), chosen(style_)))) {
            Indexes::ensureNumberIndex(this->db(), chosenTable(), chosen(field_)); // the last number is read by it
            readEntries();
        }
    });
    // A new entry only empties the prefix; the field and style boxes keep their choices.
    onClick(newEntryButton(), [this] { prefix_->clear(); });
    // With no selected line nothing is deleted. deleteAutoNumber's outcome is not passed to
    // report, so the list is reread either way.
    onClick(deleteButton(), [this] {
        const QString line = selectedLine(entryList());
        if (line.isEmpty())
            return;
        rules().deleteAutoNumber(chosenTable(), line);
        readEntries();
    });
}

// Only the fields that Rules::numberableFieldChoices keeps are offered for numbering.
void AutoNumberDialog::fieldsRead(const QList<DictionaryField>& fields)
{
    fill(field_, Rules::numberableFieldChoices(fields));
}

QStringList AutoNumberDialog::entryLines() const
{
    return rules().autoNumberLines(chosenTable());
}

} // namespace kesto
