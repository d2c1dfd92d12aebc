/*
 * Offers a column's values in an editable combo box and reads them from the stored source only
 * once, on the first drop-down or fill call; setSource resets that flag, so a new source is read
 * afresh.
 */
#include "runtime/query/ValueBox.h"

namespace kesto {

ValueBox::ValueBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumWidth(160);
}

void ValueBox::setSource(std::function<QStringList()> values)
{
    values_ = std::move(values);
    filled_ = false;
    clear();
    setEditText(QString());
}

void ValueBox::fill()
{
    if (filled_ || !values_)
        return;
    filled_ = true;
    const QString typed = currentText();
    addItems(values_());
    setCurrentIndex(-1);
    setEditText(typed);
}

void ValueBox::showPopup()
{
    fill();
    QComboBox::showPopup();
}

} // namespace kesto
