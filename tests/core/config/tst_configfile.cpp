/*
 * Tests ConfigFile, which reads and writes an INI file, against real files in a temporary folder
 * that is new for each test. The helpers read and write raw bytes, so the tests can compare exact
 * file contents: encoding, line breaks and undecodable bytes. The permission tests change folder
 * and file modes with chmod. When the tests run as root, they either use a path no one can create
 * or fork a child that changes to another user id, since root is not stopped by mode bits. The
 * last test shows that two ConfigFile objects on one path see each other's writes.
 */
#include "core/Error.h"
#include "core/config/ConfigFile.h"
#include "core/text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kesto::ConfigFile;
using kesto::WinColor;

namespace {

// EXPECT rather than ASSERT: a failed open is recorded, and the caller's comparison then fails on
// the bytes returned.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// ASSERT_TRUE in a void helper returns from this helper only, not from the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ConfigFileTest : public ::testing::Test {
protected:
    // Created for each test and removed afterwards; path() names sys.ini inside it, which need not
    // exist yet.
    QTemporaryDir dir;
    QString path() const { return dir.path() + QStringLiteral("/sys.ini"); }
};

} // namespace

TEST_F(ConfigFileTest, IntegersParseDecimalAndHexAndFallBackToTheDefault)
{
    // "0xFF00000F" read as a signed 32-bit value is -(0x100000000 - 0xFF00000F) = -16777201, the
    // same as the decimal row. Non-numbers, an empty value and trailing letters fall back to the
    // default 7, and blanks around " 5 " are dropped.
    struct Case {
        const char* stored;
        int expected;
    } cases[] = {
        {"42", 42}, {"-16777201", -16777201}, {"0xFF00000F", -16777201}, {"0x10", 16},
        {"abc", 7}, {"", 7}, {"12abc", 7}, {" 5 ", 5},
    };
    for (const Case& c : cases) {
        // Each row overwrites the whole file and is read by a fresh ConfigFile.
        writeBytes(path(), QByteArray("[Form]\nValue=") + c.stored + "\n");
        EXPECT_EQ(ConfigFile(path()).readInteger(QStringLiteral("Form"), QStringLiteral("Value"), 7), c.expected)
            << c.stored;
    }
}

TEST_F(ConfigFileTest, BooleansAreAnyNonZeroInteger)
{
    // C=5 shows that any non-zero integer is true; D=x is not an integer, so readBool gives back
    // its default.
    writeBytes(path(), "[Form]\nA=1\nB=0\nC=5\nD=x\n");
    ConfigFile f(path());
    EXPECT_TRUE(f.readBool(QStringLiteral("Form"), QStringLiteral("A"), false));
    EXPECT_FALSE(f.readBool(QStringLiteral("Form"), QStringLiteral("B"), true));
    EXPECT_TRUE(f.readBool(QStringLiteral("Form"), QStringLiteral("C"), false));
    EXPECT_TRUE(f.readBool(QStringLiteral("Form"), QStringLiteral("D"), true));
    EXPECT_FALSE(f.readBool(QStringLiteral("Form"), QStringLiteral("Missing"), false));
}

