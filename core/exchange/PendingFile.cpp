#include "core/exchange/PendingFile.h"

#include "core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesto::exchange {

namespace {

// ".<target name>.kesto-XXXXXX": hidden, and recognisable as ours by the cleaner.
const QLatin1String TempMark(".kesto-");

QString randomName(const QFileInfo& target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + TempMark + suffix;
}

Error writeError(const QString& target, int error)
{
    return Error(QStringLiteral("不能写入文件 %1：%2").arg(target, errnoText(error)));
}

struct Model {
    mode_t createMode = 0666; // narrowed further by the umask
    bool exact = false;
    struct stat st {};
};

Model modelOf(const FileAccess& access)
{
    Model m;
    if (access.rule == FileAccess::New || access.model.isEmpty())
        return m;
    if (::stat(QFile::encodeName(access.model).constData(), &m.st) != 0)
        return m; // nothing to copy from: an ordinary new file
    if (access.rule == FileAccess::NoWiderThan) {
        m.createMode = 0666 & m.st.st_mode;
    } else {
        m.createMode = 0600; // private until it carries the live file's owner and mode
        m.exact = true;
    }
    return m;
}

bool unnamedFilesWork()
{
    // Naming an unnamed file later goes through its descriptor's link in /proc.
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

// The temporary file's descriptor as a device, remembering why a write failed: the zip
// library only reports that one did.
class FdDevice final : public QIODevice {
public:
    explicit FdDevice(int fd) : fd_(fd) { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override
    {
        if (::lseek(fd_, pos, SEEK_SET) < 0) {
            fail(errno);
            return false;
        }
        return QIODevice::seek(pos);
    }
    qint64 size() const override
    {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? st.st_size : 0;
    }
    int failure() const { return error_; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const ssize_t n = ::read(fd_, data, size_t(max));
        if (n < 0)
            fail(errno);
        return n;
    }
    qint64 writeData(const char* data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::write(fd_, data + done, size_t(length - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                fail(errno);
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    void fail(int error)
    {
        if (error_ == 0) {
            error_ = error;
            setErrorString(errnoText(error));
        }
    }

    int fd_;
    int error_ = 0;
};

} // namespace

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems refuse it on folders; the rename stands either way
    ::close(fd);
}

PendingFile::PendingFile(const QString& target, Naming naming, const FileAccess& access)
    : target_(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(target_);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const Model model = modelOf(access);
#ifdef O_TMPFILE
    if (naming == Naming::Streamed && unnamedFilesWork())
        fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, model.createMode);
#endif
    if (fd_ < 0) {
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temp_ = randomName(info);
            fd_ = ::open(QFile::encodeName(temp_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                         model.createMode);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0) {
            const int error = errno;
            temp_.clear();
            throw Error(QStringLiteral("不能创建文件 %1：%2").arg(target_, errnoText(error)));
        }
        // Held while the file is in use: the cleaner leaves locked files alone.
        ::flock(fd_, LOCK_EX | LOCK_NB);
    }
    if (model.exact) {
        if (::fchown(fd_, model.st.st_uid, model.st.st_gid) != 0) {
            // Only the owner's own group is allowed without privileges; the mode still holds.
        }
        ::fchmod(fd_, model.st.st_mode & 07777);
    }
}

PendingFile::~PendingFile()
{
    file_.reset();
    if (!committed_ && !temp_.isEmpty()) {
        QFile::remove(temp_);
        for (const char* journal : {"-journal", "-wal", "-shm"})
            QFile::remove(temp_ + QLatin1String(journal));
    }
    if (fd_ >= 0)
        ::close(fd_);
}

QIODevice* PendingFile::device()
{
    if (!file_)
        file_ = std::make_unique<FdDevice>(fd_);
    return file_.get();
}

QString PendingFile::failure() const
{
    const int error = file_ ? static_cast<const FdDevice*>(file_.get())->failure() : 0;
    return error == 0 ? QString() : errnoText(error);
}

void PendingFile::commit()
{
    if (::fsync(fd_) != 0)
        throw writeError(target_, errno);
    QString named = temp_;
    if (named.isEmpty()) {
        // The unnamed file gets a temporary name in the target's folder, then the real one.
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd_);
        const QFileInfo info(target_);
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            named = randomName(info);
            error = ::linkat(AT_FDCWD, link.constData(), AT_FDCWD, QFile::encodeName(named).constData(),
                             AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        }
        if (error != 0)
            throw writeError(target_, error);
    }
    // rename() replaces the target in one step, so readers see the old file or the new.
    if (std::rename(QFile::encodeName(named).constData(), QFile::encodeName(target_).constData()) != 0) {
        const int error = errno;
        if (temp_.isEmpty())
            QFile::remove(named);
        throw writeError(target_, error);
    }
    committed_ = true;
    syncFolder(QFileInfo(target_).absolutePath());
}

int removeLeftoverTemporaries(const QString& folder)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.kesto-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer still at work holds the lock.
        const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (abandoned && QFile::remove(path)) {
            ++removed;
            for (const char* journal : {"-journal", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(journal));
        }
        ::close(fd);
    }
    if (removed > 0)
        syncFolder(dir.absolutePath());
    return removed;
}

} // namespace kesto::exchange
