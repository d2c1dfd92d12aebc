#pragma once

#include <QString>

namespace kesto::DbfCodePage {

// The encoding a table file's language-driver byte (header byte 29) names, or empty for
// 0 (none named) and for ids not known here.
QString forDriverId(quint8 id);

// The encoding named in the .cpg file beside the table ("UTF-8", "936", "ANSI 1252",
// "88591"), or empty when there is no such file. Raises Error when it names one this
// machine cannot read.
QString fromCpgFile(const QString& tablePath);

} // namespace kesto::DbfCodePage