TEST_F(ConfigFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt)
{
    // The file does not exist yet; reads give the default or an empty section without an error.
    ConfigFile f(path());
    EXPECT_EQ(f.readString(QStringLiteral("Form"), QStringLiteral("SysName"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(f.readSection(QStringLiteral("SysName")).isEmpty());
    // This first write creates the file.
    f.writeColor(QStringLiteral("Form"), QStringLiteral("FormColor"), WinColor{WinColor::ButtonFace});
    EXPECT_EQ(f.readColor(QStringLiteral("Form"), QStringLiteral("FormColor"), WinColor{}).code, WinColor::ButtonFace);
    // New files are written in the GB code page.
    f.writeString(QStringLiteral("Form"), QStringLiteral("SysName"), QStringLiteral("星岚"));
    // ButtonFace is written as -16777201. The keys appear in the order they were written, with
    // CRLF breaks.
    EXPECT_EQ(readBytes(path()), kesto::toGb18030(QStringLiteral("[Form]\r\nFormColor=-16777201\r\nSysName=星岚\r\n")));
}

TEST_F(ConfigFileTest, EachEncodingRoundTripsByteForByteAndIsKeptOnRewrite)
{
    // The same text is stored as GB18030, as UTF-8 and as UTF-8 after the three-byte mark; each
    // must read alike and be written back in its own encoding.
    const QString text = QStringLiteral("[SysName]\r\n进销存=商品\r\n[进销存Table]\r\n商品=商品\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"gb18030", kesto::toGb18030(text)},
        {"utf8", text.toUtf8()},
        {"utf8-bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
    };
    for (const Case& c : cases) {
        writeBytes(path(), c.bytes);
        ConfigFile f(path());
        EXPECT_EQ(f.readSection(QStringLiteral("SysName")), QStringList{QStringLiteral("进销存")}) << c.name;
        // A write that changes nothing leaves every byte as it was.
        f.update([](kesto::IniDocument&) {});
        EXPECT_EQ(readBytes(path()), c.bytes) << c.name;
        // A real change keeps the encoding.
        f.writeString(QStringLiteral("进销存Table"), QStringLiteral("客户"), QStringLiteral("客户"));
        const QString expected = text + QStringLiteral("客户=客户\r\n");
        const QByteArray bytes = readBytes(path());
        // The expected bytes are the new text encoded with the encoding that decodeText finds in
        // the original bytes.
        EXPECT_EQ(bytes, kesto::encodeText(expected, kesto::decodeText(c.bytes).encoding)) << c.name;
    }
}

TEST_F(ConfigFileTest, AnUnwritableFileIsReportedAndNotLostSilently)
{
    // The folder-mode check below cannot stop root, so as root a path is used that lies under a
    // regular file.
    if (geteuid() == 0) {
        // root writes anywhere; a path under a regular file cannot be created by anyone.
        writeBytes(dir.path() + QStringLiteral("/plain"), "x");
        ConfigFile f(dir.path() + QStringLiteral("/plain/sys.ini"));
        EXPECT_THROW(f.writeString(QStringLiteral("Form"), QStringLiteral("A"), QStringLiteral("1")), kesto::Error);
        return;
    }
    writeBytes(path(), "[Form]\nA=1\n");
    // With the folder at 0500, its owner can no longer write in it, and the write must throw.
    chmod(dir.path().toLocal8Bit().constData(), 0500);
    ConfigFile f(path());
    EXPECT_THROW(f.writeString(QStringLiteral("Form"), QStringLiteral("A"), QStringLiteral("2")), kesto::Error);
    // Restores write access so the check below can run and the temporary folder can be removed; A
    // must still read 1 after the failed write.
    chmod(dir.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(f.readString(QStringLiteral("Form"), QStringLiteral("A")), QStringLiteral("1"));
}

namespace {

// Runs `attempt` as a user that is not the owner of the test's files: in a child that
// gives up root when the tests run as root (root reads every file), else right here.
// Returns what `attempt` returned.
bool asUnprivilegedUser(const std::function<bool()>& attempt)
{
    // Without root, the caller's own user already cannot get past the file modes.
    if (geteuid() != 0)
        return attempt();
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed before the user, because once the user id has left root the process
        // can no longer change its group. Any failure, or a false attempt, gives exit status 1.
        const bool ok = setgid(65534) == 0 && setuid(65534) == 0 && attempt();
        // _exit ends the child without running the exit handlers and static destructors of the
        // test process it was copied from.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that was killed or did not exit normally counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Read as empty, the file would be replaced by the one key being written.
TEST_F(ConfigFileTest, AFileThatIsThereButCannotBeReadIsAnErrorAndIsNotReplaced)
{
    const QByteArray original = kesto::toGb18030(QStringLiteral("[Form]\r\nA=1\r\nB=2\r\n[SysName]\r\n进销存=商品\r\n"));
    writeBytes(path(), original);
    // Write-only for its owner, in a folder anyone may write: only reading fails.
    chmod(dir.path().toLocal8Bit().constData(), 0777);
    chmod(path().toLocal8Bit().constData(), 0200);
    if (geteuid() == 0) {
        // As root the file is given to the id the child will take, so its 0200 mode applies to
        // that child.
        ASSERT_EQ(chown(path().toLocal8Bit().constData(), 65534, 65534), 0);
    }
    // Both calls must throw, and the write's message must name the file's path.
    const bool refused = asUnprivilegedUser([this] {
        ConfigFile f(path());
        bool readRaised = false, writeRaised = false;
        try {
            f.readString(QStringLiteral("Form"), QStringLiteral("A"));
        } catch (const kesto::Error&) {
            readRaised = true;
        }
        try {
            f.writeString(QStringLiteral("Form"), QStringLiteral("C"), QStringLiteral("3"));
        } catch (const kesto::Error& e) {
            writeRaised = e.message().contains(path());
        }
        return readRaised && writeRaised;
    });
    EXPECT_TRUE(refused);
    // Read access is restored for the byte check below, which shows the failed write left the file
    // as it was.
    chmod(path().toLocal8Bit().constData(), 0600);
    EXPECT_EQ(readBytes(path()), original);

    // A folder where the file should be cannot be read either.
    const QString folder = dir.path() + QStringLiteral("/folder.ini");
    // A folder sits where the file should be: both reads and writes throw, and the folder is left
    // in place.
    ASSERT_TRUE(QDir().mkdir(folder));
    ConfigFile f(folder);
    EXPECT_THROW(f.readSection(QStringLiteral("Form")), kesto::Error);
    EXPECT_THROW(f.writeString(QStringLiteral("Form"), QStringLiteral("C"), QStringLiteral("3")), kesto::Error);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Bytes of the GB code page that GB18030 does not decode ("€" 0x80 of the Windows code
// page, 0xFF, a cut-off character) survive a write elsewhere in the file.
TEST_F(ConfigFileTest, UndecodableBytesSurviveAWriteOfAnotherKey)
{
    // Only the Star line may be added, with the file's own line break; a file without a final
    // break stays without one.
    struct Case {
        const char* name;
        QByteArray before, after;
    } cases[] = {
        {"gb", "[Form]\r\nSysName=\xB8\xC3\xFF\x80\r\nPrice=\x80" "5\r\n",
         "[Form]\r\nSysName=\xB8\xC3\xFF\x80\r\nPrice=\x80" "5\r\nStar=2\r\n"},
        {"gb cut off at the end", "[Form]\nNote=\xD6\xD0\xB8", "[Form]\nNote=\xD6\xD0\xB8\nStar=2"},
        {"utf8 with a mark", "\xEF\xBB\xBF[Form]\nNote=\xE4\xB8\xAD\xC4\n", "\xEF\xBB\xBF[Form]\nNote=\xE4\xB8\xAD\xC4\nStar=2\n"},
    };
    for (const Case& c : cases) {
        writeBytes(path(), c.before);
        ConfigFile(path()).writeInteger(QStringLiteral("Form"), QStringLiteral("Star"), 2);
        // Compared in hex, so a failure shows which byte differs.
        EXPECT_EQ(readBytes(path()).toHex(' '), c.after.toHex(' ')) << c.name;
    }
}

// "模" is C4 A3 in GB, well-formed UTF-8 for "ģ": the file is still read, and written, as GB.
TEST_F(ConfigFileTest, AShortGbFileIsNotTakenForUtf8)
{
    // The file holds GB bytes that would also pass as UTF-8.
    writeBytes(path(), kesto::toGb18030(QStringLiteral("[Form]\r\nSysName=模\r\n")));
    ConfigFile f(path());
    EXPECT_EQ(f.readString(QStringLiteral("Form"), QStringLiteral("SysName")), QStringLiteral("模"));
    f.writeString(QStringLiteral("Form"), QStringLiteral("DBSysName"), QStringLiteral("星岚"));
    // The value read back and the new key written are both in GB.
    EXPECT_EQ(readBytes(path()), kesto::toGb18030(QStringLiteral("[Form]\r\nSysName=模\r\nDBSysName=星岚\r\n")));
}

TEST_F(ConfigFileTest, AValueWithALineBreakIsRefusedAndTheFileStays)
{
    writeBytes(path(), "[Form]\r\nA=1\r\n");
    ConfigFile f(path());
    // The value's line breaks would start a new section in the file; the write throws instead.
    EXPECT_THROW(f.writeString(QStringLiteral("Form"), QStringLiteral("SysName"), QStringLiteral("x\r\n[UserPopedom]\r\nFType=1")),
                 kesto::Error);
    // The file is left unchanged.
    EXPECT_EQ(readBytes(path()), QByteArray("[Form]\r\nA=1\r\n"));
}

TEST_F(ConfigFileTest, NothingIsCachedBetweenUses)
{
    ConfigFile a(path());
    ConfigFile b(path());
    a.writeString(QStringLiteral("Form"), QStringLiteral("Star"), QStringLiteral("2"));
    // b reads the file at the time of the call and sees what a wrote.
    EXPECT_EQ(b.readInteger(QStringLiteral("Form"), QStringLiteral("Star"), 0), 2);
    b.writeString(QStringLiteral("Form"), QStringLiteral("Star"), QStringLiteral("0"));
    // 0 rather than the default 9, so the key is found with b's value.
    EXPECT_EQ(a.readInteger(QStringLiteral("Form"), QStringLiteral("Star"), 9), 0);
}
