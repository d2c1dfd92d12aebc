/*
 * Loads qtbase_zh_CN from Qt's translations path into a translator owned by the application object
 * and installs it; if loading fails, the translator is deleted and false is returned.
 */
#include "runtime/shell/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kesto {

bool installQtTranslation()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace kesto
