#pragma once

#include "core/Error.h"
#include "formdesigner/template/FormTemplate.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

class ConfigFile;

namespace CustomScreens {

// The most elements a screen may hold: each is a widget of its own, and tens of
// thousands of them overflow the stack when the page is painted.
inline constexpr int MaxElements = 2000;

// A screen of more than MaxElements elements; the message names the file and the limit.
class ScreenTooLarge : public Error {
public:
    using Error::Error;
};

// The designed screen of a table's view: [Form] T (or T + "m" in the master-detail view)
// of the data-folder settings names it, and its file lies in the program folder. None
// when no name is assigned, its file is missing, the name is no plain file name or the
// file places no element (empty, not a form template, cut off before its first one).
// Raises ScreenTooLarge past MaxElements.
std::optional<form::FormTemplate> screenFor(const ConfigFile& dataIni, const QString& programFolder,
                                            const QString& table, bool masterDetail);

// "确定" of "使用自定义界面与否": for each listed table, in order, [Form] t = t when t is
// checked and its template file exists, else empty. Returns the tables that were checked
// but have no file (their checks are cleared). One write for all.
QStringList applyChoices(ConfigFile& dataIni, const QString& programFolder, const QStringList& tables,
                         const QList<bool>& checked);

} // namespace CustomScreens
} // namespace kesto
