#pragma once

class QSqlDatabase;
struct sqlite3;
struct pg_conn;

namespace kesto {

// The driver's own connection under a Qt one, for the bulk and function paths that
// Qt's interface does not reach; null when the connection is of the other kind.
sqlite3* sqliteHandle(const QSqlDatabase& db);
pg_conn* postgresHandle(const QSqlDatabase& db);
// A server connection that the server or the network ended (never true for SQLite).
bool serverConnectionLost(const QSqlDatabase& db);

} // namespace kesto
