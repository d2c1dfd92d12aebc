/*
 * Tests PendingFile and the table writers built on it. A PendingFile is written under a temporary
 * and put in place by commit(). The tests check the mode of the committed file under different
 * umasks and FileAccess rules, and what a writer killed before committing leaves behind. They also
 * check which of those leftovers removeLeftoverTemporaries clears, and that a write the system
 * refuses gives the system's reason and leaves no file. hidden() lists the dot-files in the test
 * folder, where the temporaries live.
 */
#include "core/Error.h"
#include "core/exchange/PendingFile.h"
#include "core/exchange/TableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kesto;
using namespace kesto::exchange;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits. The stat
    // result is not checked, so a missing file reads as mode 0.
    return st.st_mode & 07777;
}

class PendingFiles : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QStringList hidden() const { return QDir(dir_.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden); }
    void make(const QString& target, PendingFile::Naming naming, const FileAccess& access = {})
    {
        PendingFile f(target, naming, access);
        // Only a streamed file is written through device(); a named one is committed with nothing
        // written here.
        if (naming == PendingFile::Naming::Streamed)
            f.device()->write("data");
        f.commit();
    }
    QTemporaryDir dir_;
};

// New files follow the umask; copies are never more readable than their source; a file
// put back over a live one takes that file's mode.
TEST_F(PendingFiles, ModesFollowTheUmaskTheSourceOrTheLiveFile)
{
    QFile source(path("source"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path("source")).constData(), 0640), 0);
    // Without a rule, a new file gets 0666 less the umask (022 → 0644). noWiderThan with the 0640
    // source narrows 0644 to 0640, while umask 077 still gives 0600. sameAs copies 0640 even under
    // umask 077.
    const struct {
        mode_t umask;
        FileAccess access;
        mode_t mode;
    } cases[] = {
        {022, {}, 0644},
        {077, {}, 0600},
        {022, FileAccess::noWiderThan(path("source")), 0640},
        {027, FileAccess::noWiderThan(path("source")), 0640},
        {077, FileAccess::noWiderThan(path("source")), 0600},
        {077, FileAccess::sameAs(path("source")), 0640},
    };
    for (const auto naming : {PendingFile::Naming::Streamed, PendingFile::Naming::Named}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << int(naming) << " umask " << c.umask << " mode " << c.mode);
            // The old mask is put back right after the write, so modeOf and the later cases run
            // under it.
            const mode_t before = ::umask(c.umask);
            make(path("out"), naming, c.access);
            ::umask(before);
            EXPECT_EQ(modeOf(path("out")), c.mode);
            QFile::remove(path("out"));
        }
    }
    EXPECT_EQ(hidden(), QStringList());
}

// A writer killed half-way: a streamed file leaves nothing; a named one is removed by
// the next cleaning, but not while its writer still holds it.
TEST_F(PendingFiles, AKilledWriterLeavesNothingThatOutlivesTheNextCleaning)
{
    // The fast style forks the child straight from this state, so it writes into this test's
    // folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const auto naming : {PendingFile::Naming::Streamed, PendingFile::Naming::Named}) {
        // _Exit skips destructors, so the child's PendingFile is neither committed nor cleaned up.
        EXPECT_EXIT(
            {
                PendingFile f(path("t.db"), naming);
                if (naming == PendingFile::Naming::Streamed)
                    f.device()->write(QByteArray(1 << 20, 'x'));
                std::_Exit(9);
            },
            ::testing::ExitedWithCode(9), "");
    }
    ASSERT_EQ(hidden().size(), 1) << "only the named file has a name";
    // A journal beside the leftover. Afterwards hidden() holds only busy's file, so the cleaning
    // takes the journal away too, though it counts one removal.
    QFile(dir_.filePath(hidden().first()) + QStringLiteral("-journal")).open(QIODevice::WriteOnly);
    // Still held by this process, so its temporary must survive the cleaning.
    PendingFile busy(path("u.db"), PendingFile::Naming::Named);
    EXPECT_EQ(removeLeftoverTemporaries(dir_.path()), 1);
    EXPECT_EQ(hidden(), QStringList{QFileInfo(busy.tempPath()).fileName()});
    EXPECT_FALSE(QFile::exists(path("t.db")));
}

// A write that the file system refuses names the reason: here the file size limit
// (EFBIG), as a full disk names ENOSPC.
TEST_F(PendingFiles, AFailedWriteNamesTheReason)
{
    const TableLayout layout{{}, {{QStringLiteral("文"), CellKind::Text}}, false};
    const QString reason = errnoText(EFBIG);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of ending the
    // process.
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 2000 rows of 800 hex characters make about 1.6 MB, far past this 256 KiB limit.
    small.rlim_cur = 256 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    for (const char* name : {"t.csv", "t.xlsx", "t.docx"}) {
        SCOPED_TRACE(name);
        QString message;
        try {
            auto w = openForSuffix(path(name), layout);
            // Random text does not compress: the zip writers reach the limit too.
            QByteArray noise(400, Qt::Uninitialized);
            for (int i = 0; i < 2000; ++i) {
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
                w->addRow({QString::fromLatin1(noise.toHex())});
            }
            w->finish();
        } catch (const Error& e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(reason)) << message.toStdString();
        // The writer that failed leaves no target file behind.
        EXPECT_FALSE(QFile::exists(path(name)));
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_EQ(hidden(), QStringList());
}

} // namespace
