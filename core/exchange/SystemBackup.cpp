#include "core/exchange/SystemBackup.h"

#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/exchange/PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace kesto::exchange {

namespace {

QString sqliteMessage(sqlite3* db, int rc)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// Both handles closed on every path.
struct SqliteHandle {
    sqlite3* db = nullptr;
    ~SqliteHandle() { sqlite3_close_v2(db); }
};

void onlineCopy(const QString& source, const QString& target, bool checkSource)
{
    SqliteHandle from, to;
    int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK && checkSource) {
        // A file that is not a database fails here, before anything is replaced.
        rc = sqlite3_exec(from.db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("不能读取数据库 %1：%2").arg(source, sqliteMessage(from.db, rc)));
    rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(target, sqliteMessage(to.db, rc)));
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(target, sqliteMessage(to.db, SQLITE_ERROR)));
    // All pages in one step: the copy is one read transaction, hence one snapshot.
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        throw Error(QStringLiteral("不能复制数据库 %1：%2").arg(source, sqliteMessage(to.db, rc)));
    // The copy is a single file: its journal goes back to the rollback kind so nothing
    // stays in a WAL beside the temporary name.
    sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

void copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件 %1：%2").arg(source, in.errorString()));
    PendingFile out(target);
    QFile temp(out.tempPath());
    if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("不能写入文件 %1：%2").arg(target, temp.errorString()));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw Error(QStringLiteral("不能读取文件 %1：%2").arg(source, in.errorString()));
        if (temp.write(chunk) != chunk.size())
            throw Error(QStringLiteral("不能写入文件 %1：%2").arg(target, temp.errorString()));
    }
    temp.close();
    out.commit();
}

bool samePath(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void copySqliteDatabase(const QString& source, const QString& target)
{
    if (!QFileInfo::exists(source))
        throw Error(QStringLiteral("没有找到数据库 %1").arg(source));
    if (samePath(source, target))
        throw Error(QStringLiteral("数据库不能复制到它自己：%1").arg(target));
    PendingFile out(target);
    onlineCopy(source, out.tempPath(), false);
    out.commit();
}

void restoreSqliteDatabase(const QString& backup, const QString& target)
{
    if (!QFileInfo::exists(backup))
        throw Error(QStringLiteral("没有找到备份 %1").arg(backup));
    if (samePath(backup, target))
        throw Error(QStringLiteral("数据库不能由它自己恢复：%1").arg(target));
    PendingFile out(target);
    onlineCopy(backup, out.tempPath(), true);
    out.commit();
    // The old database's WAL and index would be read as part of the new file.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(target + QLatin1String(suffix));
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
    if (!samePath(Folders::dataIniPath(), Folders::programIniPath()))
        items << BackupItem{QStringLiteral("data.sys.ini"), Folders::dataIniPath(), QStringLiteral("data.sys.ini"), false};
    return items;
}

QString defaultBackupFolder()
{
    return Folders::programFolder() + QStringLiteral("Backup");
}

QStringList backupTo(const QList<BackupItem>& items, const QString& folder, const QString& databaseName)
{
    QStringList failures;
    if (!QDir().mkpath(folder))
        return {QStringLiteral("不能创建文件夹 %1").arg(folder)};
    const QString dir = Folders::withSeparator(QFileInfo(folder).absoluteFilePath());
    for (const BackupItem& item : items) {
        const QString target = dir + (item.database && !databaseName.isEmpty() ? databaseName : item.savedName);
        try {
            if (samePath(target, item.livePath))
                throw Error(QStringLiteral("备份不能写在原文件上：%1").arg(target));
            if (!QFileInfo::exists(item.livePath))
                throw Error(QStringLiteral("没有找到文件 %1").arg(item.livePath));
            if (item.database)
                copySqliteDatabase(item.livePath, target);
            else
                copyFile(item.livePath, target);
        } catch (const Error& e) {
            failures << e.message();
        }
    }
    return failures;
}

QStringList restoreFrom(const QList<BackupItem>& items, const QString& folder, const QString& databaseFile)
{
    QStringList failures;
    const QString dir = Folders::withSeparator(QFileInfo(folder).absoluteFilePath());
    for (const BackupItem& item : items) {
        const QString source = item.database && !databaseFile.isEmpty() ? databaseFile : dir + item.savedName;
        try {
            if (!QFileInfo::exists(source))
                throw Error(QStringLiteral("没有找到文件 %1").arg(source));
            if (item.database)
                restoreSqliteDatabase(source, item.livePath);
            else if (!samePath(source, item.livePath))
                copyFile(source, item.livePath);
        } catch (const Error& e) {
            failures << e.message();
        }
    }
    return failures;
}

} // namespace kesto::exchange
