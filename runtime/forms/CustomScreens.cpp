/*
 * Finds a table's designed screen through its assignment in the data settings and loads its
 * template file, and writes the choices made in the custom screen dialog back in a single update.
 */
#include "runtime/forms/CustomScreens.h"

#include "core/config/ConfigFile.h"
#include "formdesigner/template/FormAssignment.h"
#include "formdesigner/template/FormTemplateFile.h"

#include <QFileInfo>

namespace kesto::CustomScreens {

std::optional<form::FormTemplate> screenFor(const ConfigFile& dataIni, const QString& programFolder,
                                            const QString& table, bool masterDetail)
{
    // Each early return gives no screen rather than an error.
    const QString name = form::assignedForm(dataIni, table, masterDetail);
    if (name.isEmpty())
        return std::nullopt;
    const QString path = form::formTemplatePath(programFolder, name);
    if (path.isEmpty())
        return std::nullopt;
    form::FormTemplate screen = form::readFormTemplate(path, table);
    // An empty, foreign or cut-off file places nothing: the standard page serves better
    // than an empty one.
    if (screen.elementCount() == 0)
        return std::nullopt;
    // A screen past the limit is raised as an error rather than returned, with the file name, the
    // element count and the limit in its message.
    if (screen.elementCount() > MaxElements)
        throw ScreenTooLarge(QStringLiteral("界面文件“%1”有%2个部件，超过了%3个的上限，改用标准界面。  ")
                                 .arg(QFileInfo(path).fileName())
                                 .arg(screen.elementCount())
                                 .arg(MaxElements));
    return screen;
}

QStringList applyChoices(ConfigFile& dataIni, const QString& programFolder, const QStringList& tables,
                         const QList<bool>& checked)
{
    QStringList missing;
    dataIni.update([&](IniDocument& doc) {
        for (int i = 0; i < tables.size(); ++i) {
            const QString& t = tables.at(i);
            // A missing entry in checked counts as unchecked, so a shorter list clears the
            // remaining tables' assignments.
            const bool on = checked.value(i) && !form::formTemplatePath(programFolder, t).isEmpty();
            if (checked.value(i) && !on)
                missing << t;
            // A table is assigned a template named after itself; an unchecked table or one without
            // a file gets an empty value.
            doc.setValue(QStringLiteral("Form"), t, on ? t : QString());
        }
    });
    return missing;
}

} // namespace kesto::CustomScreens
