/*
 * Saves and restores the system's files. The database is copied through SQLite's page copy and
 * configuration files byte for byte, each written under a temporary name by PendingFile and named
 * only on commit(). restoreFrom() gathers a set, reads every configuration file into memory and
 * stops on any missing file. restoreSet() then locks the live database, checks the backup and
 * prepares every pending copy before any live file changes. After that it keeps the old database,
 * copies the pages and commits the configuration files. A failure after the first change puts back
 * what was replaced, including the database from its kept copy.
 */
#include "core/exchange/SystemBackup.h"

#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/exchange/PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace kesto::exchange {

namespace {

QByteArray readWhole(const QString& path)
{
    QFile in(path);
    // readAll() reports no error itself, so the device's error is checked after it as well.
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件 %1：%2").arg(path, in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("不能读取文件 %1：%2").arg(path, in.errorString()));
    return bytes;
}

// Written completely under a temporary name; named by commit().
std::unique_ptr<PendingFile> pendingCopy(const QString& target, const QByteArray& bytes, const FileAccess& access)
{
    // The copy is returned uncommitted, so the caller decides when it takes the target's name.
    auto out = std::make_unique<PendingFile>(target, PendingFile::Naming::Streamed, access);
    QIODevice* device = out->device();
    if (device->write(bytes) != bytes.size())
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(target, device->errorString()));
    return out;
}

void copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件 %1：%2").arg(source, in.errorString()));
    PendingFile out(target, PendingFile::Naming::Streamed, FileAccess::noWiderThan(source));
    QIODevice* device = out.device();
    while (!in.atEnd()) {
        // Reads in 1 MiB chunks (1 << 20 = 1,048,576 bytes), so a large file is never held whole.
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk without an error just loops on until atEnd().
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("不能读取文件 %1：%2").arg(source, in.errorString()));
        if (device->write(chunk) != chunk.size())
            throw Error(QStringLiteral("不能写入文件 %1：%2").arg(target, device->errorString()));
    }
    out.commit();
}

// A configuration file the restore replaces, with what it held, to put back on failure.
struct ConfigSwap {
    // live is the file to replace, bytes the backup's content, old the live content before the
    // restore, and pending the prepared copy.
    QString live;
    QByteArray bytes;
    QByteArray old;
    bool existed = false;
    std::unique_ptr<PendingFile> pending;
};

void putBack(const ConfigSwap& swap)
{
    // A file that did not exist before the restore is put back by removing it.
    if (!swap.existed) {
        QFile::remove(swap.live);
        return;
    }
    pendingCopy(swap.live, swap.old, FileAccess::sameAs(swap.live))->commit();
}

// Only the newest copy of a replaced database is kept.
void removeOlderKept(const QString& live, const QString& kept)
{
    const QFileInfo info(live);
    QDir dir(info.absolutePath());
    // For "SysDB.db" this matches "SysDB.db.before-restore-*"; every match except `kept` is
    // removed.
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".before-restore-*")}, QDir::Files))
        if (dir.filePath(name) != kept)
            dir.remove(name);
}

void step(const RestoreHook& hook, RestoreStep s)
{
    if (hook)
        hook(s);
}

