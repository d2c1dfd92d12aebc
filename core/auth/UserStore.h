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

} // namespace UserStore
} // namespace kesto
