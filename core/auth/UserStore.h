#pragma once

#include "core/auth/UserRights.h"

#include <QString>
#include <QList>
#include <optional>

namespace kesto {

class Database;

struct UserRow {
    QString user;
    QString passHash;
    UserRights rights;
};

// The users table `UserPopedom`. Passwords are kept only as salted hashes.
namespace UserStore {

inline const QString Table = QStringLiteral("UserPopedom");

bool hasUsers(Database& db);
QList<UserRow> users(Database& db);
// Adds a user; the password is hashed here.
void addUser(Database& db, const QString& name, const QString& password, const UserRights& rights);
// Stores the hash of `password` for the user named exactly `name`; the number of users
// changed (0: no such user).
int setPassword(Database& db, const QString& name, const QString& password);
// Replaces a clear-text password carried over from an older users table by its hash,
// only while the row still holds `stored`.
void replaceClearPassword(Database& db, const QString& name, const QString& stored, const QString& password);

} // namespace UserStore
} // namespace kesto
