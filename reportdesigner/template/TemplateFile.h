#pragma once

#include "reportdesigner/template/ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace kesto::report {

// The designer reads every band it knows, group bands included, so that opening and
// saving loses nothing. The renderer reads only what it prints: the fixed bands, the
// detail tables with the header and footer each names, and their elements.
enum class ReadPurpose { Design, Print };

// Nothing is required: a missing key, section or file reads as its default.
ReportTemplate parseTemplate(const QString& text, ReadPurpose purpose);
ReportTemplate readTemplateFile(const QString& path, ReadPurpose purpose);

// Height and width keys of the variable bands: "DetailTableH", "DetailHeaderW", ...
QString sizeKeyStem(BandKind kind);

// The whole file, one pass: setup, page, band flags, the six fixed bands, the variable
// bands by kind, then the elements kind by kind in their list order.
QString templateText(const ReportTemplate& t);
// GB18030 with CRLF lines and no byte-order mark, as the Windows system reads it.
QByteArray templateBytes(const ReportTemplate& t);
// Replaces the file in one step; the old file stays whole when writing fails, which
// raises kesto::Error.
void writeTemplateFile(const ReportTemplate& t, const QString& path);

} // namespace kesto::report
