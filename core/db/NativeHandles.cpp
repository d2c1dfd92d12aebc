/*
 * Reaches beneath Qt's SQL connections to the SQLite and libpq handles, and uses libpq directly
 * for work Qt's interface does not offer: building a password verifier, probing a server without
 * logging on, and telling whether a live connection has dropped. Every PostgreSQL helper starts
 * from postgresHandle, so on an SQLite connection each of them returns its empty or false result.
 */
#include "core/db/NativeHandles.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace kesto {

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // The driver stores its handle in the variant as a typed pointer, and constData() points at
    // that stored pointer, so it is dereferenced once; the type-name check keeps another driver's
    // handle from being read as this one.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

pg_conn* postgresHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // Qt names the type after the struct or after its typedef, by version.
    const char* type = handle.typeName();
    if (!handle.isValid() || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

QString postgresPasswordVerifier(const QSqlDatabase& db, const QString& role, const QByteArray& password)
{
    pg_conn* c = postgresHandle(db);
    if (!c)
        return {};
    // The library returns the verifier in memory it allocated, so it is copied before PQfreemem
    // releases it.
    char* v = PQencryptPasswordConn(c, password.constData(), role.toUtf8().constData(), "scram-sha-256");
    if (!v)
        return {};
    const QString out = QString::fromLatin1(v);
    PQfreemem(v);
    return out;
}

bool postgresServerAnswers(const QString& host, int port)
{
    const QByteArray h = host.toUtf8();
    const QByteArray p = QByteArray::number(port);
    // libpq stops at the first null key, so when there is no port the timeout moves up into slot
    // 1; otherwise a gap there would hide it.
    const char* keys[] = {"host", port > 0 ? "port" : nullptr, nullptr, nullptr};
    const char* values[] = {h.constData(), port > 0 ? p.constData() : nullptr, nullptr, nullptr};
    if (port <= 0) {
        keys[1] = "connect_timeout";
        values[1] = "10";
    } else {
        keys[2] = "connect_timeout";
        values[2] = "10";
    }
    return PQpingParams(keys, values, 0) == PQPING_OK;
}

bool serverConnectionLost(const QSqlDatabase& db)
{
    pg_conn* c = postgresHandle(db);
    return c && PQstatus(c) == CONNECTION_BAD;
}

} // namespace kesto
