#include "core/exchange/PendingFile.h"

#include "core/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kesto::exchange {

PendingFile::PendingFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(target_);
    QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                           + QStringLiteral(".XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw Error(QStringLiteral("不能创建文件 %1：%2").arg(target_, reserve.errorString()));
    temp_ = reserve.fileName();
    // A temporary file is private to its owner; the finished file is an ordinary one.
    reserve.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                           | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

PendingFile::~PendingFile()
{
    if (!committed_)
        QFile::remove(temp_);
}

void PendingFile::commit()
{
    const QByteArray temp = QFile::encodeName(temp_);
    const int fd = ::open(temp.constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        throw Error(QStringLiteral("不能写入文件 %1：%2")
                        .arg(target_, QString::fromLocal8Bit(std::strerror(err))));
    }
    ::close(fd);
    // rename() replaces the target in one step, so readers see the old file or the new.
    if (std::rename(temp.constData(), QFile::encodeName(target_).constData()) != 0)
        throw Error(QStringLiteral("不能写入文件 %1：%2")
                        .arg(target_, QString::fromLocal8Bit(std::strerror(errno))));
    committed_ = true;
}

} // namespace kesto::exchange
