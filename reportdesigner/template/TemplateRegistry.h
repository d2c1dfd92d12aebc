#pragma once

#include "core/config/ConfigFile.h"
#include "reportdesigner/template/ReportTemplate.h"

#include <QString>

namespace kesto::report {

// The runtime lists a table's designed reports as the keys of `[<table>Report]` and
// opens key + ".prn". So the key is the file name less its final ".prn" only
// ("月报.2024.prn" is "月报.2024"), and the value is the bare file name when the file
// lies in `folder` (the data folder, compared exactly as Linux does), else its absolute
// path.
QString reportSection(const QString& masterTable);
QString registrationKey(const QString& path);
QString registrationValue(const QString& path, const QString& folder);
void registerTemplate(ConfigFile& ini, const QString& masterTable, const QString& path, const QString& folder);

// The designer's save: the file is replaced in one step, and only then registered, so a
// failed write (kesto::Error) leaves the old file and the registry as they were.
void saveTemplate(const ReportTemplate& t, const QString& path, ConfigFile& ini, const QString& folder);

} // namespace kesto::report
