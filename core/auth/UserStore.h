#pragma once

#include "core/auth/UserRights.h"

#include <QList>
#include <QString>
#include <optional>

namespace kesto {

class Database;

struct UserRow {
    QString user;
    QString passHash;
    UserRights rights;
    int order = 0; // the row's ordering key: the first user has the smallest
};

// The users table `UserPopedom`. Passwords are kept only as salted hashes. Names are
// unique without regard to letter case, as the logon compares them.
namespace UserStore {

inline const QString Table = QStringLiteral("UserPopedom");
// The ordering key, after the rights: the first user stays first whatever a backend
// does to its rows' addresses.
inline const QString OrderColumn = QStringLiteral("FOrder");

// Adds the ordering key to a users table made before it existed, numbering the rows
// in the order they were stored. Nothing happens when the key is there.
void ensureOrderKey(Database& db);

bool hasUsers(Database& db);
// The row of the user an SQL expression names (letter case ignored), read without the
// password column: what a user logged on as their own database role may read.
std::optional<UserRow> rowOf(Database& db, const QString& userExpression);
// Every user, first user first.
QList<UserRow> users(Database& db);
// Whether another user (not the one of ordering key `except`) has this name in any
// letter case.
bool nameTaken(Database& db, const QString& name, int except = 0);
// Adds a user after the others and returns its ordering key; the password is hashed
// here. Raises Error when the name is taken.
int addUser(Database& db, const QString& name, const QString& password, const UserRights& rights);
// Changes the user of ordering key `order`: name, the ten function rights (its `Sys`
// flag stays) and, when `password` is not empty, the password. A new name takes the
// user's system grants along, in the same transaction. Raises Error when the name is
// taken or the user is gone.
void updateUser(Database& db, int order, const QString& name, const QString& password, const UserRights& rights);
// Deletes the user and its system grants together.
void deleteUser(Database& db, int order);
// Whether some user has the administrator right ("系统设置").
bool hasAdministrator(Database& db);
// Stores the hash of `password` for the user named exactly `name`; the number of users
// changed (0: no such user).
int setPassword(Database& db, const QString& name, const QString& password);
// Replaces a clear-text password carried over from an older users table by its hash,
// only while the row still holds `stored`.
void replaceClearPassword(Database& db, const QString& name, const QString& stored, const QString& password);
// Replaces every clear-text password still stored by its hash (users who never log on
// would keep theirs in the database and every backup); the number replaced.
int hashClearPasswords(Database& db);

} // namespace UserStore
} // namespace kesto
