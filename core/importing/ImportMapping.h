#pragma once

#include "core/importing/ImportSource.h"
#include "core/workspace/TableFields.h"

#include <QList>
#include <QString>

namespace kesto {

// Source column `source` (0-based) goes into field `target` (0-based, in the table's
// field order).
struct ColumnMapping {
    int source = -1;
    int target = -1;
    bool operator==(const ColumnMapping&) const = default;
};
using ImportMapping = QList<ColumnMapping>;

namespace ImportMappings {

// Why `column` may not go into field `target`, or empty when it may: an automatic-
// increment field is the database's own; picture and file fields take bytes from a
// database file's byte columns only, and byte columns go nowhere else.
QString refusal(const TableFields& fields, int target, const SourceColumn& column, bool fromDatabaseFile);

// "自动匹配": each source column onto the field of the same name, letter case aside
// (an exact name first); where none has it, onto the field whose display name it is (a
// header row written by the export carries display names). Fields taken already and
// refused pairs are left out.
ImportMapping automatic(const QList<SourceColumn>& columns, const TableFields& fields, bool fromDatabaseFile);

// The first target named twice, or -1.
int duplicateTarget(const ImportMapping& mapping);

// The question asked before a column goes into a number, date or time field (Yes/No,
// caption "警告  "), or empty for other kinds. The database dialog's date and time
// questions end without the question mark the text and workbook dialogs add.
QString typeQuestion(const QString& typeName, bool databaseDialog);

// A Paradox table in this system's own form: as many columns as the table has fields,
// the first named "No", the others named like the fields in order.
bool isOwnParadoxForm(const QList<SourceColumn>& columns, const TableFields& fields);

} // namespace ImportMappings
} // namespace kesto
