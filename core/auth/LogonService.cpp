/*
 * Decides one logon attempt, either against the users table on a shared connection or by opening
 * the user's own connection as a database role, and on success records the user and rights in
 * CurrentUser. Both paths count failures in refused(), and that counter lives in the service, so
 * one LogonService must serve every attempt of a logon window for the limit to hold.
 */
#include "core/auth/LogonService.h"

#include "core/Error.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/ServerRoles.h"
#include "core/auth/UserStore.h"

namespace kesto {

namespace {

void admit(const QString& user, const UserRights& rights)
{
    CurrentUser& cu = CurrentUser::instance();
    cu.name = user;
    cu.rights = rights;
    cu.loggedOn = true;
}

} // namespace

LogonService::Outcome LogonService::refused(bool userKnown)
{
    // failures_ counts only refused attempts: the first three come back as a wrong name or
    // password (0→1→2→3), and the fourth, with failures_ at 3, ends the run.
    if (failures_ > 2)
        return Outcome::Terminate;
    ++failures_;
    return userKnown ? Outcome::WrongPassword : Outcome::WrongUser;
}

LogonService::Outcome LogonService::attemptAsRole(const QString& user, const QString& password)
{
    if (user.isEmpty())
        return Outcome::EmptyUser;
    if (password.isEmpty())
        return Outcome::EmptyPassword;
    ConnectionSettings own = *server_;
    own.userName = ServerRoles::roleOf(own.databaseName, user);
    own.password = QString::fromUtf8(foldedPassword(password));
    std::unique_ptr<Database> connection;
    try {
        connection = Database::open(own);
    } catch (const DbError&) {
        // A server that cannot be reached is not a wrong password: the error goes up to the
        // general handler.
        if (!Database::serverAnswers(own))
            throw;
        return refused(true);
    }
    const std::optional<UserRow> row = ServerRoles::sessionUser(*connection);
    // The password opened a role that names no user of this system.
    if (!row)
        return refused(false);
    admit(row->user, row->rights);
    connection_ = std::move(connection);
    return Outcome::Admitted;
}

LogonService::Outcome LogonService::attempt(const QString& user, const QString& password)
{
    if (server_)
        return attemptAsRole(user, password);
    const QList<UserRow> rows = UserStore::users(*db_);
    if (rows.isEmpty())
        return Outcome::NoUsers; // nobody is admitted by an empty table
    if (user.isEmpty())
        return Outcome::EmptyUser;
    if (password.isEmpty())
        return Outcome::EmptyPassword;

    for (const UserRow& row : rows) {
        if (row.user.compare(user, Qt::CaseInsensitive) == 0 && verifyPassword(row.passHash, password)) {
            admit(user, row.rights);
            try {
                // A clear-text password that has just matched is replaced by its hash.
                if (!isPasswordHash(row.passHash))
                    UserStore::replaceClearPassword(*db_, row.user, row.passHash, password);
                // An administrator's program may write every user's row: the clear
                // passwords of those who never log on are hashed too.
                if (row.rights.type)
                    UserStore::hashClearPasswords(*db_);
            } catch (const Error&) {
                // The logon stands; the hashes are stored at a later logon instead.
            }
            return Outcome::Admitted;
        }
    }
    // A name found in the rows makes the failure a wrong password rather than a wrong user.
    bool known = false;
    for (const UserRow& row : rows)
        known = known || row.user == user;
    return refused(known);
}

} // namespace kesto
