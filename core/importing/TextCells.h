#pragma once

#include "core/db/DataType.h"

#include <QByteArrayView>

namespace kesto {

class RowInserter;

namespace TextCells {

// Binds one UTF-8 cell of a text file to `column` of `out`, when the cell is in a
// plain form for the field: any text for a text field, "-123" for a whole number,
// "-12.5" for a decimal number, "2024-1-5" (also with "/" or ".") for a date. Returns
// false for every other cell, which the caller converts through ImportValues::storable:
// only forms that it reads to the very same value are taken here.
using PlainBinder = bool (*)(QByteArrayView cell, RowInserter& out, int column);

// The binder for a field of kind `kind`, chosen once per column; nullptr when the kind
// has no plain form here (times, date-times, pictures, files).
PlainBinder plainBinder(FieldKind kind);

} // namespace TextCells
} // namespace kesto
