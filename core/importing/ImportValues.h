#pragma once

#include "core/db/DataType.h"

#include <QVariant>

namespace kesto::ImportValues {

// A value read from an outside file as the field of kind `kind` stores it: numbers
// checked (a whole-number field takes whole numbers only), dates and times normalised to
// ISO text (a date-time into a date field keeps the date, into a time field the time),
// truth values as 1/0 or "True"/"False", bytes into picture and file fields only, empty
// values as NULL. Raises Error with the reason when the value does not fit.
QVariant storable(FieldKind kind, const QVariant& value);

} // namespace kesto::ImportValues
