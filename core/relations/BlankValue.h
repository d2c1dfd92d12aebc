#pragma once

#include <QVariant>

namespace kesto {

// A link or key value that names nothing: missing, NULL or empty text.
inline bool isBlankValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

} // namespace kesto
