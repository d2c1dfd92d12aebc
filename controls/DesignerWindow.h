#pragma once

#include <QtGlobal>

class QDialog;
class QWidget;

namespace kesto {

// The window a library entry was called for: the one with the given id, else the
// application's active window (its top-level window in either case), or null.
QWidget* callerWindow(quintptr id);

// Runs a designer modal over `owner` (the whole application without one); messages are
// parented to the designer while it is open and to `owner` afterwards.
void execDesigner(QDialog& form, QWidget* owner);

} // namespace kesto
