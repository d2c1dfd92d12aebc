#include "controls/Messenger.h"
#include "core/Error.h"
#include "devplatform/DevraStandalone.h"
#include "devplatform/TDeveForm.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QtGlobal>

namespace kesto {
namespace {

// Shows the window modally over `owner` (may be null) and returns when it closes. No
// error leaves the library: one that ends the loop is shown like any command's error.
int showPlatform(QWidget* owner)
{
    int status = 0;
    try {
        TDeveForm form(owner);
        if (!form.connected())
            return 1;
        Messenger::setParentWindow(&form);
        form.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        form.exec();
    } catch (const Error& e) {
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
        status = 1;
    }
    Messenger::setParentWindow(owner);
    return status;
}

} // namespace

int runDevraStandalone()
{
    return showPlatform(nullptr);
}

} // namespace kesto

// The library's one export: the platform window, modal over the caller's window (the
// one with the given id, else the application's active window), until it closes. The
// caller rebuilds its catalogue afterwards.
extern "C" Q_DECL_EXPORT void ShowDeveForm(quintptr callerWindow)
{
    QWidget* owner = callerWindow ? QWidget::find(WId(callerWindow)) : nullptr;
    if (!owner)
        owner = QApplication::activeWindow();
    if (owner)
        owner = owner->window();
    kesto::showPlatform(owner);
}

// `kesto --devra`: the program loads the library like the Tools menu does and runs the
// platform on its own; the result is the program's exit status.
extern "C" Q_DECL_EXPORT int RunDevraStandalone()
{
    return kesto::runDevraStandalone();
}
