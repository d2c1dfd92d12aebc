#include "devplatform/PlatformHelp.h"

#include "devplatform/TDeveForm.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kesto::PlatformHelp {

QString helpFile()
{
    return QFileInfo(TDeveForm::runtimeProgram()).absolutePath() + QStringLiteral("/help/sys.html");
}

void open()
{
    const QString file = helpFile();
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace kesto::PlatformHelp
