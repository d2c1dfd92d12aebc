#pragma once

#include <QList>
#include <QString>

namespace kesto {

class Database;

// The information systems granted to each user: table `SysQx`, one row per user and
// system. Users and systems are matched without regard to letter case, as the
// catalogue matches them.
namespace SystemGrants {

inline const QString Table = QStringLiteral("SysQx");

struct Grant {
    QString system;
    bool popedom = false;
    bool operator==(const Grant&) const = default;
};

// The user's rows, in stored order.
QList<Grant> of(Database& db, const QString& user);
// Updates or adds the row of every listed system, then limits the user to the granted
// systems (`Sys` of the users table), all in one transaction.
void write(Database& db, const QString& user, const QList<Grant>& grants);
// The rows of a user who is renamed or deleted, inside the caller's transaction: a later
// user of the old name must not inherit them.
void rename(Database& db, const QString& from, const QString& to);
void removeAll(Database& db, const QString& user);

} // namespace SystemGrants
} // namespace kesto
