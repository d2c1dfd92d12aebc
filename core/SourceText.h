#pragma once

#include <QString>

namespace kesto {

// Text written in a source file (UTF-8) as a QString: s("录入系统").
inline QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace kesto
