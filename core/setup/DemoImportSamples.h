#pragma once

#include <QString>

namespace kesto {

// The folder, under the data folder, that holds files to try the "导入" commands on.
inline constexpr const char* ImportSamplesFolder = "导入示例";

// Writes small files that fit the demo's tables into `folder` (made when missing): a
// dBase table in GB text with a memo for 客户 (客户.dbf and .dbt), a workbook for 商品
// (商品.xlsx), a CSV for 入库单 (入库单.csv) and a GB18030 text file split by blanks for
// 员工 (员工.txt). Their column names are the fields' names, so "自动匹配" and the
// command line find them. Raises kesto::Error.
void writeImportSamples(const QString& folder);

} // namespace kesto
