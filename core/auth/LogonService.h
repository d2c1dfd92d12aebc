#pragma once

#include "core/auth/UserRights.h"

#include <QString>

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

    explicit LogonService(Database& db) : db_(db) {}
    Outcome attempt(const QString& user, const QString& password);
    int failures() const { return failures_; }

private:
    Database& db_;
    int failures_ = 0;
};

} // namespace kesto
