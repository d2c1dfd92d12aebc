/*
 * Makes and opens the system database that the program folder's sys.ini names. prepareSystem sets
 * the program folder and writes a default sys.ini when none exists. It then opens the database,
 * creating it if needed, and adds the system tables. initSystem builds on that and adds the first
 * administrator. connectSystem chooses between one shared connection and per-user server settings,
 * and switchSystemToRoles records the switch to roles in sys.ini.
 */
#include "core/setup/SystemSetup.h"

#include "core/Error.h"
#include "core/auth/ServerRoles.h"
#include "core/auth/UserStore.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/db/Database.h"
#include "core/exchange/SystemBackup.h"
#include "core/setup/SystemSchema.h"
#include "core/workspace/ServerGrants.h"

#include <QDir>
#include <QFileInfo>

namespace kesto {

std::unique_ptr<Database> connectSystemDatabase()
{
    const ProgramSettings settings = ProgramSettings::read(Folders::programIni());
    exchange::removeCrashLeftovers();
    return Database::open(ConnectionSettings::forSystem(settings, Folders::dataFolder()));
}

SystemConnection connectSystem()
{
    const ProgramSettings settings = ProgramSettings::read(Folders::programIni());
    const ConnectionSettings cs = ConnectionSettings::forSystem(settings, Folders::dataFolder());
    // A PostgreSQL server that sys.ini already marks for roles is not connected at all; its
    // settings go back for the logon to use per user.
    if (cs.kind == DbKind::PostgreSQL && settings.serverRoles)
        return {nullptr, cs};
    SystemConnection out{connectSystemDatabase(), std::nullopt};
    // Only the database itself can tell whether the system was switched to roles, so the shared
    // connection is opened first and then dropped in favour of the settings when it was.
    if (ServerRoles::inUse(*out.shared)) {
        out.shared.reset();
        out.perUser = cs;
    }
    return out;
}

QStringList switchSystemToRoles(Database& db, const QString& administrator, const QString& password)
{
    const QStringList withoutPassword = ServerGrants::switchToRoles(db, Folders::dataIni(), administrator, password);
    // This is reached only when the switch returned. It writes DBRoles=1 and an empty PassWord, so
    // the next connectSystem takes the per-user path and no shared password remains in the file.
    Folders::programIni().update([](IniDocument& doc) {
        doc.setValue(FormSection, QStringLiteral("DBRoles"), QStringLiteral("1"));
        doc.setValue(FormSection, QStringLiteral("PassWord"), QString());
    });
    return withoutPassword;
}

std::unique_ptr<Database> prepareSystem(const QString& folder)
{
    // mkpath also succeeds for a folder that already exists, so only a folder that cannot be made
    // stops here.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("不能创建文件夹：%1").arg(folder));
    Folders::setProgramFolder(folder);

    ConfigFile ini = Folders::programIni();
    // An existing sys.ini is left untouched. A new one gets the default system name, IsAccessDB=1
    // and the default data settings.
    if (!ini.exists()) {
        const ProgramSettings p;
        const DataSettings d;
        ini.update([&](IniDocument& doc) {
            doc.setValue(FormSection, QStringLiteral("SysName"), p.sysName);
            doc.setValue(FormSection, QStringLiteral("NetPath"), QString());
            doc.setValue(FormSection, QStringLiteral("IsAccessDB"), QStringLiteral("1"));
            doc.setValue(FormSection, QStringLiteral("DBSysName"), d.dbSysName);
            doc.setValue(FormSection, QStringLiteral("Star"), QString::number(d.star));
        });
    }

    // The settings are read back from the file, so a new sys.ini and an existing one go the same
    // way. createIfMissing lets the open make a new database.
    ConnectionSettings cs =
        ConnectionSettings::forSystem(ProgramSettings::read(Folders::programIni()), Folders::dataFolder());
    cs.createIfMissing = true;
    std::unique_ptr<Database> db = Database::open(cs);
    createSystemTables(*db);
    return db;
}

bool isEmptySystemFolder(const QString& folder)
{
    const QString f = Folders::withSeparator(folder);
    // A folder counts as a system when either file is present.
    return !QFileInfo::exists(f + QLatin1String(Folders::IniName))
           && !QFileInfo::exists(f + ConnectionSettings::sqliteFileName());
}

std::unique_ptr<Database> initSystem(const QString& folder, const QString& adminName,
                                     const QString& adminPassword)
{
    // These checks run before prepareSystem, so a bad name or password leaves the folder
    // untouched. The name is trimmed for the check and for storing, while the password is used
    // exactly as given.
    if (adminName.trimmed().isEmpty())
        throw Error(QStringLiteral("管理员名称不能为空"));
    if (adminPassword.isEmpty())
        throw Error(QStringLiteral("管理员密码不能为空"));
    std::unique_ptr<Database> db = prepareSystem(folder);
    // Existing users are kept. The folder, sys.ini and tables made by prepareSystem remain even
    // when this error is raised.
    if (UserStore::hasUsers(*db))
        throw Error(QStringLiteral("该系统已有用户，未添加管理员：%1").arg(folder));
    UserStore::addUser(*db, adminName.trimmed(), adminPassword, UserRights::all());
    return db;
}

} // namespace kesto
