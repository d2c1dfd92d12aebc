#pragma once

#include <QString>

namespace kesto {

// Salted, slow hashes (Argon2id). Passwords are compared without regard to letter
// case, so the case-folded text is what gets hashed.
QString hashPassword(const QString& password);
// The text that is hashed or, for a user logging on as a database role, handed to the
// server as that role's password: the typed one case-folded, in UTF-8.
QByteArray foldedPassword(const QString& password);
// True for the form hashPassword() stores.
bool isPasswordHash(const QString& stored);
// A stored value that is not a hash is clear text carried over from an older users
// table: it is compared with the typed text without regard to letter case, so its
// owner can log on (and the logon then stores the hash in its place).
bool verifyPassword(const QString& stored, const QString& typed);

} // namespace kesto
