/*
 * Holds the current limits for child readers and applies them to each child it starts. It also
 * bounds the wait for that child to end and turns the way the child ended into a message.
 * startLimited() sets address-space, processor and core-dump limits in the child before exec.
 * finishLimited() waits up to the output limit and then kills the child. childFailure() reads the
 * exit status and code. The limits live in atomics, so set() and current() need no lock.
 */
#include "core/importing/ChildLimits.h"

#include "core/Error.h"

#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <sys/resource.h>

namespace kesto {
namespace {

std::atomic<qint64> memoryLimit{ChildLimits{}.memoryBytes};
std::atomic<int> secondsLimit{ChildLimits{}.seconds};
std::atomic<int> cpuLimit{ChildLimits{}.cpuSeconds};

} // namespace

ChildLimits ChildLimits::current()
{
    return {memoryLimit.load(), secondsLimit.load(), cpuLimit.load()};
}

void ChildLimits::set(const ChildLimits& limits)
{
    memoryLimit = limits.memoryBytes;
    secondsLimit = limits.seconds;
    cpuLimit = limits.cpuSeconds;
}

void startLimited(QProcess& process, const QString& program, const QStringList& args)
{
    // Copied now, so the child gets the limits in force when it was started.
    const ChildLimits limits = ChildLimits::current();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([limits] {
        const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
        setrlimit(RLIMIT_AS, &memory);
        // Passing the soft limit sends SIGXCPU; the hard limit, 5 seconds later, ends the child
        // outright.
        const rlimit cpu{rlim_t(limits.processorSeconds()), rlim_t(limits.processorSeconds()) + 5};
        setrlimit(RLIMIT_CPU, &cpu);
        // A crashing reader leaves no core file.
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    process.start(program, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(limits.seconds * 1000))
        throw Error(QStringLiteral("不能运行 %1").arg(QFileInfo(program).fileName()));
}

QString childFailure(const QProcess& process, const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    if (process.exitStatus() == QProcess::NormalExit) {
        // OutOfMemoryExit is the child's own report of running out of memory; memoryBytes >> 20
        // gives megabytes, so 1 << 30 shows 1024.
        if (process.exitCode() == OutOfMemoryExit)
            return QStringLiteral("文件打开出错！  读取%1所需的内存超过了%2 MB的限制，没有导入任何记录")
                .arg(name)
                .arg(ChildLimits::current().memoryBytes >> 20);
        return {};
    }
    // After a crash the exit code is the signal number, and SIGXCPU means the processor limit.
    if (process.exitCode() == SIGXCPU)
        return QStringLiteral("文件打开出错！  读取%1用的处理器时间超过了%2秒的限制，没有导入任何记录")
            .arg(name)
            .arg(ChildLimits::current().processorSeconds());
    return QStringLiteral("文件打开出错！  读取%1时读取程序异常终止（信号%2），文件可能已损坏，没有导入任何记录")
        .arg(name)
        .arg(process.exitCode());
}

void finishLimited(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    if (!process.waitForFinished(ChildLimits::current().seconds * 1000)) {
        // Killed, then given a short wait so the child is reaped.
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace kesto
