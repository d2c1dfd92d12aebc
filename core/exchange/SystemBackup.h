#pragma once

#include "core/exchange/SqliteFiles.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {
class Database;
}

namespace kesto::exchange {

// Copies the SQLite database `source` into `target` through SQLite's online backup: a
// consistent copy even while the database is open and written, its WAL included. The
// target is replaced only when the copy is complete and is no more readable than the
// source. Waits the busy timeout for another program's lock, then gives up naming it.
// Raises kesto::Error.
void copySqliteDatabase(const QString& source, const QString& target);

// Puts the database `backup` into the live database `target`: only a sound database of
// this system is taken, and only while no other program uses `target`. The pages are
// copied into the live file in one transaction, so a crash at any point leaves the old
// database or the new, never a mix, and the file keeps its mode and owner. The replaced
// database stays beside it ("<target>.before-restore-<time>") until the next restore;
// its name is returned. Raises kesto::Error, leaving the old database.
QString restoreSqliteDatabase(const QString& backup, const QString& target, const RestoreHook& hook = {});

// "压缩数据库": rebuilds the database in place (VACUUM), which is atomic. Raises DbError.
void compactDatabase(Database& db);

// One file of a backup set: where it lives and its name in the backup folder.
struct BackupItem {
    QString title;     // what the list shows: "SysDB.db", "sys.ini"
    QString livePath;
    QString savedName;
    bool database = false;
};

// The files of the running system: the database of the data folder, the program
// folder's sys.ini and, when the data folder is another folder, its sys.ini (saved as
// "data.sys.ini" so the two do not meet).
QList<BackupItem> backupItems();
// "Backup" in the program folder.
QString defaultBackupFolder();
// Removes what killed backups, restores and exports left in the system's folders; run
// at each start.
void removeCrashLeftovers();

// The name `item` takes in a backup set. The default set uses the saved names; a set
// named after its database file "x.db" holds "x.db", "x.sys.ini" and "x.data.sys.ini",
// so several sets share a folder.
QString savedNameIn(const BackupItem& item, const QString& databaseName);

// Copies the items into `folder` (made when missing) and returns one message per file
// that could not be saved; empty when all were. `databaseName` names the set (see
// savedNameIn()).
QStringList backupTo(const QList<BackupItem>& items, const QString& folder, const QString& databaseName = {});
// The reverse: the items from `folder` over their live files, `databaseFile` naming the
// set (its database, read from there; the configuration files named after it, else by
// the default names). Everything is checked first (files present and readable, the
// database sound, the live database free) and then all are replaced or none: a failure
// while replacing puts back what was already replaced. Returns the messages; empty on
// success.
QStringList restoreFrom(const QList<BackupItem>& items, const QString& folder, const QString& databaseFile = {},
                        const RestoreHook& hook = {});

} // namespace kesto::exchange
