#include "core/Error.h"
#include "core/config/Folders.h"
#include "core/db/Database.h"
#include "core/exchange/PendingFile.h"
#include "core/exchange/SystemBackup.h"
#include "core/setup/SystemSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

using namespace kesto;
using namespace kesto::exchange;

namespace {

QString caption(const QString& ini)
{
    return ConfigFile(ini).readString(QStringLiteral("Form"), QStringLiteral("Caption"));
}

void setCaption(const QString& ini, const QString& value)
{
    ConfigFile(ini).writeString(QStringLiteral("Form"), QStringLiteral("Caption"), value);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// A system with one row in t and the caption "原来"; the backup set in Backup holds that
// state, the live system then gets a second row and the caption "改了".
class SystemBackup : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folders::setProgramFolder(dir_.path());
        setCaption(Folders::programIniPath(), QStringLiteral("原来"));
        db_ = open(live(), true);
        createSystemTables(*db_);
        db_->exec(QStringLiteral("CREATE TABLE t(v TEXT)"));
        db_->exec(QStringLiteral("INSERT INTO t VALUES('一')"));
    }
    static std::unique_ptr<Database> open(const QString& path, bool create = false)
    {
        ConnectionSettings s;
        s.sqliteFile = path;
        s.createIfMissing = create;
        return Database::open(s);
    }
    QString live() const { return dir_.filePath(QStringLiteral("SysDB.db")); }
    QString saved() const { return defaultBackupFolder() + QStringLiteral("/SysDB.db"); }
    static int rows(const QString& path) { return open(path)->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(); }
    QStringList kept() const
    {
        return QDir(dir_.path()).entryList({QStringLiteral("SysDB.db.before-restore-*")}, QDir::Files);
    }
    // Hidden temporaries and journals left in the system's folder.
    QStringList leftovers() const
    {
        QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeIf([](const QString& n) { return !n.startsWith(QLatin1Char('.')) && !n.endsWith(QLatin1String("-journal")); });
        return names;
    }
    // Backs up, then changes the live system; the connection is closed afterwards.
    void backupThenChange()
    {
        const QStringList failed = backupTo(backupItems(), defaultBackupFolder());
        ASSERT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
        db_->exec(QStringLiteral("INSERT INTO t VALUES('二')"));
        setCaption(Folders::programIniPath(), QStringLiteral("改了"));
        db_.reset();
    }
    // More pages than one part of a copy, so that a restore copies in several parts.
    void growBeyondOneCopyStep()
    {
        db_->exec(QStringLiteral("CREATE TABLE big(b BLOB)"));
        db_->exec(QStringLiteral("INSERT INTO big SELECT randomblob(4000) FROM (WITH RECURSIVE n(i) AS "
                                 "(SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 6000) SELECT i FROM n)"));
    }
    void expectUnchanged()
    {
        EXPECT_EQ(rows(live()), 2);
        EXPECT_EQ(caption(Folders::programIniPath()), QStringLiteral("改了"));
        EXPECT_EQ(open(live())->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
};

TEST_F(SystemBackup, RoundTripOfALiveWalDatabaseAndTheIni)
{
    EXPECT_EQ(db_->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    backupThenChange();
    EXPECT_EQ(rows(saved()), 1) << "the WAL's row is in the copy";
    EXPECT_TRUE(restoreFrom(backupItems(), defaultBackupFolder()).isEmpty());
    EXPECT_FALSE(QFile::exists(live() + QStringLiteral("-wal")));
    EXPECT_EQ(rows(live()), 1);
    EXPECT_EQ(open(live())->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(caption(Folders::programIniPath()), QStringLiteral("原来"));
    // The replaced database stays beside the live one, until the next restore.
    ASSERT_EQ(kept().size(), 1);
    EXPECT_EQ(rows(dir_.filePath(kept().first())), 2);
    QFile::rename(dir_.filePath(kept().first()), live() + QStringLiteral(".before-restore-20000101-000000"));
    EXPECT_TRUE(restoreFrom(backupItems(), defaultBackupFolder()).isEmpty());
    EXPECT_EQ(kept().size(), 1);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(SystemBackup, MissingFilesAreReportedNotPassedOver)
{
    QList<BackupItem> items = backupItems();
    items << BackupItem{QStringLiteral("x.ini"), dir_.filePath(QStringLiteral("x.ini")), QStringLiteral("x.ini"), false};
    const QStringList failed = backupTo(items, defaultBackupFolder());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].contains(QStringLiteral("x.ini")));
    db_.reset();
    EXPECT_EQ(restoreFrom(backupItems(), dir_.filePath(QStringLiteral("nowhere"))).size(), 2);
    EXPECT_EQ(rows(live()), 1);
}

// Only a sound database of this system replaces the live one; a refused backup changes
// no file at all, its sys.ini included.
TEST_F(SystemBackup, RestoreTakesOnlyASoundDatabaseOfThisSystem)
{
    backupThenChange();
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // Candidates in a folder of their own, beside the backup's sys.ini.
    QDir folder(dir_.filePath(QStringLiteral("candidates")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(QFile::copy(defaultBackupFolder() + QStringLiteral("/sys.ini"), folder.filePath(QStringLiteral("sys.ini"))));
    const QString other = folder.filePath(QStringLiteral("other.db"));
    open(other, true)->exec(QStringLiteral("CREATE TABLE songs(title TEXT)"));
    // The saved database with a page of its tables overwritten.
    const QString damaged = folder.filePath(QStringLiteral("damaged.db"));
    QFile::copy(saved(), damaged);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 8192);
        f.seek(f.size() - 4096);
        f.write(QByteArray(4096, '\x7f'));
    }
    const struct {
        const char* name;
        QString file;
        const char* message;
    } cases[] = {
        {"empty file", folder.filePath(QStringLiteral("empty.db")), "不是本系统的数据库"},
        {"no database", folder.filePath(QStringLiteral("junk.db")), "junk.db"},
        {"another program's", other, "不是本系统的数据库"},
        {"damaged", damaged, "damaged.db"},
        {"missing", folder.filePath(QStringLiteral("none.db")), "none.db"},
        {"the live file itself", live(), "它自己"},
    };
    write(cases[0].file, {});
    write(cases[1].file, QByteArray(4096, 'x'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList failed = restoreFrom(backupItems(), folder.path(), c.file);
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(failed.first().contains(QString::fromUtf8(c.message))) << failed.first().toStdString();
        expectUnchanged();
        EXPECT_EQ(kept(), QStringList());
    }
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(SystemBackup, AMissingConfigurationStopsTheRestoreBeforeTheDatabaseChanges)
{
    backupThenChange();
    QFile::remove(defaultBackupFolder() + QStringLiteral("/sys.ini"));
    const QStringList failed = restoreFrom(backupItems(), defaultBackupFolder());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().contains(QStringLiteral("sys.ini")));
    expectUnchanged();
}

// A failure at any step, the replacing of the configuration included, leaves every live
// file as it was.
TEST_F(SystemBackup, AFailureAtAnyStepPutsEverythingBack)
{
    growBeyondOneCopyStep();
    backupThenChange();
    for (const RestoreStep failAt : {RestoreStep::Locked, RestoreStep::Checked, RestoreStep::OldKept,
                                     RestoreStep::Copying, RestoreStep::Replaced, RestoreStep::ConfigReplaced}) {
        SCOPED_TRACE(int(failAt));
        const QStringList failed = restoreFrom(backupItems(), defaultBackupFolder(), {}, [failAt](RestoreStep s) {
            if (s == failAt)
                throw Error(QStringLiteral("中断"));
        });
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(failed.first().startsWith(QStringLiteral("中断"))) << failed.first().toStdString();
        expectUnchanged();
        EXPECT_EQ(leftovers(), QStringList());
    }
}

// The process killed at each step of a restore: the database is then exactly the old one
// or exactly the new one (never old rows from a journal over new pages), and the next
// restore runs.
TEST_F(SystemBackup, AKillAtAnyStepLeavesTheOldDatabaseOrTheNew)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child goes on from this state
    growBeyondOneCopyStep();
    backupThenChange();
    // A crashed writer leaves committed rows in the live WAL.
    EXPECT_EXIT(
        {
            auto db = open(live());
            db->exec(QStringLiteral("INSERT INTO t VALUES('三')"));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ASSERT_TRUE(QFile::exists(live() + QStringLiteral("-wal")));
    const struct {
        RestoreStep step;
        int rows; // 3: the old database, 1: the backup's
    } cases[] = {{RestoreStep::Locked, 3},   {RestoreStep::Checked, 3},  {RestoreStep::OldKept, 3},
                 {RestoreStep::Copying, 3},  {RestoreStep::Replaced, 1}, {RestoreStep::ConfigReplaced, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        EXPECT_EXIT(
            {
                restoreFrom(backupItems(), defaultBackupFolder(), {}, [&c](RestoreStep s) {
                    if (s == c.step)
                        std::_Exit(9);
                });
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(9), "");
        {
            auto db = open(live());
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), c.rows);
            EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        if (c.rows == 1) {
            // Back to the old state for the next case.
            ASSERT_FALSE(kept().isEmpty());
            const QString old = dir_.filePath(kept().first());
            ASSERT_TRUE(restoreFrom({backupItems().first()}, dir_.path(), old).isEmpty());
        }
    }
    const QStringList failed = restoreFrom(backupItems(), defaultBackupFolder());
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(live()), 1);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(SystemBackup, RestoreRefusesWhileAnotherConnectionUsesTheDatabase)
{
    backupTo(backupItems(), defaultBackupFolder());
    db_->exec(QStringLiteral("INSERT INTO t VALUES('二')"));
    const QStringList failed = restoreFrom(backupItems(), defaultBackupFolder());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().contains(QStringLiteral("其他程序正在使用系统数据库"))) << failed.first().toStdString();
    EXPECT_EQ(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
    EXPECT_EQ(caption(Folders::programIniPath()), QStringLiteral("原来"));
}

// Another program holding the write lock of a rollback-journal database (a shared folder):
// the backup waits the busy timeout, then names that program.
TEST_F(SystemBackup, BackupGivesUpAfterTheBusyTimeoutNamingTheHolder)
{
    db_->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db_.reset();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ConnectionSettings s;
        s.sqliteFile = live();
        s.sharedFolder = true; // keeps the rollback journal
        auto db = Database::open(s);
        db->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        db->exec(QStringLiteral("INSERT INTO t VALUES('x')"));
        ::write(ready[1], "1", 1);
        ::pause();
        std::_Exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const QStringList failed = backupTo(backupItems(), defaultBackupFolder());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().contains(QStringLiteral("进程 %1").arg(child))) << failed.first().toStdString();
    EXPECT_FALSE(QFile::exists(saved()));
}

// Each set named after its database keeps its own configuration; a folder of the older
// layout (one sys.ini for all) is still read.
TEST_F(SystemBackup, SetsNamedAfterTheirDatabaseKeepTheirOwnConfiguration)
{
    const QString folder = dir_.filePath(QStringLiteral("sets"));
    ASSERT_TRUE(backupTo(backupItems(), folder, QStringLiteral("a.db")).isEmpty());
    setCaption(Folders::programIniPath(), QStringLiteral("改了"));
    db_->exec(QStringLiteral("INSERT INTO t VALUES('二')"));
    ASSERT_TRUE(backupTo(backupItems(), folder, QStringLiteral("b.db")).isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              (QStringList{"a.db", "a.sys.ini", "b.db", "b.sys.ini"}));
    db_.reset();
    ASSERT_TRUE(restoreFrom(backupItems(), folder, folder + QStringLiteral("/a.db")).isEmpty());
    EXPECT_EQ(caption(Folders::programIniPath()), QStringLiteral("原来"));
    EXPECT_EQ(rows(live()), 1);

    QFile::rename(folder + QStringLiteral("/b.sys.ini"), folder + QStringLiteral("/sys.ini"));
    ASSERT_TRUE(restoreFrom(backupItems(), folder, folder + QStringLiteral("/b.db")).isEmpty());
    EXPECT_EQ(caption(Folders::programIniPath()), QStringLiteral("改了"));
    EXPECT_EQ(rows(live()), 2);
}

// A name that reaches the live file another way (a link, as a bind mount does) is the
// live file: neither a backup target nor a backup to restore.
TEST_F(SystemBackup, ANameReachingTheLiveFileAnotherWayIsRefused)
{
    const QString folder = dir_.filePath(QStringLiteral("links"));
    QDir().mkpath(folder);
    ASSERT_EQ(::symlink(QFile::encodeName(live()).constData(), QFile::encodeName(folder + "/sym.db").constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(live()).constData(), QFile::encodeName(folder + "/hard.db").constData()), 0);
    for (const char* name : {"sym.db", "hard.db"}) {
        SCOPED_TRACE(name);
        const QStringList failed = backupTo({backupItems().first()}, folder, QLatin1String(name));
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(failed.first().contains(QStringLiteral("原文件"))) << failed.first().toStdString();
        EXPECT_TRUE(sameFile(folder + QLatin1Char('/') + QLatin1String(name), live()));
    }
    db_.reset();
    const QStringList failed = restoreFrom({backupItems().first()}, folder, folder + QStringLiteral("/hard.db"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().contains(QStringLiteral("它自己")));
    EXPECT_EQ(rows(live()), 1);
}

// Copies are never more readable than their source and follow the umask; a restore
// keeps the live files' own modes.
TEST_F(SystemBackup, FileModesFollowTheUmaskTheSourceAndTheLiveFiles)
{
    db_.reset();
    ASSERT_EQ(::chmod(QFile::encodeName(live()).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Folders::programIniPath()).constData(), 0664), 0);
    const mode_t before = ::umask(027);
    const QStringList failed = backupTo(backupItems(), defaultBackupFolder());
    ::umask(before);
    ASSERT_TRUE(failed.isEmpty());
    EXPECT_EQ(modeOf(saved()), 0600u);
    EXPECT_EQ(modeOf(defaultBackupFolder() + QStringLiteral("/sys.ini")), 0640u);

    ASSERT_EQ(::chmod(QFile::encodeName(saved()).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(live()).constData(), 0660), 0);
    ASSERT_TRUE(restoreFrom(backupItems(), defaultBackupFolder()).isEmpty());
    EXPECT_EQ(modeOf(live()), 0660u);
    EXPECT_EQ(modeOf(Folders::programIniPath()), 0664u);
    EXPECT_EQ(modeOf(dir_.filePath(kept().value(0))), 0660u);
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
