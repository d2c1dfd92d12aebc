/*
 * Builds four rows of a field box and a direction box into a caller's grid layout, and turns the
 * rows that are set into a sort clause. Picking a field in any row runs chosen. chosen collects
 * every row's current field, blanks the row's own entry and asks QueryForms::checkSortChoice
 * whether the pick is allowed. A refusal undoes the pick and shows the message through
 * queryWarning. orderText walks the rows from top to bottom, skips those without a field, maps
 * each field index through columns_ and hands the keys to QueryCondition::orderText.
 */
#include "runtime/query/SortRows.h"

#include "core/query/QueryCondition.h"
#include "core/query/QueryForms.h"
#include "runtime/query/QueryDialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace kesto {

SortRows::SortRows(const QStringList& captions, const QStringList& columns, QWidget* parent, QGridLayout* into,
                   int firstRow, const QStringList& rowLabels)
    : QObject(parent), columns_(columns)
{
    for (int row = 0; row < 4; ++row) {
        auto* field = new QComboBox(parent);
        field->addItems(captions);
        // Each row starts with no choice, so firstSet and orderText see nothing until the user
        // picks a field.
        field->setCurrentIndex(-1);
        auto* direction = new QComboBox(parent);
        direction->addItems({QStringLiteral("升序"), QStringLiteral("降序")});
        direction->setCurrentIndex(-1);
        if (!rowLabels.isEmpty())
            into->addWidget(new QLabel(rowLabels.value(row), parent), firstRow + row, 0);
        into->addWidget(field, firstRow + row, 1);
        into->addWidget(direction, firstRow + row, 2);
        fields_ << field;
        directions_ << direction;
        // activated fires only on a user's pick and not on setCurrentIndex, so the undo inside
        // chosen does not run chosen again.
        connect(field, &QComboBox::activated, this, [this, row](int f) { chosen(row, f); });
    }
}

void SortRows::chosen(int row, int field)
{
    QList<int> chosen;
    for (QComboBox* box : fields_)
        chosen << box->currentIndex();
    chosen[row] = -1; // the row's own earlier choice does not count against it
    const QString refusal = QueryForms::checkSortChoice(chosen, row, field);
    if (refusal.isEmpty())
        return;
    // The refused pick is blanked before the warning shows.
    fields_[row]->setCurrentIndex(-1);
    queryWarning(refusal);
}

void SortRows::setEnabledRows(int count)
{
    for (int row = 0; row < 4; ++row) {
        fields_[row]->setEnabled(row < count);
        directions_[row]->setEnabled(row < count);
    }
}

void SortRows::clear()
{
    for (int row = 0; row < 4; ++row) {
        fields_[row]->setCurrentIndex(-1);
        directions_[row]->setCurrentIndex(-1);
    }
}

bool SortRows::firstSet() const
{
    return fields_[0]->currentIndex() >= 0;
}

QString SortRows::orderText() const
{
    QList<QueryCondition::SortKey> keys;
    for (int row = 0; row < 4; ++row) {
        const int f = fields_[row]->currentIndex();
        if (f < 0)
            continue;
        // The flag is true only when the direction box shows "降序" (index 1); an unset direction
        // gives false.
        keys.append({columns_.value(f), directions_[row]->currentIndex() == 1});
    }
    return QueryCondition::orderText(keys);
}

} // namespace kesto
