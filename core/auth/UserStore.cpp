#include "core/auth/UserStore.h"

#include "core/auth/PasswordHash.h"
#include "core/db/Database.h"

#include <QSqlQuery>

namespace kesto::UserStore {
namespace {

// Column order is part of the format: FUser, FPass, then the rights by position.
const char* const rightColumns[] = {"FInput", "FQuery", "FLoad", "FDerive", "FStat", "FPrint",
                                    "FCopy", "FReturn", "FForm", "FType", "Sys"};

bool* rightSlot(UserRights& r, int i)
{
    bool* fields[] = {&r.input, &r.query, &r.load, &r.derive, &r.stat, &r.print,
                     &r.copy, &r.ret, &r.form, &r.type, &r.sys};
    return fields[i];
}

} // namespace

bool hasUsers(Database& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db.dialect().ident(Table)).toInt() > 0;
}

QList<UserRow> users(Database& db)
{
    const Dialect& d = db.dialect();
    QStringList cols = {d.ident(QStringLiteral("FUser")), d.ident(QStringLiteral("FPass"))};
    for (const char* c : rightColumns)
        cols.append(d.ident(QLatin1String(c)));
    QSqlQuery q = db.query(QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                           + d.ident(Table));
    QList<UserRow> out;
    while (q.next()) {
        UserRow row;
        row.user = q.value(0).toString();
        row.passHash = q.value(1).toString();
        for (int i = 0; i < 11; ++i)
            *rightSlot(row.rights, i) = q.value(2 + i).toBool();
        out.append(row);
    }
    return out;
}

void addUser(Database& db, const QString& name, const QString& password, const UserRights& rights)
{
    QStringList columns = {QStringLiteral("FUser"), QStringLiteral("FPass")};
    QVariantList values = {name, hashPassword(password)};
    UserRights r = rights;
    for (int i = 0; i < 11; ++i) {
        columns.append(QLatin1String(rightColumns[i]));
        values.append(*rightSlot(r, i));
    }
    db.insertRow(Table, columns, values);
}

namespace {

int updatePassword(Database& db, const QString& name, const QString& password, const QString* stored)
{
    const Dialect& d = db.dialect();
    QString sql = QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?")
                      .arg(d.ident(Table), d.ident(QStringLiteral("FPass")), d.ident(QStringLiteral("FUser")));
    if (stored)
        sql += QStringLiteral(" AND %1=?").arg(d.ident(QStringLiteral("FPass")));
    QSqlQuery q = db.prepare(sql);
    q.addBindValue(hashPassword(password));
    q.addBindValue(name);
    if (stored)
        q.addBindValue(*stored);
    Database::run(q);
    return q.numRowsAffected();
}

} // namespace

int setPassword(Database& db, const QString& name, const QString& password)
{
    return updatePassword(db, name, password, nullptr);
}

void replaceClearPassword(Database& db, const QString& name, const QString& stored, const QString& password)
{
    updatePassword(db, name, password, &stored);
}

} // namespace kesto::UserStore
