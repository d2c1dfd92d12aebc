#pragma once

namespace kesto {

class Database;

// What the table `SysIni` holds for "更新系统配置": no row, a first row whose file is
// empty (writing it would wipe every setting of the program folder), or a file.
enum class StoredConfig { Missing, Empty, Present };

StoredConfig storedConfig(Database& db);

} // namespace kesto
