#pragma once

#include "core/config/IniDocument.h"
#include "core/db/Dialect.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kesto {

// What the relation dialogs list, as pure functions of the stored entries. Each line
// has the form <left>=<right> (or a bare name); a delete takes its key from the
// selected line.
namespace RelationLists {

// Text before the first "=": the key the delete commands remove.
QString keyOfLine(const QString& line);
// Text after the first "=": the key of the summation delete, whose lines show the
// total field first.
QString valueOfLine(const QString& line);

// The section as stored: <key>=<value> (copied fields, citation and add/allay matches).
QStringList entryLines(const IniEntries& entries);
// The keys alone (detail order list).
QStringList keyLines(const IniEntries& entries);
// The one link line <master field>><detail field> of a master-detail pair, when linked.
QStringList linkLines(const std::optional<QString>& assoValue);
// Cited fields: keys of the OrientationField section whose value is the object table.
QStringList citedFieldLines(const IniEntries& orientation, const QString& object);
// Summation: <total field>=<accumulated field>.
QStringList summationLines(const IniEntries& summation);
// Add/allay related fields: <subject field>=<object field> for the keys whose value
// names the object table before its ".".
QStringList relatedFieldLines(const IniEntries& related, const QString& object);
// Query association: <query table>=<condition field>.
QStringList queryAssociationLines(const IniEntries& queryAsso);

} // namespace RelationLists

// Which columns a field choice of the relation dialogs offers.
enum class RelationFieldUse {
    Link,      // link, copied, cited, matched, key and condition fields: all but memo, picture, blob
    Summation, // integer, float, currency, BCD
    Related,   // add/allay related fields: the numeric kinds plus date, time, date-time
};

bool offersFieldKind(RelationFieldUse use, FieldKind kind);
// The names of the offered columns, in column order.
QStringList relationFieldChoices(const QList<ColumnInfo>& columns, RelationFieldUse use);

} // namespace kesto
