#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kesto {
class Database;
}

namespace kesto::exchange {

// Copies the SQLite database `source` into `target` through SQLite's online backup: a
// consistent copy even while the database is open and written, its WAL included. The
// target is replaced only when the copy is complete. Raises kesto::Error.
void copySqliteDatabase(const QString& source, const QString& target);

// Replaces the database file `target` by `backup`, which must be a readable SQLite
// database: the copy is made beside the target and renamed over it, then the old
// database's journal files are removed. Every connection to `target` is closed first by
// the caller. A failure leaves the old database. Raises kesto::Error.
void restoreSqliteDatabase(const QString& backup, const QString& target);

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

// Copies the items into `folder` (made when missing) and returns one message per file
// that could not be saved; empty when all were. `databaseName` overrides the saved
// name of the database.
QStringList backupTo(const QList<BackupItem>& items, const QString& folder, const QString& databaseName = {});
// The reverse: each item from `folder` over its live file. A file missing from the
// folder is reported; `databaseFile` overrides where the database is read from.
QStringList restoreFrom(const QList<BackupItem>& items, const QString& folder, const QString& databaseFile = {});

} // namespace kesto::exchange
