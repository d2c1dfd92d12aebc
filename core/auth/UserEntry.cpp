/*
 * Checks the user dialog's entry in a fixed order (name, password when adding, preset, then name
 * uniqueness) and returns the first refusal, or nullopt when all pass.
 */
#include "core/auth/UserEntry.h"

#include "core/auth/UserStore.h"

namespace kesto {

// Only the uniqueness check reads the database. Ordering keys start at 1, so except 0 excludes no
// one when adding.
std::optional<UserEntryRefusal> checkUserEntry(Database& db, const UserEntry& entry)
{
    const QString nameCaption = QStringLiteral("用户名称   ");
    if (entry.name.isEmpty())
        return UserEntryRefusal{QStringLiteral("请输入用户名称！  "), nameCaption};
    if (entry.adding && entry.password.isEmpty())
        return UserEntryRefusal{QStringLiteral("请输入用户密码！  "), QStringLiteral("用户密码   ")};
    if (!entry.presetChosen)
        return UserEntryRefusal{QStringLiteral("请选择用户类型！  "), QStringLiteral("用户类型   ")};
    // The logon ignores letter case, so two such names would be one user.
    if (UserStore::nameTaken(db, entry.name, entry.adding ? 0 : entry.order))
        return UserEntryRefusal{QStringLiteral("用户名称已存在！  "), nameCaption};
    return std::nullopt;
}

} // namespace kesto
