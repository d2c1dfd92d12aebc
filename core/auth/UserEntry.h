#pragma once

#include <QString>
#include <optional>

namespace kesto {

class Database;

// What the user dialog's "写入" refuses, first failure only: no name, no password for
// a new user (an existing user's empty box keeps the stored one), no user type, or a
// name another user has in any letter case.
struct UserEntryRefusal {
    QString text;
    QString caption;
};

struct UserEntry {
    QString name;
    QString password;
    bool adding = false;
    bool presetChosen = false;
    int order = 0; // the ordering key of the user being changed; 0 when adding
};

std::optional<UserEntryRefusal> checkUserEntry(Database& db, const UserEntry& entry);

} // namespace kesto
