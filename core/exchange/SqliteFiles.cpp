#include "core/exchange/SqliteFiles.h"

#include "core/Error.h"
#include "core/exchange/PendingFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesto::exchange {

namespace {

QString sqliteMessage(sqlite3* db, int rc)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

bool execOk(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString firstText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return text;
}

QString busyMessage(const QString& path)
{
    const QString holders = lockHolders(path);
    return QStringLiteral("其他程序正在使用系统数据库 %1%2，请关闭后再试")
        .arg(path, holders.isEmpty() ? QString() : QStringLiteral("（%1）").arg(holders));
}

// Pages per step of a copy: small enough for the hook to fall between steps, large
// enough that the steps cost nothing.
constexpr int PagesPerStep = 4096;

} // namespace

SqliteHandle::~SqliteHandle()
{
    close();
}

void SqliteHandle::close()
{
    sqlite3_close_v2(db);
    db = nullptr;
}

void openSqlite(SqliteHandle& handle, const QString& path, bool readOnly)
{
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db, flags, nullptr);
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("不能打开数据库 %1：%2").arg(path, sqliteMessage(handle.db, rc)));
    sqlite3_busy_timeout(handle.db, SqliteBusyMs);
}

void copyPages(sqlite3* from, sqlite3* to, const QString& what, const RestoreHook& hook)
{
    // Finished on every path: an unfinished copy rolls the target's transaction back.
    struct Backup {
        sqlite3_backup* p;
        ~Backup() { sqlite3_backup_finish(p); }
    } backup{sqlite3_backup_init(to, "main", from, "main")};
    if (!backup.p)
        throw Error(QStringLiteral("不能复制数据库 %1：%2").arg(what, sqliteMessage(to, SQLITE_ERROR)));
    // One wait for another program's lock, here: the connections' own busy handlers are
    // off meanwhile, else each would wait as long again.
    sqlite3_busy_timeout(from, 0);
    sqlite3_busy_timeout(to, 0);
    struct BusyAgain {
        sqlite3* a;
        sqlite3* b;
        ~BusyAgain()
        {
            sqlite3_busy_timeout(a, SqliteBusyMs);
            sqlite3_busy_timeout(b, SqliteBusyMs);
        }
    } busyAgain{from, to};
    QElapsedTimer waited;
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup.p, PagesPerStep);
        if (rc == SQLITE_OK) {
            waited.invalidate();
            if (hook)
                hook(RestoreStep::Copying);
            continue;
        }
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        if (!waited.isValid())
            waited.start();
        if (waited.elapsed() >= SqliteBusyMs)
            break;
        sqlite3_sleep(50);
    }
    const int finished = sqlite3_backup_finish(backup.p);
    backup.p = nullptr;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        const char* file = sqlite3_db_filename(from, "main");
        throw Error(busyMessage(file && *file ? QString::fromUtf8(file) : what));
    }
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        throw Error(QStringLiteral("不能复制数据库 %1：%2").arg(what, sqliteMessage(to, rc != SQLITE_DONE ? rc : finished)));
}

void checkSystemDatabase(sqlite3* db, const QString& path)
{
    const char* tables = "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name IN ('UserPopedom','SysQx')";
    const QString found = firstText(db, tables);
    if (found.isEmpty())
        throw Error(QStringLiteral("不能读取数据库 %1：%2").arg(path, sqliteMessage(db, SQLITE_ERROR)));
    if (found != QLatin1String("2"))
        throw Error(QStringLiteral("%1 不是本系统的数据库（没有用户表和系统表），没有恢复").arg(path));
    const QString check = firstText(db, "PRAGMA integrity_check(1)");
    if (check != QLatin1String("ok"))
        throw Error(QStringLiteral("数据库 %1 已经损坏，没有恢复：%2").arg(path, check.isEmpty() ? sqliteMessage(db, SQLITE_ERROR) : check));
}

QString lockHolders(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    // "1: POSIX  ADVISORY  READ 1234 08:01:5678 0 EOF": the process and the file's inode.
    QStringList holders;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        qsizetype at = parts.indexOf("->") >= 0 ? -1 : 4; // a waiting request is no holder
        if (at < 0 || parts.size() < 6 || !parts.at(at + 1).endsWith(inode))
            continue;
        const QByteArray pid = parts.at(at);
        if (pid.toLongLong() == ::getpid())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : QString();
        const QString holder = QStringLiteral("程序 %1（进程 %2）").arg(name, QString::fromLatin1(pid));
        if (!holders.contains(holder))
            holders << holder;
    }
    return holders.join(QStringLiteral("、"));
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

LiveDatabase::LiveDatabase(const QString& path) : path_(path)
{
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("没有找到数据库 %1").arg(path));
    openSqlite(handle_, path, false);
    wal_ = firstText(handle_.db, "PRAGMA journal_mode").compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    // Exclusive locking keeps the lock after the first transaction until the file is
    // closed. It cannot be had while any other connection is open (a WAL reader holds a
    // shared lock the whole time).
    if (!execOk(handle_.db, "PRAGMA locking_mode=EXCLUSIVE") || !execOk(handle_.db, "BEGIN EXCLUSIVE")
        || !execOk(handle_.db, "COMMIT")) {
        const int rc = sqlite3_errcode(handle_.db);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            throw Error(busyMessage(path));
        throw Error(QStringLiteral("不能打开数据库 %1：%2").arg(path, sqliteMessage(handle_.db, rc)));
    }
    // The WAL goes into the file and is removed, so no old journal can ever be read over
    // the pages the restore writes; the copy then runs under a rollback journal, which a
    // crash leaves to be rolled back at the next opening.
    if (firstText(handle_.db, "PRAGMA journal_mode=DELETE").compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("不能打开数据库 %1：%2").arg(path, sqliteMessage(handle_.db, SQLITE_ERROR)));
    QFile::remove(path + QStringLiteral("-shm"));
}

LiveDatabase::~LiveDatabase()
{
    if (handle_.db)
        release();
}

QString LiveDatabase::keep()
{
    const QString kept =
        path_ + QStringLiteral(".before-restore-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    PendingFile out(kept, PendingFile::Naming::Named, FileAccess::sameAs(path_));
    {
        SqliteHandle copy;
        openSqlite(copy, out.tempPath(), false);
        execOk(copy.db, "PRAGMA journal_mode=OFF"); // a throw-away file until it is named
        copyPages(handle_.db, copy.db, path_);
        execOk(copy.db, "PRAGMA journal_mode=DELETE");
    }
    out.commit();
    return kept;
}

void LiveDatabase::replaceWith(sqlite3* source, const QString& what, const RestoreHook& hook)
{
    copyPages(source, handle_.db, what, hook);
}

void LiveDatabase::release()
{
    // Exclusive locking keeps an emptied rollback journal beside the file. Declared
    // persistent, it is removed (under the writer's lock) when the mode goes back to
    // DELETE once the exclusive lock is let go.
    firstText(handle_.db, "PRAGMA journal_mode=PERSIST");
    execOk(handle_.db, "PRAGMA locking_mode=NORMAL");
    firstText(handle_.db, "SELECT count(*) FROM sqlite_schema");
    firstText(handle_.db, "PRAGMA journal_mode=DELETE");
    if (wal_)
        execOk(handle_.db, "PRAGMA journal_mode=WAL");
    handle_.close();
}

} // namespace kesto::exchange
