#pragma once

class QByteArray;
class QSqlDatabase;
class QString;
struct sqlite3;
struct pg_conn;

namespace kesto {

// The driver's own connection under a Qt one, for the bulk and function paths that
// Qt's interface does not reach; null when the connection is of the other kind.
sqlite3* sqliteHandle(const QSqlDatabase& db);
pg_conn* postgresHandle(const QSqlDatabase& db);
// The server's form of a role's password (a SCRAM verifier), made here so the clear text
// never reaches the server, its statement log or its replicas; empty when the
// connection is not a server one or the library cannot make it.
QString postgresPasswordVerifier(const QSqlDatabase& db, const QString& role, const QByteArray& password);
// Whether a server answers at host and port (port <= 0: the default), whoever asks:
// tells a refused logon from a server out of reach.
bool postgresServerAnswers(const QString& host, int port);
// A server connection that the server or the network ended (never true for SQLite).
bool serverConnectionLost(const QSqlDatabase& db);

} // namespace kesto
