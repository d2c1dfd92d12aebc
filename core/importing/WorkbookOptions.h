#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kesto {

// How the rows of a worksheet become source rows.
struct WorkbookOptions {
    // The first row names the columns (the command line); otherwise every row is data
    // and the columns are numbered 1..`columns` (the dialog, which asks for the count).
    bool headerRow = true;
    int columns = 0;
    // The sheet to read by its name (letter case ignored); empty: the sheet the workbook
    // shows when opened (the active one), else the first.
    QString sheet;
};

// The sheet's column letters ("A", "AB") as a 0-based index; -1 when not letters or
// past the last column a workbook can have.
int workbookColumnIndex(QByteArrayView letters);
int workbookColumnIndex(QStringView letters);

} // namespace kesto
