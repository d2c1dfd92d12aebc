#pragma once

#include "reportdesigner/template/ReportTemplate.h"

#include <QList>
#include <QString>

namespace kesto::report {

// The template file's section of page sizes and margins.
inline const QString PageSetupSection = QStringLiteral("PageSetup");

// The longest page side and the tallest band a template may give, in pixels (some 265
// metres of continuous paper): a damaged key past it would overflow the sums of
// positions on a page.
inline constexpr int MaxPageLength = 1000000;

// A stored size outside what can be printed, named by its section and key.
struct OutOfRange {
    QString section;
    QString key;
    int value = 0;
    int low = 0;
    int high = 0;
    int clamped() const { return value < low ? low : value > high ? high : value; }
    // "[PageSetup] PageHeight=0 is out of range (1 to 1000000)"
    QString text() const;
};

// The page's sides and margins and every band's height, in file order.
QList<OutOfRange> outOfRangeKeys(const ReportTemplate& t);
// Brings those values into range; returns what it changed.
QList<OutOfRange> clampToRange(ReportTemplate& t);
// Raises kesto::Error naming the first key out of range.
void requirePrintable(const ReportTemplate& t);

// The template at `path` for printing; kesto::Error when the file is not a report
// template (missing, empty, another kind of file) or a size is out of range.
ReportTemplate readPrintTemplate(const QString& path);

} // namespace kesto::report
