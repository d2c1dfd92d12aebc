#pragma once

#include <QString>

namespace kesto {
class ConfigFile;
}

namespace kesto::form {

// Which views of table T use a designed screen: two keys of [Form], T for the
// single-table view and T + "m" for the master-detail view.
struct FormModes {
    bool single = true;
    bool masterDetail = false;
};

struct Assignment {
    QString singleValue;       // [Form] T
    QString masterDetailValue; // [Form] T + "m"
    QString formName;          // the template being designed; empty with neither view
};

// One template for both views is named T; one for the master-detail view alone T + "m".
Assignment assignmentFor(const QString& table, FormModes modes);
// Writes both keys in one step and returns the template name.
QString writeAssignment(ConfigFile& ini, const QString& table, FormModes modes);
// The template name assigned to the view, or empty.
QString assignedForm(const ConfigFile& ini, const QString& table, bool masterDetail);

} // namespace kesto::form
