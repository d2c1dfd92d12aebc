#pragma once

// What the parts of TMainForm's implementation share: captions and sizes of the window.

#include "core/SourceText.h"
#include "core/db/Dialect.h"
#include "core/db/OrderClause.h"

#include <QString>
#include <QStringList>

namespace kesto::mainform {

inline const QString Warning2 = QStringLiteral("警告  ");
inline const QString Warning3 = QStringLiteral("警告   ");

constexpr int MaxColumnWidth = 100;
constexpr int RightAreaWidth = 642;
constexpr int NavigatorColumnWidth = 160;

} // namespace kesto::mainform
