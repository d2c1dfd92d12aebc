/*
 * Finds the top-level window a library entry was called for, then runs a designer dialog modally
 * over it while pointing the Messenger's dialog parent at the designer.
 */
#include "controls/DesignerWindow.h"

#include "controls/Messenger.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace kesto {

QWidget* callerWindow(quintptr id)
{
    QWidget* owner = id ? QWidget::find(WId(id)) : nullptr;
    if (!owner)
        owner = QApplication::activeWindow();
    return owner ? owner->window() : nullptr;
}

void execDesigner(QDialog& form, QWidget* owner)
{
    Messenger::setParentWindow(&form);
    form.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    form.exec();
    Messenger::setParentWindow(owner);
}

} // namespace kesto
