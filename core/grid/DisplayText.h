#pragma once

#include "core/db/DataType.h"

#include <QString>
#include <QVariant>

namespace kesto {

// A number in the grids' "#.##" style: at most two decimals, rounded half away from
// zero on the value's 15 significant digits (so 2.675 shows "2.68", as typed), trailing
// zeros and a bare point dropped. Zero shows "0" and values below 1 keep their leading
// zero ("0.5"): a blank cell would be taken for an empty field.
QString hashDotHash(double value);
// The same for a decimal text as a server hands back exact numerics; text that is not
// a plain decimal number comes back unchanged.
QString hashDotHash(const QString& decimalText);

// What a grid cell shows for a stored value of the given field kind: floating, BCD and
// currency values in the "#.##" style, dates as yyyy-MM-dd, times as hh:mm:ss, pictures
// and files as "(GRAPHIC)"/"(BLOB)" ("(graphic)"/"(blob)" when empty), memo text on one
// line. Null shows as an empty text.
QString displayText(const QVariant& value, FieldKind kind);

} // namespace kesto
