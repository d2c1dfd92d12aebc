#pragma once

#include <QString>

namespace kesto {

// The eleven rights read at logon; all false until a logon reads them.
struct UserRights {
    bool input = false;  // FInput: entry system
    bool query = false;  // FQuery: query system
    bool derive = false; // FDerive: export
    bool load = false;   // FLoad: import
    bool stat = false;   // FStat: statistics and charts
    bool print = false;  // FPrint: printing and reports
    bool form = false;   // FForm: page appearance
    bool copy = false;   // FCopy: backup
    bool ret = false;    // FReturn: restore
    bool type = false;   // FType: administrator
    bool sys = false;    // Sys: limited to the systems granted in SysQx

    static UserRights all() { return {true, true, true, true, true, true, true, true, true, true, false}; }
    bool operator==(const UserRights&) const = default;
};

// The logged-on user, process-wide, set once by a successful logon.
struct CurrentUser {
    QString name;
    UserRights rights;
    bool loggedOn = false;

    static CurrentUser& instance();
};

} // namespace kesto
