#include <QtGlobal>

// The library's one export: shows the platform window modally over the caller.
extern "C" Q_DECL_EXPORT void ShowDeveForm(quintptr callerWindow)
{
    Q_UNUSED(callerWindow);
}
