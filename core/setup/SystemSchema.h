#pragma once

namespace kesto {

class Database;

// The system tables every system database holds: users and their rights, granted
// systems, the saved configuration, SQL data tables and special processing. Tables
// that already exist are left alone.
void createSystemTables(Database& db);

} // namespace kesto
