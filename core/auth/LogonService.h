#pragma once

#include "core/auth/UserRights.h"
#include "core/db/Database.h"

#include <QString>
#include <memory>
#include <optional>

namespace kesto {

class Database;

// The rules of the logon window's "确定", without the window: empty boxes, the
// case-insensitive search, the failure count and the fourth failure that ends the run.
class LogonService {
public:
    enum class Outcome {
        Admitted,      // current user and rights are set
        NoUsers,       // the users table is empty: the first administrator must be made
        EmptyUser,     // "没有输入用户名  "
        EmptyPassword, // "没有输入密码  "
        WrongUser,     // "用户名错误！重新输入  ", user box emptied
        WrongPassword, // "密码错误！重新输入  ", password box emptied
        Terminate,     // too many failures: the program ends
    };

    // Users share the connection `db`; their rows are checked here.
    explicit LogonService(Database& db) : db_(&db) {}
    // Each user logs on as their own role of the server `server` names: the server
    // checks the password. A name the server refuses reads as a wrong password, as the
    // server does not tell which it was.
    explicit LogonService(const ConnectionSettings& server) : server_(server) {}
    Outcome attempt(const QString& user, const QString& password);
    int failures() const { return failures_; }
    // After an admission as a role: the user's own connection, handed over once.
    std::unique_ptr<Database> takeConnection() { return std::move(connection_); }

private:
    Outcome attemptAsRole(const QString& user, const QString& password);
    Outcome refused(bool userKnown);

    Database* db_ = nullptr;
    std::optional<ConnectionSettings> server_;
    std::unique_ptr<Database> connection_;
    int failures_ = 0;
};

} // namespace kesto
