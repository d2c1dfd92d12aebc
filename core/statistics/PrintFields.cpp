/*
 * Computes the left edges of the printed columns for plain and master-detail lists, builds the
 * section names for stored layouts, and reads and writes those layouts. load and save use the same
 * field and width section pair, keyed "1", "2", … in print order, so a layout saved here reads
 * back column for column.
 */
#include "core/statistics/PrintFields.h"

#include "core/config/ConfigFile.h"

namespace kesto::PrintFields {

QList<int> columnLefts(bool serial, int serialWidth, const QList<int>& widths, int spacing)
{
    QList<int> lefts;
    // x tracks the right edge so far. With serialWidth 40 and spacing 10, widths {100, 80} give
    // lefts {55, 165}; without the serial column they give {5, 115}.
    int x = serial ? 5 + serialWidth : 0;
    for (int i = 0; i < widths.size() && i < MaxColumns; ++i) {
        const int left = (i == 0 && !serial) ? 5 : x + spacing;
        lefts << left;
        x = left + widths.at(i);
    }
    return lefts;
}

QList<int> detailLefts(bool serial, const QList<int>& widths, int spacing)
{
    QList<int> lefts;
    int x = 60;
    for (int i = 0; i < widths.size() && i < MaxColumns; ++i) {
        // x starts at 60, so with the serial column and spacing 5 the first detail column sits at
        // 60+5+55 = 120; every later column is at x + spacing.
        const int left = i == 0 ? (serial ? x + spacing + 55 : 55) : x + spacing;
        lefts << left;
        x = left + widths.at(i);
    }
    return lefts;
}

QString fieldSection(const QString& table, const QString& detail, bool detailGrid)
{
    return table + detail + (detailGrid ? QStringLiteral("Printd1") : QStringLiteral("Printm1"));
}

QString widthSection(const QString& table, const QString& detail, bool detailGrid)
{
    return table + detail + (detailGrid ? QStringLiteral("Printd2") : QStringLiteral("Printm2"));
}

QList<Column> load(const ConfigFile& ini, const QString& fieldSection, const QString& widthSection, int offered)
{
    QList<Column> out;
    for (int k = 1; k <= offered; ++k) {
        const QString key = QString::number(k);
        bool ok = false;
        const int field = ini.readString(fieldSection, key).trimmed().toInt(&ok);
        // A missing, non-numeric or out-of-range field number ends the layout, so the columns
        // after it are dropped rather than skipped.
        if (!ok || field < 0 || field >= offered)
            break;
        // A missing or non-positive width falls back to 100.
        const int width = ini.readInteger(widthSection, key, 100);
        out.append(Column{field, width > 0 ? width : 100});
    }
    return out;
}

void save(ConfigFile& ini, const QString& fieldSection, const QString& widthSection, const QList<Column>& columns)
{
    ini.update([&](IniDocument& doc) {
        // Erasing both sections first keeps the keys of a longer earlier layout from being read
        // back after the saved ones.
        doc.eraseSection(fieldSection);
        doc.eraseSection(widthSection);
        for (int k = 0; k < columns.size(); ++k) {
            const QString key = QString::number(k + 1);
            doc.setValue(fieldSection, key, QString::number(columns.at(k).field));
            doc.setValue(widthSection, key, QString::number(columns.at(k).width));
        }
    });
}

} // namespace kesto::PrintFields
