#pragma once

#include <QString>

namespace kesto {

// Salted, slow hashes (Argon2id). Passwords are compared without regard to letter
// case, so the case-folded text is what gets hashed.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& storedHash, const QString& typed);

} // namespace kesto
