#pragma once

#include "formdesigner/template/FormTemplate.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

class ConfigFile;

namespace CustomScreens {

// The designed screen of a table's view: [Form] T (or T + "m" in the master-detail view)
// of the data-folder settings names it, and its file lies in the program folder. None
// when no name is assigned or its file is missing or the name is no plain file name.
std::optional<form::FormTemplate> screenFor(const ConfigFile& dataIni, const QString& programFolder,
                                            const QString& table, bool masterDetail);

// "确定" of "使用自定义界面与否": for each listed table, in order, [Form] t = t when t is
// checked and its template file exists, else empty. Returns the tables that were checked
// but have no file (their checks are cleared). One write for all.
QStringList applyChoices(ConfigFile& dataIni, const QString& programFolder, const QStringList& tables,
                         const QList<bool>& checked);

} // namespace CustomScreens
} // namespace kesto
