#include "controls/DesignerWindow.h"
#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"
#include "formdesigner/TBuildForm.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <memory>

namespace kesto::form {
namespace {

void showDesigner(QWidget* owner)
{
    // The designer's own connection; without one the window still opens, without data.
    std::unique_ptr<Database> db;
    try {
        db = connectSystemDatabase();
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
    try {
        TBuildForm form(db.get(), owner);
        // Top edge at 0, centred horizontally.
        if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
            form.move(screen->availableGeometry().left() + (screen->availableGeometry().width() - form.width()) / 2,
                      screen->availableGeometry().top());
        execDesigner(form, owner);
    } catch (const Error& e) {
        Messenger::setParentWindow(owner);
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

} // namespace
} // namespace kesto::form

// The library's one export: the form designer, modal over the caller's window (the one
// with the given id, else the application's active window), until it closes.
extern "C" Q_DECL_EXPORT void ShowBuildForm(quintptr callerWindow)
{
    kesto::form::showDesigner(kesto::callerWindow(callerWindow));
}
