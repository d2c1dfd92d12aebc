/*
 * Turns a table and its chosen views into the two [Form] keys and a template name, writes both
 * keys, and reads one back.
 */
#include "formdesigner/template/FormAssignment.h"

#include "core/config/ConfigFile.h"

namespace kesto::form {
namespace {

const QString FormSection = QStringLiteral("Form");

} // namespace

Assignment assignmentFor(const QString& table, FormModes modes)
{
    Assignment a;
    // With table "A" and only master-detail chosen, singleValue is empty, masterDetailValue is
    // "Am", and formName is "Am". With both views chosen, both keys hold "A".
    const QString md = table + QStringLiteral("m");
    a.singleValue = modes.single ? table : QString();
    if (modes.masterDetail)
        a.masterDetailValue = modes.single ? table : md;
    a.formName = modes.single ? table : modes.masterDetail ? md : QString();
    return a;
}

QString writeAssignment(ConfigFile& ini, const QString& table, FormModes modes)
{
    const Assignment a = assignmentFor(table, modes);
    // Both keys are set in one update, so a view that was not chosen gets an empty value instead
    // of keeping an earlier name.
    ini.update([&](IniDocument& doc) {
        doc.setValue(FormSection, table, a.singleValue);
        doc.setValue(FormSection, table + QStringLiteral("m"), a.masterDetailValue);
    });
    return a.formName;
}

QString assignedForm(const ConfigFile& ini, const QString& table, bool masterDetail)
{
    return ini.readString(FormSection, masterDetail ? table + QStringLiteral("m") : table).trimmed();
}

} // namespace kesto::form
