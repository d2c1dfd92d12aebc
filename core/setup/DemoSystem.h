#pragma once

#include <QString>

namespace kesto {

// Makes a system in `folder` like initSystem, with sample tables to try the program on.
// Raises kesto::Error with a readable text.
void makeDemoSystem(const QString& folder, const QString& adminName, const QString& adminPassword);

} // namespace kesto