// The restore of one set: everything checked before the first file changes; a failure
// after it puts the old files back. Returns the name of the kept old database.
QString restoreSet(const QString& backup, const QString& liveDatabase, std::vector<ConfigSwap>& configs,
                   const RestoreHook& hook)
{
    std::unique_ptr<LiveDatabase> live;
    SqliteHandle source;
    // An empty live path means a set without a database, where only configuration files change.
    if (!liveDatabase.isEmpty()) {
        if (!QFileInfo::exists(backup))
            throw Error(QStringLiteral("没有找到备份 %1").arg(backup));
        if (sameFile(backup, liveDatabase))
            throw Error(QStringLiteral("数据库不能由它自己恢复：%1").arg(liveDatabase));
        // The exclusive hold comes before the backup is opened, so a busy live file stops the
        // restore before anything is read or written.
        live = std::make_unique<LiveDatabase>(liveDatabase);
        step(hook, RestoreStep::Locked);
        openSqlite(source, backup, true);
        checkSystemDatabase(source.db, backup);
        step(hook, RestoreStep::Checked);
    }
    // Every old content is read and every new one written under a temporary name here. A failure
    // in this loop throws with no live file changed.
    for (ConfigSwap& c : configs) {
        c.existed = QFileInfo::exists(c.live);
        if (c.existed)
            c.old = readWhole(c.live);
        c.pending = pendingCopy(c.live, c.bytes, c.existed ? FileAccess::sameAs(c.live) : FileAccess{});
    }
    QString kept;
    if (live) {
        // The copy is taken before the pages are replaced, so it holds the pre-restore database
        // and serves as the rollback source below.
        kept = live->keep();
        step(hook, RestoreStep::OldKept);
        live->replaceWith(source.db, backup, hook);
    }
    std::size_t replaced = 0;
    // A failure in keep() or replaceWith() leaves the live database unchanged, because the copy is
    // a single transaction. Only later failures, including an Error thrown by the hook at Replaced
    // or ConfigReplaced, need undoing.
    try {
        if (live)
            step(hook, RestoreStep::Replaced);
        // `replaced` counts finished commits. With three files and the second failing, replaced is
        // 1, so only the first is put back.
        while (replaced < configs.size()) {
            configs[replaced].pending->commit();
            ++replaced;
            step(hook, RestoreStep::ConfigReplaced);
        }
    } catch (const Error& e) {
        QString undone;
        try {
            for (std::size_t i = 0; i < replaced; ++i)
                putBack(configs[i]);
            if (live) {
                SqliteHandle old;
                openSqlite(old, kept, true);
                live->replaceWith(old.db, kept);
            }
        } catch (const Error& again) {
            // The first failure's message is kept, and the rollback failure is appended with the
            // path where the old database still lies.
            undone = QStringLiteral("\n不能放回原来的文件：%1；原来的数据库在 %2").arg(again.message(), kept);
        }
        throw Error(e.message() + undone);
    }
    // On failure the LiveDatabase destructor releases the file instead; older kept copies are only
    // removed after success.
    if (live) {
        live->release();
        removeOlderKept(liveDatabase, kept);
    }
    return kept;
}

} // namespace

