#pragma once

#include <QString>

namespace kesto::report {

// The demo's designed report: the inbound order with its lines, saved as "入库单.prn" in
// `dataFolder` with its picture, and registered under 入库单 in that folder's sys.ini.
void writeDemoReport(const QString& dataFolder);

} // namespace kesto::report
