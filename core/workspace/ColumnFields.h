#pragma once

#include "core/workspace/TableFields.h"

namespace kesto {

// The fields as the table's columns alone give them (names as display names), reading
// and writing no dictionary: what loadTableFields starts from.
TableFields columnFields(Database& db, const QString& table);

} // namespace kesto
