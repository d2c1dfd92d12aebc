#pragma once

#include <QList>
#include <QString>

namespace kesto {

class ConfigFile;

// The print-field grid of the printed lists ("普通报表", "主从报表"): which offered field
// each printed column shows, and how wide it is, in print order.
namespace PrintFields {

inline constexpr int MaxColumns = 17;

struct Column {
    int field = -1; // "字段号": position in the offered list
    int width = 100; // "宽度" in report pixels
};

// Left edges from the band's left: the serial column at 5 when it is shown, then each
// column `spacing` after the previous one; the first column at 5 without the serial
// column. At most MaxColumns.
QList<int> columnLefts(bool serial, int serialWidth, const QList<int>& widths, int spacing);
// The detail lines of a master-detail list: indented under the master (55, or 120 with
// the serial column at the initial widths).
QList<int> detailLefts(bool serial, const QList<int>& widths, int spacing);

// Stored layouts in the program-folder file, key "1", "2", … per column:
// <table>Printm1/2 for a plain list; <table><detail>Printm1/2 and Printd1/2 for the master
// and detail grids of a master-detail list.
QString fieldSection(const QString& table, const QString& detail, bool detailGrid);
QString widthSection(const QString& table, const QString& detail, bool detailGrid);

// Reads a stored layout. Loading stops at the first key that is missing, not a number,
// or names a field outside 0 … offered-1 (a table that lost fields since).
QList<Column> load(const ConfigFile& ini, const QString& fieldSection, const QString& widthSection, int offered);
// Erases both sections and writes the columns. Raises kesto::Error when the file cannot
// be written.
void save(ConfigFile& ini, const QString& fieldSection, const QString& widthSection, const QList<Column>& columns);

} // namespace PrintFields
} // namespace kesto
