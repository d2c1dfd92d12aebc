/*
 * Checks how a new system folder is set up. initSystem writes sys.ini and creates SysDB.db with
 * the system tables and one hashed administrator. It refuses a second run on the same folder and
 * refuses empty credentials. prepareSystem makes the same tables with no users, so a later
 * initSystem can add the administrator to them. SysIniCases runs on each backend and checks that
 * SysIniStore::save keeps the ini file's exact bytes in one SysIni row and that restore writes
 * them back. Each folder test works in its own QTemporaryDir, so it starts empty.
 */
#include "core/Error.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/UserStore.h"
#include "core/config/Folders.h"
#include "core/config/FormSettings.h"
#include "core/config/SysIniStore.h"
#include "core/db/Database.h"
#include "core/setup/SystemSchema.h"
#include "core/setup/SystemSetup.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kesto;

TEST(SystemSetup, InitMakesIniDatabaseSystemTablesAndAHashedAdministrator)
{
    QTemporaryDir dir;
    // The subfolder does not exist before the call and has non-ASCII characters in its name, so
    // the checks below show that initSystem creates it and handles such a path.
    const QString folder = dir.path() + QStringLiteral("/新系统");
    auto db = initSystem(folder, QStringLiteral("admin"), QStringLiteral("Secret1"));

    const ConfigFile ini(folder + QStringLiteral("/sys.ini"));
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ProgramSettings::read(ini).sysName, QStringLiteral("开放式星岚信息管理系统"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/SysDB.db")));

    const QStringList tables = db->tableNames();
    for (const char* t : {"UserPopedom", "SysQx", "SysIni", "SQLMemo", "Special"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    QStringList cols;
    for (const ColumnInfo& c : db->columns(QStringLiteral("UserPopedom")))
        cols << c.name;
    // The lists are compared in order, so this pins both the set of UserPopedom columns and their
    // order.
    EXPECT_EQ(cols, (QStringList{"FUser", "FPass", "FInput", "FQuery", "FLoad", "FDerive", "FStat", "FPrint",
                                 "FCopy", "FReturn", "FForm", "FType", "Sys", "FOrder"}));

    const QList<UserRow> users = UserStore::users(*db);
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].user, QStringLiteral("admin"));
    // The stored value must not hold the plain password. The next two checks show that "SECRET1"
    // verifies against "Secret1", so letter case is ignored, while a different character
    // ("Secret2") fails.
    EXPECT_FALSE(users[0].passHash.contains(QStringLiteral("Secret1")));
    EXPECT_TRUE(verifyPassword(users[0].passHash, QStringLiteral("SECRET1")));
    EXPECT_FALSE(verifyPassword(users[0].passHash, QStringLiteral("Secret2")));
    // The new administrator gets the type right but not the sys right.
    EXPECT_TRUE(users[0].rights.type);
    EXPECT_FALSE(users[0].rights.sys);

    // A second init of the same folder adds nobody.
    db.reset();
    EXPECT_THROW(initSystem(folder, QStringLiteral("other"), QStringLiteral("x")), Error);
    // The runtime's own connection finds the same database through sys.ini.
    Folders::setProgramFolder(folder);
    EXPECT_EQ(UserStore::users(*connectSystemDatabase()).size(), 1);
}

TEST(SystemSetup, InitRefusesAnEmptyNameOrPassword)
{
    QTemporaryDir dir;
    // An empty name and an empty password each throw Error, even in an existing, empty folder.
    EXPECT_THROW(initSystem(dir.path(), QString(), QStringLiteral("x")), Error);
    EXPECT_THROW(initSystem(dir.path(), QStringLiteral("a"), QString()), Error);
}

namespace {

// Parametrized fixture that KESTO_ON_EVERY_BACKEND instantiates once per backend. SetUp creates
// the system tables, and the helpers read and write sys.ini in folder() as raw bytes, so the tests
// can compare bytes exactly.
class SysIniCases : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // When the backend is unavailable the test is skipped, and db() must not be touched.
        if (!IsSkipped())
            createSystemTables(db());
    }
    // folder() is joined here without a slash, so it is expected to end in one.
    QString iniPath() { return folder() + QStringLiteral("sys.ini"); }
    void writeIni(const QByteArray& bytes)
    {
        QFile f(iniPath());
        // An ASSERT in a void helper leaves only the helper, not the test, so later checks still
        // run and fail on their own.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readIni()
    {
        QFile f(iniPath());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void return and this
        // helper returns the bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

} // namespace

TEST_P(SysIniCases, RestoreFromAnEmptyTableIsRefused)
{
    writeIni("[Form]\r\nStar=1\r\n");
    const SysIniStore::Result r = SysIniStore::restore(db(), iniPath());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("数据库中没有保存系统配置，不能更新！   "));
    EXPECT_EQ(r.caption, QStringLiteral("警告  "));
    // The refused restore leaves the file exactly as it was written.
    EXPECT_EQ(readIni(), QByteArray("[Form]\r\nStar=1\r\n"));
}

TEST_P(SysIniCases, SaveThenRestoreBringsBackTheExactBytesAndKeepsOneRow)
{
    // The first contents carry UTF-8 bytes beyond ASCII, so the round trip checks raw bytes rather
    // than decoded text.
    const QByteArray first = QByteArray("[Form]\r\nSysName=") + QStringLiteral("星岚").toUtf8() + "\r\n";
    writeIni(first);
    SysIniStore::Result r = SysIniStore::save(db(), iniPath());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("保存完毕！  "));
    writeIni("[Form]\r\nSysName=changed\r\n");
    // The second save updates the existing row instead of adding one: the count stays 1, and FName
    // holds the file name only.
    EXPECT_TRUE(SysIniStore::save(db(), iniPath()).ok); // edits the first row
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + dialect().ident(QStringLiteral("SysIni"))).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ") + dialect().ident(QStringLiteral("FName")) + QStringLiteral(" FROM ") +
                          dialect().ident(QStringLiteral("SysIni"))).toString(),
              QStringLiteral("sys.ini"));

    // The file is set back to the first contents before the restore, so the expected result, the
    // second save's bytes, can only come from the table.
    writeIni(first);
    r = SysIniStore::restore(db(), iniPath());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("更新完毕！  "));
    EXPECT_EQ(readIni(), QByteArray("[Form]\r\nSysName=changed\r\n"));
}

KESTO_ON_EVERY_BACKEND(SysIniCases);

TEST(SystemSetup, AFirstStartOnAnEmptyFolderMakesASystemWithoutUsers)
{
    QTemporaryDir dir;
    // The folder counts as empty before prepareSystem and not after it, and the prepared database
    // has SysQx but no users.
    EXPECT_TRUE(isEmptySystemFolder(dir.path()));
    auto db = prepareSystem(dir.path());
    EXPECT_FALSE(isEmptySystemFolder(dir.path()));
    EXPECT_FALSE(UserStore::hasUsers(*db));
    EXPECT_TRUE(db->tableExists(QStringLiteral("SysQx")));
    // A later init on the same folder adds the administrator to what is there.
    db.reset();
    EXPECT_EQ(UserStore::users(*initSystem(dir.path(), QStringLiteral("a"), QStringLiteral("b"))).size(), 1);
}
