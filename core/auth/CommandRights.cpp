/*
 * Checks an action started from the command line against the same rights the windows ask for.
 * refuseCommand makes one logon attempt through LogonService, which fills CurrentUser on
 * admission, then hands over to refuseRights, which reads only CurrentUser's rights and the
 * tables' systems; an empty result lets the action go on.
 */
#include "core/auth/CommandRights.h"

#include "core/auth/LogonService.h"
#include "core/auth/UserRights.h"
#include "core/workspace/CatalogueMenu.h"

namespace kesto {

QString refuseCommand(Database& db, const ConfigFile& dataIni, const QString& user, const QString& password,
                      CommandNeed need, const QStringList& tables)
{
    LogonService logon(db);
    // Every refusal other than an empty users table gives the same line, including an empty box
    // and the failure limit.
    switch (logon.attempt(user, password)) {
    case LogonService::Outcome::Admitted:
        break;
    case LogonService::Outcome::NoUsers:
        return QStringLiteral("the system has no users yet");
    default:
        return QStringLiteral("wrong user name or password");
    }
    return refuseRights(db, dataIni, need, tables);
}

QString refuseRights(Database& db, const ConfigFile& dataIni, CommandNeed need, const QStringList& tables)
{
    const CurrentUser& cu = CurrentUser::instance();
    const UserRights& r = cu.rights;
    const QString who = QStringLiteral("user %1").arg(cu.name);
    switch (need) {
    case CommandNeed::Export:
        if (!r.query || !r.derive)
            return who + QStringLiteral(" may not export (the query and export rights are needed)");
        break;
    case CommandNeed::Import:
        if (!r.input || !r.load)
            return who + QStringLiteral(" may not import (the entry and import rights are needed)");
        break;
    case CommandNeed::Report:
        if (!r.query || !r.print)
            return who + QStringLiteral(" may not print reports (the query and print rights are needed)");
        break;
    // Administrator work returns here, before the table check below.
    case CommandNeed::Administrator:
        if (!r.type)
            return who + QStringLiteral(" is not an administrator");
        return {};
    }
    // The first table outside the granted systems refuses the action; an empty list passes.
    for (const QString& table : tables)
        if (!mayReachTable(dataIni, db, cu, table))
            return who + QStringLiteral(" may not use the table %1 (it is in no system granted to them)").arg(table);
    return {};
}

} // namespace kesto
