#include "core/setup/DemoSystem.h"

#include "core/db/Database.h"
#include "core/setup/SystemSetup.h"

namespace kesto {

// For now the sample system is the empty one; its tables come later.
void makeDemoSystem(const QString& folder, const QString& adminName, const QString& adminPassword)
{
    initSystem(folder, adminName, adminPassword);
}

} // namespace kesto
