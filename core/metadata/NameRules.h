#pragma once

#include "core/metadata/Outcome.h"

#include <QString>

namespace kesto {

// System, table and field names are used inside section names, keys and values of the
// configuration file. A name containing "]", "=", a line break, or a separator of the
// values it goes into (">" or "."), or starting with ";" or "[" could not be read back as written, so it is refused.
// `what` names the thing in the message, e.g. "表名" or "字段名".
Outcome checkStorableName(const QString& name, const QString& what);

} // namespace kesto
