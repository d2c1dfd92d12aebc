/*
 * Locates the help page as sys.html in the installation's help folder and opens it with the
 * desktop's handler for local files.
 */
#include "devplatform/PlatformHelp.h"

#include "core/config/Installation.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kesto::PlatformHelp {

QString helpFile()
{
    return Installation::helpFolder() + QStringLiteral("/sys.html");
}

void open()
{
    const QString file = helpFile();
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace kesto::PlatformHelp
