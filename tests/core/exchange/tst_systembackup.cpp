#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/exchange/SystemBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kesto;
using namespace kesto::exchange;

namespace {

class SystemBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folders::setProgramFolder(dir_.path());
        ConfigFile(Folders::programIniPath()).writeString(QStringLiteral("Form"), QStringLiteral("Caption"), QStringLiteral("原来"));
        ConnectionSettings s;
        s.sqliteFile = live();
        s.createIfMissing = true;
        db_ = Database::open(s);
        db_->exec(QStringLiteral("CREATE TABLE t(v TEXT)"));
        db_->exec(QStringLiteral("INSERT INTO t VALUES('一')"));
    }
    QString live() const { return dir_.filePath(QStringLiteral("SysDB.db")); }
    int rows(const QString& path)
    {
        ConnectionSettings s;
        s.sqliteFile = path;
        return Database::open(s)->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt();
    }

    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
};

TEST_F(SystemBackup, RoundTripOfALiveWalDatabaseAndTheIni)
{
    EXPECT_EQ(db_->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    const QStringList failed = backupTo(backupItems(), defaultBackupFolder());
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(defaultBackupFolder() + QStringLiteral("/SysDB.db")), 1) << "the WAL's row is in the copy";

    // Changes after the backup, with the WAL still open on the live file.
    db_->exec(QStringLiteral("INSERT INTO t VALUES('二')"));
    ConfigFile(Folders::programIniPath()).writeString(QStringLiteral("Form"), QStringLiteral("Caption"), QStringLiteral("改了"));
    db_->close();
    EXPECT_TRUE(restoreFrom(backupItems(), defaultBackupFolder()).isEmpty());
    EXPECT_FALSE(QFile::exists(live() + QStringLiteral("-wal")));
    EXPECT_EQ(rows(live()), 1);
    EXPECT_EQ(Folders::programIni().readString(QStringLiteral("Form"), QStringLiteral("Caption")), QStringLiteral("原来"));
}

TEST_F(SystemBackup, MissingFilesAreReportedNotPassedOver)
{
    QList<BackupItem> items = backupItems();
    items << BackupItem{QStringLiteral("x.ini"), dir_.filePath(QStringLiteral("x.ini")), QStringLiteral("x.ini"), false};
    const QStringList failed = backupTo(items, defaultBackupFolder());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].contains(QStringLiteral("x.ini")));
    EXPECT_EQ(restoreFrom(backupItems(), dir_.filePath(QStringLiteral("nowhere"))).size(), 2);
    EXPECT_EQ(rows(live()), 1);
}

TEST_F(SystemBackup, FailedRestoreKeepsTheOldDatabase)
{
    const QString junk = dir_.filePath(QStringLiteral("junk.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    db_->close();
    EXPECT_THROW(restoreSqliteDatabase(junk, live()), Error);
    EXPECT_THROW(restoreSqliteDatabase(dir_.filePath(QStringLiteral("none.db")), live()), Error);
    EXPECT_THROW(restoreSqliteDatabase(live(), live()), Error);
    EXPECT_EQ(rows(live()), 1);
    EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral(".SysDB*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SystemBackup, CompactionShrinksTheFile)
{
    db_->exec(QStringLiteral("INSERT INTO t SELECT hex(randomblob(2000)) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 2000) SELECT i FROM n)"));
    db_->exec(QStringLiteral("DELETE FROM t WHERE rowid > 1"));
    db_->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 before = QFileInfo(live()).size();
    compactDatabase(*db_);
    db_->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    EXPECT_LT(QFileInfo(live()).size(), before / 4);
    EXPECT_EQ(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
}

} // namespace
