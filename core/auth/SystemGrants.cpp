/*
 * Reads and changes the per-user system grants table. Each operation first loads every row with
 * rows() and matches user and system with same() in C++. It then issues SQL that binds the exact
 * stored spellings, so each WHERE clause hits the rows that were found. write() updates or inserts
 * inside its own Transaction and then sets the user's Sys flag in the users table. rename() and
 * removeAll() run one statement per stored spelling and open no transaction of their own.
 */
#include "core/auth/SystemGrants.h"

#include "core/auth/UserStore.h"
#include "core/db/Database.h"

#include <QSqlQuery>

namespace kesto::SystemGrants {
namespace {

// One stored row, holding the user and system exactly as spelled in the table so that later
// statements can bind them verbatim.
struct Row {
    QString user;
    QString system;
    bool popedom = false;
};

// Every row of the table (a handful per user): matching ignoring case is done here, the
// same for every letter on both backends.
QList<Row> rows(Database& db)
{
    const Dialect& d = db.dialect();
    QSqlQuery q = db.query(QStringLiteral("SELECT %1,%2,%3 FROM %4")
                               .arg(d.ident(QStringLiteral("FUser")), d.ident(QStringLiteral("SysName")),
                                    d.ident(QStringLiteral("Popedom")), d.ident(Table)));
    QList<Row> out;
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toBool()});
    return out;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The stored spellings of `user` (one in practice; several only in a table written
// before names were unique).
QStringList spellings(const QList<Row>& all, const QString& user)
{
    QStringList out;
    for (const Row& r : all)
        if (same(r.user, user) && !out.contains(r.user))
            out.append(r.user);
    return out;
}

} // namespace

// Keeps the order of rows(); a system stored under two spellings of the user is returned twice.
QList<Grant> of(Database& db, const QString& user)
{
    QList<Grant> out;
    for (const Row& r : rows(db))
        if (same(r.user, user))
            out.append({r.system, r.popedom});
    return out;
}

void write(Database& db, const QString& user, const QList<Grant>& grants)
{
    const Dialect& d = db.dialect();
    const QString fUser = d.ident(QStringLiteral("FUser"));
    const QString fSys = d.ident(QStringLiteral("SysName"));
    const QString fPop = d.ident(QStringLiteral("Popedom"));
    Transaction t(db);
    // Read once, inside the transaction and before any change.
    const QList<Row> all = rows(db);
    QSqlQuery update = db.prepare(
        QStringLiteral("UPDATE %1 SET %2=? WHERE %3=? AND %4=?").arg(d.ident(Table), fPop, fUser, fSys));
    QSqlQuery insert = db.prepareInsert(Table, {QStringLiteral("FUser"), QStringLiteral("SysName"),
                                                QStringLiteral("Popedom")});
    for (const Grant& g : grants) {
        bool found = false;
        for (const Row& r : all) {
            // Both user and system match ignoring case, so a grant for "HR" updates a stored "hr"
            // row.
            if (!same(r.user, user) || !same(r.system, g.system))
                continue;
            // Binds follow the placeholders SET Popedom, WHERE FUser, WHERE SysName, using the
            // stored spellings so the equality matches this row.
            update.addBindValue(g.popedom);
            update.addBindValue(r.user);
            update.addBindValue(r.system);
            Database::run(update);
            // Every matching row is updated, not only the first.
            found = true;
        }
        if (!found) {
            // A new row takes the caller's spelling of user and system.
            insert.addBindValue(user);
            insert.addBindValue(g.system);
            insert.addBindValue(g.popedom);
            Database::run(insert);
        }
    }
    // Runs even when grants is empty, so Sys is set with no grant row touched.
    QSqlQuery sys = db.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?")
                                   .arg(d.ident(UserStore::Table), d.ident(QStringLiteral("Sys")), fUser));
    sys.addBindValue(true);
    sys.addBindValue(user);
    Database::run(sys);
    // Nothing is committed until every statement above has run.
    t.commit();
}

void rename(Database& db, const QString& from, const QString& to)
{
    const Dialect& d = db.dialect();
    // %2 appears twice, giving SET FUser=? WHERE FUser=?, bound as the new name and then the old
    // spelling.
    QSqlQuery q = db.prepare(QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?")
                                 .arg(d.ident(Table), d.ident(QStringLiteral("FUser"))));
    // Every stored spelling is renamed, so rows under "ann" and "Ann" both end up under `to`.
    for (const QString& spelled : spellings(rows(db), from)) {
        q.addBindValue(to);
        q.addBindValue(spelled);
        Database::run(q);
    }
}

void removeAll(Database& db, const QString& user)
{
    const Dialect& d = db.dialect();
    QSqlQuery q =
        db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(d.ident(Table), d.ident(QStringLiteral("FUser"))));
    // One DELETE per stored spelling, so no case variant of the user keeps rows.
    for (const QString& spelled : spellings(rows(db), user)) {
        q.addBindValue(spelled);
        Database::run(q);
    }
}

} // namespace kesto::SystemGrants