void copySqliteDatabase(const QString& source, const QString& target)
{
    if (!QFileInfo::exists(source))
        throw Error(QStringLiteral("没有找到数据库 %1").arg(source));
    if (sameFile(source, target))
        throw Error(QStringLiteral("数据库不能复制到它自己：%1").arg(target));
    // The temporary file is opened by SQLite itself and named only after the connections close.
    PendingFile out(target, PendingFile::Naming::Named, FileAccess::noWiderThan(source));
    {
        SqliteHandle from, to;
        openSqlite(from, source, true);
        openSqlite(to, out.tempPath(), false);
        // A throw-away file until it is named: no journal beside it.
        sqlite3_exec(to.db, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        copyPages(from.db, to.db, source);
        // The copy is a single file: its journal goes back to the rollback kind so nothing
        // stays in a WAL beside the temporary name.
        sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    out.commit();
}

QString restoreSqliteDatabase(const QString& backup, const QString& target, const RestoreHook& hook)
{
    // A restore of the database alone, with no configuration files.
    std::vector<ConfigSwap> none;
    return restoreSet(backup, target, none, hook);
}

void compactDatabase(Database& db)
{
    db.exec(QStringLiteral("VACUUM"));
}

QList<BackupItem> backupItems()
{
    const QString dataFolder = Folders::dataFolder();
    const QString dbName = ConnectionSettings::sqliteFileName();
    QList<BackupItem> items{{dbName, dataFolder + dbName, dbName, true},
                            {QLatin1String(Folders::IniName), Folders::programIniPath(),
                             QLatin1String(Folders::IniName), false}};
    // Absolute paths are compared: when the data folder's ini is the program folder's, it is saved
    // only once.
    if (QFileInfo(Folders::dataIniPath()).absoluteFilePath() != QFileInfo(Folders::programIniPath()).absoluteFilePath())
        items << BackupItem{QStringLiteral("data.sys.ini"), Folders::dataIniPath(), QStringLiteral("data.sys.ini"), false};
    return items;
}

QString defaultBackupFolder()
{
    return Folders::programFolder() + QStringLiteral("Backup");
}

void removeCrashLeftovers()
{
    removeLeftoverTemporaries(Folders::programFolder());
    removeLeftoverTemporaries(Folders::dataFolder());
    removeLeftoverTemporaries(defaultBackupFolder());
}

QString savedNameIn(const BackupItem& item, const QString& databaseName)
{
    if (databaseName.isEmpty())
        return item.savedName;
    if (item.database)
        return databaseName;
    // For "x.db", completeBaseName() gives "x", so "sys.ini" becomes "x.sys.ini".
    return QFileInfo(databaseName).completeBaseName() + QLatin1Char('.') + item.savedName;
}

QStringList backupTo(const QList<BackupItem>& items, const QString& folder, const QString& databaseName)
{
    QStringList failures;
    // Without the folder nothing is tried, and one message is returned.
    if (!QDir().mkpath(folder))
        return {QStringLiteral("不能创建文件夹 %1").arg(folder)};
    removeLeftoverTemporaries(folder);
    const QString dir = Folders::withSeparator(QFileInfo(folder).absoluteFilePath());
    for (const BackupItem& item : items) {
        const QString target = dir + savedNameIn(item, databaseName);
        try {
            // The target is checked against every live file, not only its own, so no item
            // overwrites another's live file.
            for (const BackupItem& other : items)
                if (sameFile(target, other.livePath))
                    throw Error(QStringLiteral("备份不能写在原文件上：%1").arg(target));
            if (!QFileInfo::exists(item.livePath))
                throw Error(QStringLiteral("没有找到文件 %1").arg(item.livePath));
            if (item.database)
                copySqliteDatabase(item.livePath, target);
            else
                copyFile(item.livePath, target);
        } catch (const Error& e) {
            // Each file fails alone, and the others are still saved, so a set can be partial.
            failures << e.message();
        }
    }
    return failures;
}

QStringList restoreFrom(const QList<BackupItem>& items, const QString& folder, const QString& databaseFile,
                        const RestoreHook& hook)
{
    QStringList failures;
    const QString dir = Folders::withSeparator(QFileInfo(folder).absoluteFilePath());
    const QString setName = databaseFile.isEmpty() ? QString() : QFileInfo(databaseFile).fileName();
    QString backup, liveDatabase;
    std::vector<ConfigSwap> configs;
    for (const BackupItem& item : items) {
        if (item.database) {
            backup = databaseFile.isEmpty() ? dir + item.savedName : QFileInfo(databaseFile).absoluteFilePath();
            liveDatabase = item.livePath;
            // A missing backup is recorded, but the loop goes on so every missing file is reported
            // at once.
            if (!QFileInfo::exists(backup))
                failures << QStringLiteral("没有找到文件 %1").arg(backup);
            continue;
        }
        // The set's own file, else the one of the older layout that named all sets alike.
        QString source = dir + savedNameIn(item, setName);
        // For set "x.db" this looks for "x.sys.ini" first, then "sys.ini".
        if (!QFileInfo::exists(source))
            source = dir + item.savedName;
        try {
            if (!QFileInfo::exists(source))
                throw Error(QStringLiteral("没有找到文件 %1").arg(source));
            // A source that is the live file itself needs no replacing and is left out.
            if (!sameFile(source, item.livePath))
                configs.push_back(ConfigSwap{item.livePath, readWhole(source), {}, false, nullptr});
        } catch (const Error& e) {
            failures << e.message();
        }
    }
    // Any missing or unreadable file ends the restore before anything changes.
    if (!failures.isEmpty())
        return failures;
    // Leftovers are cleared where the new pending files will be made: beside the live database and
    // in the program folder.
    if (!liveDatabase.isEmpty())
        removeLeftoverTemporaries(QFileInfo(liveDatabase).absolutePath());
    removeLeftoverTemporaries(Folders::programFolder());
    try {
        restoreSet(backup, liveDatabase, configs, hook);
    } catch (const Error& e) {
        failures << e.message();
    }
    return failures;
}

} // namespace kesto::exchange
