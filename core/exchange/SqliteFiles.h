#pragma once

#include <QString>
#include <functional>

struct sqlite3;

namespace kesto::exchange {

// The steps of putting a backup over the live system database, in order; a hook called
// at each lets a test stop the restore there as a crash would.
enum class RestoreStep {
    Locked,          // the live database is held exclusively, its journals merged and gone
    Checked,         // the backup is a sound database of this system
    OldKept,         // the live database is copied beside it
    Copying,         // between two parts of the copy into the live file (not yet committed)
    Replaced,        // the live database holds the backup's rows
    ConfigReplaced,  // one configuration file is replaced (once per file)
};
using RestoreHook = std::function<void(RestoreStep)>;

// How long a copy or a restore waits for another program's lock: the busy timeout the
// system's own connections use.
constexpr int SqliteBusyMs = 5000;

// One SQLite connection, closed on every path.
struct SqliteHandle {
    sqlite3* db = nullptr;
    SqliteHandle() = default;
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;
    ~SqliteHandle();
    void close();
};

// Opens `path` (which must exist) with the usual busy timeout; raises kesto::Error.
void openSqlite(SqliteHandle& handle, const QString& path, bool readOnly);

// Copies every page of `from` into `to` as one transaction of `to`, waiting the busy
// timeout for another program's lock; `hook` runs between parts. Raises kesto::Error
// naming `what` (and who holds the lock, when that stopped it).
void copyPages(sqlite3* from, sqlite3* to, const QString& what, const RestoreHook& hook = {});

// Raises kesto::Error unless the open database holds this system's user and system
// tables and passes SQLite's integrity check.
void checkSystemDatabase(sqlite3* db, const QString& path);

// "程序 kesto（进程 123）": the local programs holding a lock on the file, for messages;
// empty when none is known (another machine's program on a shared folder).
QString lockHolders(const QString& path);

// Whether two names reach one file (a link, a bind mount): by device and inode; names of
// files that do not exist are compared as absolute paths.
bool sameFile(const QString& a, const QString& b);

// The live system database while a backup replaces it: held exclusively from the start,
// so no other program reads or writes during the restore.
class LiveDatabase {
public:
    // Raises kesto::Error with a clear message when another program uses the file.
    explicit LiveDatabase(const QString& path);
    ~LiveDatabase();
    LiveDatabase(const LiveDatabase&) = delete;
    LiveDatabase& operator=(const LiveDatabase&) = delete;

    sqlite3* handle() const { return handle_.db; }
    // Copies the database as it is into "<file>.before-restore-<time>" and returns that name.
    QString keep();
    // Replaces every page by those of `source`, in one transaction of the live file.
    void replaceWith(sqlite3* source, const QString& what, const RestoreHook& hook = {});
    // Back to the journal kind it had, and closed.
    void release();

private:
    QString path_;
    SqliteHandle handle_;
    bool wal_ = false;
};

} // namespace kesto::exchange
