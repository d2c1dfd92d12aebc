#pragma once

#include "core/auth/UserStore.h"
#include "core/setup/DemoSystem.h"

namespace kesto::test {

// For cases that count users or grant systems to names of their own: the demo's clerk
// (and the clerk's system grant) taken out, so the administrator is the only user.
inline void removeDemoClerk(Database& db)
{
    for (const UserRow& row : UserStore::users(db))
        if (row.user == DemoClerk)
            UserStore::deleteUser(db, row.order);
}

} // namespace kesto::test
