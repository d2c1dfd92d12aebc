#include "controls/DesignerWindow.h"
#include "controls/Messenger.h"
#include "core/Error.h"
#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"
#include "reportdesigner/TBuildReportForm.h"

#include <QWidget>
#include <memory>

namespace kesto::report {
namespace {

void showDesigner(QWidget* owner)
{
    // The designer's own connection; without one the window still opens, without data.
    std::unique_ptr<Database> db;
    try {
        db = connectSystemDatabase();
    } catch (const Error&) {
        Messenger::current().error(QStringLiteral("文件打开出错！  "), QStringLiteral("文件打开出错   "));
    }
    try {
        TBuildReportForm form(db.get(), owner);
        execDesigner(form, owner);
    } catch (const Error& e) {
        Messenger::setParentWindow(owner);
        Messenger::current().error(e.message(), QStringLiteral("错误   "));
    }
}

} // namespace
} // namespace kesto::report

// The library's one export: the designer window, modal over the caller's window (the one
// with the given id, else the application's active window), until it closes.
extern "C" Q_DECL_EXPORT void ShowBuildReportForm(quintptr callerWindow)
{
    kesto::report::showDesigner(kesto::callerWindow(callerWindow));
}
