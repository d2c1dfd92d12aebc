#include "core/auth/LogonService.h"

#include "core/Error.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/UserStore.h"

namespace kesto {

LogonService::Outcome LogonService::attempt(const QString& user, const QString& password)
{
    const QList<UserRow> rows = UserStore::users(db_);
    if (rows.isEmpty())
        return Outcome::NoUsers; // nobody is admitted by an empty table
    if (user.isEmpty())
        return Outcome::EmptyUser;
    if (password.isEmpty())
        return Outcome::EmptyPassword;

    for (const UserRow& row : rows) {
        if (row.user.compare(user, Qt::CaseInsensitive) == 0 && verifyPassword(row.passHash, password)) {
            CurrentUser& cu = CurrentUser::instance();
            cu.name = user;
            cu.rights = row.rights;
            cu.loggedOn = true;
            try {
                if (!isPasswordHash(row.passHash))
                    UserStore::replaceClearPassword(db_, row.user, row.passHash, password);
                // An administrator's program may write every user's row: the clear
                // passwords of those who never log on are hashed too.
                if (row.rights.type)
                    UserStore::hashClearPasswords(db_);
            } catch (const Error&) {
                // The logon stands; the hashes are stored at a later logon instead.
            }
            return Outcome::Admitted;
        }
    }
    if (failures_ > 2)
        return Outcome::Terminate;
    ++failures_;
    for (const UserRow& row : rows)
        if (row.user == user)
            return Outcome::WrongPassword;
    return Outcome::WrongUser;
}

} // namespace kesto
