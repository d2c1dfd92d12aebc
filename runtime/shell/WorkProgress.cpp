/*
 * Drives a modal busy window that long work polls through step() to keep the interface live and to
 * notice a cancel.
 */
#include "runtime/shell/WorkProgress.h"

#include <QApplication>

namespace kesto {

WorkProgress::WorkProgress(QWidget* parent, const QString& title, const QString& label)
    : dialog_(label, QStringLiteral("取消"), 0, 0, parent)
{
    dialog_.setWindowTitle(title);
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(800);
}

bool WorkProgress::step(const QString& label)
{
    if (!label.isEmpty())
        dialog_.setLabelText(label);
    dialog_.setValue(0);
    QApplication::processEvents();
    return !dialog_.wasCanceled();
}

} // namespace kesto
