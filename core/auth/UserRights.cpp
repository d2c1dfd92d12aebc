#include "core/auth/UserRights.h"

namespace kesto {

// Returns the single process-wide user, created on first call.
CurrentUser& CurrentUser::instance()
{
    static CurrentUser user;
    return user;
}

} // namespace kesto
